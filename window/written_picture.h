#pragma once

#include "platform/forms/picture_bytes.h"

namespace window {

// How a written picture is read for another program: its file as it is (refused above the
// input limit), and its picture made PNG by decoding that file.
forms::PictureBytes WrittenPictureBytes();

}  // namespace window
