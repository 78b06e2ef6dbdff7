/*
 * Turns failure codes into text for two readers: NameOf gives the fixed English name that the
 * stream operator prints, and SentenceOf gives the Russian sentence for the user. TextOf builds
 * the final message from an Error, falling back from its own text to the sentence of its code and
 * then to its words.
 */
#include "core/failure.h"

#include <ostream>

#include "core/result.h"

namespace core {

std::string_view NameOf(Failure failure) {
    switch (failure) {
        case Failure::Damaged:
            return "Damaged";
        case Failure::NotAPicture:
            return "NotAPicture";
        case Failure::Unsupported:
            return "Unsupported";
        case Failure::TooLarge:
            return "TooLarge";
        case Failure::TooComplex:
            return "TooComplex";
        case Failure::OutOfMemory:
            return "OutOfMemory";
        case Failure::Empty:
            return "Empty";
        case Failure::NotAFile:
            return "NotAFile";
        case Failure::NotLocal:
            return "NotLocal";
        case Failure::NotFound:
            return "NotFound";
        case Failure::NoRight:
            return "NoRight";
        case Failure::NoSpace:
            return "NoSpace";
        case Failure::ReadOnly:
            return "ReadOnly";
        case Failure::NameTaken:
            return "NameTaken";
        case Failure::BadName:
            return "BadName";
        case Failure::BadNumber:
            return "BadNumber";
        case Failure::OutOfRange:
            return "OutOfRange";
        case Failure::Changed:
            return "Changed";
        case Failure::NotReady:
            return "NotReady";
        case Failure::SystemError:
            return "SystemError";
        case Failure::LibraryError:
            return "LibraryError";
    }
    // Reached only by a value outside the enumerators. With no default label above, compilers can
    // warn when a new enumerator lacks its case.
    return "?";
}

std::string_view SentenceOf(Failure failure) {
    switch (failure) {
        case Failure::Empty:
            return "Файл пустой";
        case Failure::Damaged:
            return "Файл обрезан или повреждён";
        case Failure::NotAPicture:
            return "Это не рисунок или формат не поддерживается";
        case Failure::OutOfMemory:
            return "Не хватает памяти, чтобы прочитать рисунок";
        case Failure::NotAFile:
            return "Это не файл";
        case Failure::NotLocal:
            return "Файл не на этом компьютере";
        // The empty result is a signal to TextOf that the error's own words must carry the
        // message.
        default:
            return {};
    }
}

// A ready text wins and is returned unchanged, without the words. Otherwise Damaged with the words
// "bad marker" gives "Файл обрезан или повреждён (bad marker)", and NoSpace, which has no
// sentence, gives the words alone.
std::string TextOf(const Error& error) {
    if (!error.text.empty())
        return error.text;
    std::string text(SentenceOf(error.code));
    if (text.empty())
        return error.words;
    if (!error.words.empty())
        text.append(" (").append(error.words).append(")");
    return text;
}

std::ostream& operator<<(std::ostream& out, Failure failure) {
    return out << NameOf(failure);
}

}  // namespace core
