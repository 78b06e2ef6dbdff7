/*
 * Asks Qt for the locale's decimal point, accepting a single ASCII character, and drains posted
 * events before processing the waiting ones.
 */
#include "platform/forms/services.h"

#include <QCoreApplication>
#include <QLocale>

namespace forms {

char DecimalSeparator() {
    const QString point = QLocale::system().decimalPoint();
    if (point.size() == 1 && point.at(0).unicode() < 0x80)
        return char(point.at(0).unicode());
    return '.';
}

void DoEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace forms
