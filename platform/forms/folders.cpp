#include "platform/forms/folders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace forms {

namespace {

std::string ReasonOf(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return "нет прав на запись";
        case ENOENT:
            return "нет папки, в которой её надо создать";
        case ENOTDIR:
            return "часть пути — не папка, а файл";
        case EROFS:
            return "носитель доступен только для чтения";
        case ENOSPC:
        case EDQUOT:
            return "на диске нет места";
        case EEXIST:
            return "такое имя уже занято";
        case ENAMETOOLONG:
            return "слишком длинное имя";
        default:
            return std::string("системная ошибка: ") + std::strerror(error);
    }
}

}  // namespace

core::Result<bool> EntryExists(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0)
        return true;
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR)
        return false;
    return core::Fail("Не удалось проверить «" + path + "»: " + ReasonOf(error));
}

core::Status MakeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) == 0)
        return core::Status::Ok();
    const int error = errno;
    return core::Fail("Не удалось создать папку «" + path + "»: " + ReasonOf(error));
}

}  // namespace forms
