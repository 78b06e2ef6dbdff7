#include "platform/forms/message_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/forms/keep_unmaximized.h"
#include "platform/forms/qt_convert.h"

namespace forms::detail {

namespace {

// The widest a line of text may be, and how many lines of a list are shown above the
// buttons (at most a third of the screen's height), so that a long list stays a small box.
constexpr int kMostTextWidth = 560;
constexpr int kMostShownLines = 12;
// The most lines the scrollable whole text shows at once.
constexpr int kMostDetailLines = 16;
// What a window manager's frame and title take around a box.
constexpr int kFrameAllowance = 48;

QRect AvailableArea(const QWidget* parent) {
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
}

// `line` with each word wider than `width` shortened in its middle, so that it wraps
// without being cut at the box's edge.
QString FitWords(const QString& line, const QFontMetrics& metrics, int width) {
    QStringList words = line.split(u' ');
    for (QString& word : words)
        if (metrics.horizontalAdvance(word) > width)
            word = metrics.elidedText(word, Qt::ElideMiddle, width);
    return words.join(u' ');
}

int WrappedHeight(const QString& text, const QFontMetrics& metrics, int width) {
    return metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text).height();
}

}  // namespace

MessageDialog::MessageDialog(std::string_view text, MsgIcon icon, std::string_view caption,
                             MsgButtons buttons, QWidget* parent)
    : QDialog(parent), text_(Qs(text)), icon_(this), shown_(this), buttons_(this) {
    setWindowTitle(Qs(caption));
    KeepUnmaximized(*this);
    const QRect area = AvailableArea(parent);
    const QFontMetrics metrics(font());
    if (icon == MsgIcon::Warning) {
        const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        icon_.setPixmap(
            style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(side, side));
    }
    const int icon_width = icon_.sizeHint().width();
    const int text_width = std::max(120, std::min(kMostTextWidth, area.width() - icon_width - 80));

    // The lines that fit in about a third of the screen's height, the rest told by count.
    const QStringList lines = text_.split(u'\n');
    const int most_height = (area.height() - kFrameAllowance) / 3;
    QStringList shown;
    for (const QString& line : lines) {
        if (shown.size() == kMostShownLines)
            break;
        QString fitted = FitWords(line, metrics, text_width);
        // A line that alone would wrap past that height is shortened in its middle too.
        const int line_budget = std::max(1, most_height / metrics.lineSpacing());
        if (WrappedHeight(fitted, metrics, text_width) > most_height)
            fitted = metrics.elidedText(fitted, Qt::ElideMiddle, text_width * (line_budget - 1));
        QStringList more = shown;
        more.push_back(fitted);
        if (!shown.isEmpty() && WrappedHeight(more.join(u'\n'), metrics, text_width) > most_height)
            break;
        shown = std::move(more);
    }
    const qsizetype left_out = lines.size() - shown.size();
    if (left_out > 0)
        shown.push_back(QStringLiteral("…и ещё %1").arg(left_out));

    int natural = 0;
    for (const QString& line : shown)
        natural = std::max(natural, metrics.horizontalAdvance(line));
    shown_.setText(shown.join(u'\n'));
    shown_.setTextFormat(Qt::PlainText);
    shown_.setWordWrap(true);
    shown_.setTextInteractionFlags(Qt::TextSelectableByMouse);
    shown_.setFixedWidth(std::clamp(natural + 4, std::min(200, text_width), text_width));

    column_.addWidget(&shown_);
    if (left_out > 0) {
        details_ = std::make_unique<QPlainTextEdit>(text_, this);
        details_->setReadOnly(true);
        details_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        details_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        details_->setMinimumHeight(metrics.lineSpacing() * 4);
        details_->setFixedWidth(shown_.width());
        column_.addWidget(details_.get(), 1);
        QPushButton* copy =
            buttons_.addButton(QStringLiteral("Копировать"), QDialogButtonBox::ActionRole);
        connect(copy, &QPushButton::clicked, this, [this] { CopyText(); });
    }
    if (buttons == MsgButtons::YesNo) {
        QPushButton* yes = buttons_.addButton(QStringLiteral("Да"), QDialogButtonBox::YesRole);
        QPushButton* no = buttons_.addButton(QStringLiteral("Нет"), QDialogButtonBox::NoRole);
        yes->setDefault(true);
        connect(yes, &QPushButton::clicked, this, &QDialog::accept);
        connect(no, &QPushButton::clicked, this, &QDialog::reject);
    } else {
        QPushButton* ok = buttons_.addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    }
    column_.addWidget(&buttons_);

    row_.addWidget(&icon_, 0, Qt::AlignTop);
    row_.addLayout(&column_, 1);
    setLayout(&row_);

    const QSize most(area.width() - kFrameAllowance / 3, area.height() - kFrameAllowance);
    setMaximumSize(most);
    if (details_) {
        // The details take what is left of the screen's height, up to their most lines.
        const int least = details_->minimumHeight();
        details_->setFixedHeight(least);
        row_.activate();
        const int others = std::max(sizeHint().height(), minimumSizeHint().height()) - least;
        const int whole =
            metrics.lineSpacing() * std::min(kMostDetailLines, int(lines.size())) + 12;
        details_->setFixedHeight(std::clamp(whole, least, std::max(least, most.height() - others)));
        row_.activate();
    }
    resize(sizeHint().expandedTo(minimumSizeHint()).boundedTo(most));
}

MessageDialog::~MessageDialog() = default;

void MessageDialog::CopyText() const {
    QGuiApplication::clipboard()->setText(text_);
}

}  // namespace forms::detail
