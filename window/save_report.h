#pragma once

#include <string>

#include "core/tables.h"

namespace window {

// What one save command or one re-save did, for a status line or the command line.
struct SaveReport {
    enum class Outcome {
        Written,      // the picture is complete under `path`, `size` pixels
        NameTaken,    // "Занято": a file bears the name `path` and was left alone
        NameRefused,  // the typed name cannot be a file name; `reason` says which rule
        SizeRefused,  // the custom size gives no picture; `reason` says why
        Failed,       // the save-failure message: nothing written, `reason` says why
    };
    Outcome outcome = Outcome::Failed;
    bool resave = false;  // a press on a target, not the save command
    // The file written or meant to be written, absolute; empty when no name was made.
    std::string path;
    // The folder that stands for the program folder when the save ran; `path` is shown
    // relative to it when it lies inside.
    std::string folder;
    core::Box size;  // Written: the picture's width and height
    // Anything but Written, in Russian: for a refusal the message shown; for Failed the
    // system's or the encoder's reason, which the save-failure message gave with `path`.
    std::string reason;

    bool written() const noexcept { return outcome == Outcome::Written; }
};

// The written path as the user is shown it: relative to `folder` when it lies inside it.
std::string ShownPath(const SaveReport& report);

// One line in Russian: "Сохранено: Pic04.05.2008/50600.JPG — 800 × 600", or what kept the
// picture from being saved.
std::string Summary(const SaveReport& report);

}  // namespace window
