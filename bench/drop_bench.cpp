// The drop benchmark: the real main window, offscreen, with each file dropped onto a
// target the way a person's drop arrives, and the time each drop takes, phase by phase.
#include <QApplication>
#include <QDropEvent>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "bench/bench_args.h"
#include "bench/bench_environment.h"
#include "core/paths.h"
#include "core/tables.h"
#include "platform/forms/message_box.h"
#include "platform/kernel/idle_trim.h"
#include "window/form1.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The times of one drop; a phase the drop did not reach stays empty.
struct DropTimes {
    Clock::time_point start;
    std::optional<Clock::time_point> loaded, previewed, saved;
    Clock::time_point end;
};

std::string Phase(std::optional<Clock::time_point> from, std::optional<Clock::time_point> to) {
    if (!from || !to)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", Milliseconds(*from, *to));
    return text;
}

// Drags the file's URL onto a free point of the box, past its caption, and drops it
// there, through the top-level window as a real drag arrives, which picks the control
// under the point and runs its drop handler.
void DropOn(window::Form1& form, forms::PictureBox& box, const std::vector<std::string>& files) {
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& file : files)
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString(file)));
    data.setUrls(urls);
    QWidget* top = box.widget().window();
    QWindow* handle = top->windowHandle();
    const QPoint at =
        box.widget().mapTo(top, QPoint(box.widget().width() - 4, box.widget().height() - 4));
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &drop);
    // The drop event only queues the drop, which runs after it.
    form.WaitUntilIdle();
}

// Where the drop's picture ended: filed in the dated folder, or left under its write name.
std::string OutputOf(const window::Form1& form, const bench::BenchEnvironment& environment) {
    const std::string name = form.Text1.Text();
    const std::string filed =
        core::DatedTarget(environment.ProgramFolder(), environment.DateText(), name, form.FileExt);
    std::error_code error;
    if (fs::is_regular_file(filed, error))
        return filed;
    const fs::path left = fs::current_path(error) / core::WriteName(name, form.FileExt);
    return fs::is_regular_file(left, error) ? left.string() : std::string();
}

