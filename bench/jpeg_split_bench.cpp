// The split decode of baseline JPEGs without restart markers against the serial one, in one
// run: for each file the decode to cover 800 × 600 (or --min W H, upright) both ways (median
// wall-clock and processor time of REPEAT decodes, taken in turn), the processor time of the
// split's boundary pass alone, and the bits each chunk's guess took to fall into step, over CHUNKS
// even chunks.
//
//   uzhimchik-jpeg-split [--repeat N] [--workers N] [--chunks N] [--min W H] FILE...
//
// --workers sets how many threads the split may use (default: one per processor this
// process may run on), so that under `taskset -c 0` it shows what the split costs on one.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/codecs/codecs.h"
#include "platform/codecs/jpeg_decode.h"
#include "platform/codecs/jpeg_markers.h"
#include "platform/codecs/jpeg_split.h"
#include "platform/kernel/idle_trim.h"
#include "platform/kernel/worker_pool.h"

namespace {

double Seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Timing {
    std::vector<double> wall, cpu;
};

int g_min_width = 800, g_min_height = 600;

bool TimeOne(const std::vector<std::uint8_t>& bytes, const codecs::jpeg::Ways& ways,
             codecs::jpeg::Way want, Timing& timing) {
    codecs::DecodeOptions options;
    options.min_width = g_min_width;
    options.min_height = g_min_height;
    codecs::jpeg::Way used = codecs::jpeg::Way::Whole;
    const double wall = Seconds(CLOCK_MONOTONIC), cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    const auto picture = codecs::jpeg::Decode(bytes, options, ways, &used);
    timing.wall.push_back((Seconds(CLOCK_MONOTONIC) - wall) * 1000);
    timing.cpu.push_back((Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu) * 1000);
    return picture.ok() && used == want;
}

// The sync distances over `chunks` even chunks: median, 99th percentile, largest, and how
// many chunks were never met.
void PrintSyncDistances(const std::vector<std::uint8_t>& bytes, int chunks) {
    const auto layout = codecs::jpeg::Walk(bytes, 500);
    if (!layout || layout->scans.size() != 1)
        return;
    const std::size_t size = layout->scans[0].end - layout->scans[0].data_begin;
    codecs::jpeg::SplitTrace trace;
    for (int k = 0; k < chunks; ++k)
        trace.starts.push_back(size * std::size_t(k) / std::size_t(chunks));
    if (!codecs::jpeg::ScanSplit::Find(bytes, *layout, chunks, &trace)) {
        std::printf("  does not split\n");
        return;
    }
    std::vector<double> met;
    for (std::int64_t bits : trace.sync_bits)
        if (bits >= 0)
            met.push_back(double(bits));
    std::sort(met.begin(), met.end());
    if (met.empty())
        return;
    std::printf(
        "  sync bits over %zu chunks: median %.0f, 99%% %.0f, largest %.0f; never met %zu\n",
        trace.sync_bits.size(), Median(met), met[met.size() * 99 / 100], met.back(),
        trace.sync_bits.size() - met.size());
}

// The processor time of the boundary pass alone (what the split finds before libjpeg
// decodes), median of `repeat`, over the chunks the decoder would choose.
double BoundaryPassMs(const std::vector<std::uint8_t>& bytes, int repeat) {
    const auto layout = codecs::jpeg::Walk(bytes, 500);
    if (!layout)
        return 0;
    std::vector<double> times;
    for (int r = 0; r < repeat; ++r) {
        const double cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID);
        const auto split =
            codecs::jpeg::ScanSplit::Find(bytes, *layout, 4 * kernel::WorkerCount(), nullptr);
        times.push_back((Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu) * 1000);
        if (!split)
            return 0;
    }
    return Median(times);
}

}  // namespace

int main(int argc, char** argv) {
    kernel::ConfigureAllocator();  // decodes timed under the program's allocator policy
    int repeat = 15, workers = 0, chunks = 256;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--repeat" && i + 1 < argc)
            repeat = std::atoi(argv[++i]);
        else if (arg == "--workers" && i + 1 < argc)
            workers = std::atoi(argv[++i]);
        else if (arg == "--chunks" && i + 1 < argc)
            chunks = std::atoi(argv[++i]);
        else if (arg == "--min" && i + 2 < argc) {
            g_min_width = std::atoi(argv[++i]);
            g_min_height = std::atoi(argv[++i]);
        } else
            files.push_back(arg);
    }
    kernel::SetWorkerCount(workers);
    std::printf("%d workers, %d decodes each way\n", kernel::WorkerCount(), repeat);
    codecs::jpeg::Ways serial;
    serial.prune = serial.bands = serial.split = false;
    codecs::jpeg::Ways split;
    split.split_min_pixels = 0;
    for (const std::string& file : files) {
        std::vector<std::uint8_t> bytes;
        if (FILE* f = std::fopen(file.c_str(), "rb")) {
            std::uint8_t buffer[65536];
            std::size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
                bytes.insert(bytes.end(), buffer, buffer + n);
            std::fclose(f);
        }
        std::printf("%s\n", file.c_str());
        Timing whole, parts;
        bool ok = true;
        for (int r = 0; r < repeat + 1; ++r) {
            ok &= TimeOne(bytes, serial, codecs::jpeg::Way::Whole, whole);
            ok &= TimeOne(bytes, split, codecs::jpeg::Way::Split, parts);
        }
        if (!ok) {
            std::printf("  a decode failed or did not split\n");
            continue;
        }
        // The first of each warms up.
        whole.wall.erase(whole.wall.begin());
        whole.cpu.erase(whole.cpu.begin());
        parts.wall.erase(parts.wall.begin());
        parts.cpu.erase(parts.cpu.begin());
        std::printf(
            "  serial %.1f ms (processor %.1f ms), split %.1f ms (processor %.1f ms): "
            "%.2f of the time, %.2f of the processor time\n",
            Median(whole.wall), Median(whole.cpu), Median(parts.wall), Median(parts.cpu),
            Median(parts.wall) / Median(whole.wall), Median(parts.cpu) / Median(whole.cpu));
        const double pass = BoundaryPassMs(bytes, repeat);
        std::printf("  the boundary pass alone: processor %.1f ms, %.2f of the serial decode's\n",
                    pass, pass / Median(whole.cpu));
        PrintSyncDistances(bytes, chunks);
    }
    return 0;
}
