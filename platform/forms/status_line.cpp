#include "platform/forms/status_line.h"

#include <QFontMetrics>
#include <QResizeEvent>
#include <algorithm>

#include "platform/forms/qt_convert.h"

namespace forms {

StatusLine::StatusLine(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setIndent(4);
    setMargin(0);
    setContentsMargins(0, 0, 0, 0);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setWordWrap(false);
    QObject::connect(this, &QLabel::linkActivated, this, [this](const QString&) {
        if (on_open && !target_.empty())
            on_open(target_);
    });
}

void StatusLine::Show(std::string_view text, std::string_view link, std::string_view target) {
    text_ = std::string(text);
    const std::size_t at = link.empty() ? std::string_view::npos : text.find(link);
    if (at == std::string_view::npos) {
        link_.clear();
        target_.clear();
        link_at_ = 0;
    } else {
        link_ = std::string(link);
        target_ = std::string(target);
        link_at_ = at;
    }
    Render();
}

void StatusLine::Render() {
    const QFontMetrics metrics(font());
    const int room = std::max(1, contentsRect().width() - 2 * indent());
    const QString whole = detail::Qs(text_);
    const bool fits = metrics.horizontalAdvance(whole) <= room;
    // A text too long for the bar is shortened in its middle; the whole of it shows on hover.
    setToolTip(fits ? QString() : whole);
    if (link_.empty()) {
        shown_before_ = fits ? whole : metrics.elidedText(whole, Qt::ElideMiddle, room);
        shown_link_.clear();
        shown_after_.clear();
        setText(shown_before_.toHtmlEscaped());
        return;
    }
    QString before = detail::Qs(std::string_view(text_).substr(0, link_at_));
    QString link = detail::Qs(link_);
    QString after = detail::Qs(std::string_view(text_).substr(link_at_ + link_.size()));
    if (!fits) {
        // The link (a path) gives up its middle first, keeping at least a third of the bar;
        // then what stands before it.
        const int rest = metrics.horizontalAdvance(before) + metrics.horizontalAdvance(after);
        link = metrics.elidedText(link, Qt::ElideMiddle, std::max(room / 3, room - rest));
        const int left = room - metrics.horizontalAdvance(link) - metrics.horizontalAdvance(after);
        if (metrics.horizontalAdvance(before) > left)
            before = metrics.elidedText(before, Qt::ElideMiddle, std::max(0, left));
    }
    shown_before_ = before;
    shown_link_ = link;
    shown_after_ = after;
    // The link's address is not the target: a path may hold what a URL cannot.
    setText(before.toHtmlEscaped() + QStringLiteral("<a href=\"open\">") + link.toHtmlEscaped() +
            QStringLiteral("</a>") + after.toHtmlEscaped());
}

void StatusLine::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Render();
}

QRect StatusLine::LinkRect() const {
    if (link_.empty())
        return {};
    const QFontMetrics metrics(font());
    const QRect inside = contentsRect();
    const int left = inside.left() + indent() + metrics.horizontalAdvance(shown_before_);
    return QRect(left, inside.top(), metrics.horizontalAdvance(shown_link_), inside.height());
}

}  // namespace forms
