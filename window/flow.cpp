/*
 * Works out canvas sizes and turns dropped names into a list of pictures to process. CanvasFit
 * goes from the source's ratio to a fitted size and then to the limits, and returns the first
 * failure it meets. WithFolderPictures uses IsLocalName to tell paths from URLs and DropLabel to
 * name folders in its notes. The wording of most failures comes from messages and drop_report.
 */
#include "window/flow.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "core/fitting.h"
#include "core/limits.h"
#include "core/rounding.h"
#include "platform/forms/folders.h"
#include "platform/forms/services.h"
#include "platform/kernel/folders.h"
#include "window/colours.h"
#include "window/drop_report.h"
#include "window/flow_messages.h"
#include "window/held_picture.h"

namespace window::flow {

core::Result<core::Box> CanvasFit(const HeldPicture& held, std::int32_t W, std::int32_t H) {
    return CanvasFit(held.Source(), W, H, forms::DecimalSeparator());
}

core::Result<core::Box> CanvasFit(core::Box source, std::int32_t W, std::int32_t H,
                                  char decimal_separator) {
    const core::Result<core::Ratio> ratio =
        core::AspectRatio(float(source.width), float(source.height), decimal_separator);
    if (!ratio)
        return ratio.error();
    // RoundHalfEven is how the canvas makes a size whole, so these are the sizes the
    // canvas would end with if each step of the fit were handed to it in turn.
    const core::Result<core::Box> fit = core::OutputFit(ratio->value, W, H, core::RoundHalfEven);
    // There is no fitted size to quote at this point, so the message gets only the box.
    if (!fit)
        return core::Fail(core::Failure::OutOfRange, messages::CanvasBeyondNumbers(W, H));
    const core::Box size = fit.value();
    // Rounding can take the short side of a very long, thin picture to 0, since half to even turns
    // 0.5 into 0. Checked first, so SizeAllowed sees only sides of at least 1.
    if (size.width < 1 || size.height < 1)
        return core::Fail(core::Failure::OutOfRange,
                          messages::CanvasTooSmall(W, H, size.width, size.height));
    if (!core::limits::SizeAllowed(size.width, size.height))
        return core::Fail(core::Failure::TooLarge,
                          messages::CanvasTooLarge(W, H, size.width, size.height));
    return size;
}

void UseHalftone(gdi::HDC dc) {
    if (gdi::GetStretchBltMode(dc) != gdi::HALFTONE)
        (void)gdi::SetStretchBltMode(dc, gdi::HALFTONE);
}

bool IsLocalName(const std::string& name) {
    return !name.empty() && name.front() == '/';
}

std::string DropLabel(const std::string& name) {
    if (!IsLocalName(name))
        return name;
    // A local name starts with a slash, so the search cannot fail. "/tmp/a.jpg" gives "a.jpg";
    // "/tmp/" leaves nothing after the slash and is shown whole.
    const std::size_t slash = name.find_last_of('/');
    const std::string own = name.substr(slash + 1);
    return own.empty() ? name : own;
}

std::vector<std::string> WithFolderPictures(const std::vector<std::string>& dropped,
                                            std::vector<std::string>& notes) {
    std::vector<std::string> names;
    names.reserve(dropped.size());
    for (const std::string& name : dropped) {
        // The name test comes first, so IsFolder is not asked about a URL.
        if (!IsLocalName(name) || !kernel::IsFolder(name)) {
            names.push_back(name);
            continue;
        }
        core::Result<forms::FolderEntries> entries = forms::ListFolder(name);
        if (!entries) {
            notes.push_back(entries.reason());
            continue;
        }
        const std::string label = DropLabel(name);
        // NoPicturesIn lists the unopened sub-folders too, so a folder gets one note at most.
        if (entries->pictures.empty())
            notes.push_back(drop_report::NoPicturesIn(label, entries->folders));
        else if (!entries->folders.empty())
            notes.push_back(drop_report::FoldersNotOpened(label, entries->folders));
        // Appended at the folder's own place: a.jpg, a folder with b.jpg and c.jpg, then d.jpg
        // come out as a, b, c, d.
        std::move(entries->pictures.begin(), entries->pictures.end(), std::back_inserter(names));
    }
    return names;
}

std::string InCurrentFolder(const std::string& name) {
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    if (error)
        return name;
    // An absolute name replaces `here` when joined. Dots are resolved in the text alone, without
    // the disk: "../a.jpg" in /home/u becomes /home/a.jpg.
    return (here / name).lexically_normal().string();
}

}  // namespace window::flow
