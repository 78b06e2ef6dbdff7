/*
 * Decodes a picture file and, on failure, puts the file's name in front of the decoder's own
 * reason.
 */
#include "platform/forms/load_picture.h"

namespace forms {

core::Result<codecs::Picture> LoadPicture(const std::string& path,
                                          const codecs::DecodeOptions& options) {
    auto picture = codecs::DecodeFile(path, options);
    if (!picture)
        return core::Fail("Не удалось открыть рисунок «" + path + "»: " + picture.reason());
    return picture;
}

}  // namespace forms
