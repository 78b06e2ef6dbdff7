#include "platform/forms/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <memory>

#include "platform/forms/picture_file_data.h"

namespace forms {

void CopyPictureFile(const std::string& path) {
    // The clipboard owns the data from here on.
    QGuiApplication::clipboard()->setMimeData(std::make_unique<PictureFileData>(path).release());
}

}  // namespace forms