void PrintBoxes(forms::MessageBoxRecorder& boxes) {
    for (const forms::MessageBoxCall& call : boxes.calls())
        std::fprintf(stderr, "message box: %s\n", call.text.c_str());
    boxes.clear();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Every file in one drop (or one drop each), `repeat` times: the files a second of each
// round and their median.
int RunBatch(const bench::BenchArgs& args, window::Form1& form,
             bench::BenchEnvironment& environment, forms::MessageBoxRecorder& boxes, long idle_kb) {
    std::size_t written = 0;
    form.on_saved = [&written](const window::SaveReport& report) { written += report.written(); };
    std::printf("round\tfiles\twritten\ttotal_ms\tfiles_per_s\n");
    std::vector<double> rates;
    for (int round = 0; round < args.repeat; ++round) {
        environment.NextSecond();
        written = 0;
        const Clock::time_point start = Clock::now();
        if (args.one_by_one) {
            // The files as a batch ran before they were decoded ahead: one after the other.
            for (const std::string& file : args.files)
                DropOn(form, form.PicRaz[std::size_t(args.target)], {file});
        } else {
            DropOn(form, form.PicRaz[std::size_t(args.target)], args.files);
        }
        QCoreApplication::processEvents();
        const double ms = Milliseconds(start, Clock::now());
        rates.push_back(double(args.files.size()) * 1000 / ms);
        std::printf("%d\t%zu\t%zu\t%.1f\t%.2f\n", round, args.files.size(), written, ms,
                    rates.back());
        std::fflush(stdout);
        PrintBoxes(boxes);
    }
    std::printf("median\tbatch\t%.2f\n", Median(rates));
    const long peak_kb = bench::PeakResidentKb();
    std::fprintf(stderr, "VmHWM idle %ld kB, after the drops %ld kB, rise %ld kB\n", idle_kb,
                 peak_kb, peak_kb - idle_kb);
    return 0;
}

int Run(const bench::BenchArgs& args, const std::string& program_folder) {
    bench::BenchEnvironment environment(program_folder);
    forms::MessageBoxRecorder boxes;
    window::Form1 form(environment);
    form.Form_Load();
    form.Image2_Click(std::int16_t(args.format_index));
    form.widget()
        .winId();  // the window handle routes the drag events to the control under the point
    QCoreApplication::processEvents();
    PrintBoxes(boxes);
    const long idle_kb = bench::PeakResidentKb();

    DropTimes times;
    form.on_drop_phase = [&times](window::Form1::DropPhase phase) {
        const Clock::time_point now = Clock::now();
        switch (phase) {
            case window::Form1::DropPhase::Loaded:
                // A folder's drop loads many: its first load is when the work began.
                if (!times.loaded)
                    times.loaded = now;
                break;
            case window::Form1::DropPhase::Previewed:
                times.previewed = now;
                break;
            case window::Form1::DropPhase::Saved:
                times.saved = now;
                break;
        }
    };

    if (args.batch)
        return RunBatch(args, form, environment, boxes, idle_kb);
    std::printf(
        "file\ttarget\tformat\toutput\twidth\theight\tbytes\tload_ms\tpreview_ms\tsave_ms"
        "\ttotal_ms\n");
    std::vector<std::vector<double>> totals(args.files.size());
    for (int round = 0; round < args.repeat; ++round) {
        for (std::size_t f = 0; f < args.files.size(); ++f) {
            environment.NextSecond();
            times = DropTimes{};
            times.start = Clock::now();
            DropOn(form, form.PicRaz[std::size_t(args.target)], {args.files[f]});
            // The window repaints what the drop changed before it takes the next event.
            QCoreApplication::processEvents();
            times.end = Clock::now();
            totals[f].push_back(Milliseconds(times.start, times.end));

            const std::string output = times.saved ? OutputOf(form, environment) : std::string();
            const QSize size =
                output.empty() ? QSize() : QImageReader(QString::fromStdString(output)).size();
            std::error_code error;
            const auto bytes = output.empty() ? 0 : fs::file_size(output, error);
            const std::string width = size.isValid() ? std::to_string(size.width()) : "-";
            const std::string height = size.isValid() ? std::to_string(size.height()) : "-";
            std::printf("%s\t%d\t%s\t%s\t%s\t%s\t%llu\t%s\t%s\t%s\t%s\n", args.files[f].c_str(),
                        args.target, std::string(form.FileExt).c_str(),
                        output.empty() ? "-" : output.c_str(), width.c_str(), height.c_str(),
                        static_cast<unsigned long long>(error ? 0 : bytes),
                        Phase(times.start, times.loaded).c_str(),
                        Phase(times.loaded, times.previewed).c_str(),
                        Phase(times.previewed, times.saved).c_str(),
                        Phase(times.start, times.end).c_str());
            std::fflush(stdout);
            PrintBoxes(boxes);
        }
    }
    for (std::size_t f = 0; f < args.files.size(); ++f)
        std::printf("median\t%s\t%.2f\n", args.files[f].c_str(), Median(totals[f]));
    const long peak_kb = bench::PeakResidentKb();
    std::fprintf(stderr, "VmHWM idle %ld kB, after the drops %ld kB, rise %ld kB\n", idle_kb,
                 peak_kb, peak_kb - idle_kb);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    kernel::ConfigureAllocator();  // as the program sets it, so the drops are timed as they run
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::optional<bench::BenchArgs> args = bench::ParseArgs(argc, argv);
    if (!args)
        return 2;
    QApplication app(argc, argv);

    std::string program_folder = args->program_folder;
    const std::optional<bench::TemporaryFolder> temporary =
        program_folder.empty() ? bench::TemporaryFolder::Make() : std::nullopt;
    if (program_folder.empty()) {
        if (!temporary) {
            std::fputs("cannot make a temporary program folder\n", stderr);
            return 1;
        }
        program_folder = temporary->path();
    }
    std::error_code error;
    fs::create_directories(program_folder, error);
    program_folder = fs::absolute(program_folder, error).lexically_normal().string();
    if (program_folder.size() > 1 && program_folder.back() == '/')
        program_folder.pop_back();
    // The write name is relative to the current folder, which must be the program folder
    // for the move into the dated folder to find the file.
    fs::current_path(program_folder, error);
    if (error) {
        std::fprintf(stderr, "cannot enter %s: %s\n", program_folder.c_str(),
                     error.message().c_str());
        return 1;
    }
    return Run(*args, program_folder);
}
