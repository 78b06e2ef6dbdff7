/*
 * Sorts errno values in two separate switches: one gives a coarse kind for code to branch on, the
 * other Russian words for the user. SystemFailure calls both and joins the words to the caller's
 * lead. The switches group values differently, so one kind can carry several wordings: ENOSPC and
 * EFBIG are both NoSpace but read differently. A new errno value may therefore need a case in
 * each.
 */
#include "platform/kernel/system_reason.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace kernel {

core::Failure FailureOf(int error) {
    switch (error) {
        case EEXIST:
        case ENOTEMPTY:
            return core::Failure::NameTaken;
        case ENOENT:
        case ENOTDIR:
            return core::Failure::NotFound;
        case EISDIR:
            return core::Failure::NotAFile;
        case EACCES:
        case EPERM:
            return core::Failure::NoRight;
        case EROFS:
            return core::Failure::ReadOnly;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return core::Failure::NoSpace;
        case ENAMETOOLONG:
            return core::Failure::BadName;
        case ENOMEM:
            return core::Failure::OutOfMemory;
        // Also catches values that SystemReason words itself, such as EXDEV, EIO and EBUSY: their
        // kind is SystemError while their text stays specific.
        default:
            return core::Failure::SystemError;
    }
}

core::Error SystemFailure(int error, std::string lead) {
    std::string reason = SystemReason(error);
    // Copies the reason into the sentence before the next line moves it away; a lead of "x" with
    // EISDIR gives "x: это папка, а не файл".
    lead.append(": ").append(reason);
    return core::Error{FailureOf(error), std::move(reason), std::move(lead)};
}

std::string SystemReason(int error) {
    switch (error) {
        case EEXIST:
        case ENOTEMPTY:
            return "такое имя уже занято";
        case ENOENT:
            return "файл или папка не найдены";
        case ENOTDIR:
            return "часть пути не является папкой";
        case EISDIR:
            return "это папка, а не файл";
        case EACCES:
        case EPERM:
            return "нет прав доступа";
        case EROFS:
            return "диск доступен только для чтения";
        case ENOSPC:
        case EDQUOT:
            return "на диске нет места";
        case EFBIG:
            return "файл слишком большой для этого диска";
        case ENAMETOOLONG:
            return "слишком длинное имя";
        case EXDEV:
            return "файл находится на другом диске";
        case ELOOP:
            return "слишком много символических ссылок";
        case EIO:
            return "ошибка ввода-вывода";
        // What every call on a FUSE stick (NTFS, exFAT) answers once it is pulled out or its
        // driver has ended, and on a network share whose connection is gone.
        case ENOTCONN:
            return "диск отключён";
        case ENOMEM:
            return "не хватает памяти";
        case EBUSY:
            return "файл или папка заняты";
        case EMFILE:
        case ENFILE:
            return "открыто слишком много файлов";
        default:
            // The number is kept beside strerror's text, so an unlisted value can still be
            // identified.
            return "системная ошибка " + std::to_string(error) + " (" + std::strerror(error) + ")";
    }
}

}  // namespace kernel
