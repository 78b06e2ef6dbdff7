/*
 * Installs Qt's Russian texts while the object lives; the translator is owned here because the
 * application does not take ownership, and a failed load installs nothing.
 */
#include "platform/forms/qt_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace forms {

RussianQtTexts::RussianQtTexts() : translator_(std::make_unique<QTranslator>()) {
    if (translator_->load(QStringLiteral("qtbase_ru"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator_.get());
}

RussianQtTexts::~RussianQtTexts() {
    QCoreApplication::removeTranslator(translator_.get());
}

}  // namespace forms
