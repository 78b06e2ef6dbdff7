#pragma once

#include <memory>

class QTranslator;

namespace forms {

// Qt's own texts, which the program shows beside its own (the file dialog, a text field's
// menu), in Russian as every other text is, whatever the locale: Debian's translations of
// Qt, in use while this lives. Made after the application; without the translations Qt's
// English stays.
class RussianQtTexts {
public:
    RussianQtTexts();
    ~RussianQtTexts();
    RussianQtTexts(const RussianQtTexts&) = delete;
    RussianQtTexts& operator=(const RussianQtTexts&) = delete;

private:
    std::unique_ptr<QTranslator> translator_;
};

}  // namespace forms
