/*
 * Shows a line of text in which one part can be a link, and hands the link's target to on_open
 * when it is activated. Show stores the plain text, link, offset and target; the click handler and
 * LinkRect read them, so both follow the latest Show.
 */
#include "platform/forms/status_line.h"

#include <QFontMetrics>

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
    // An empty link would be found at offset 0, so it is ruled out first. Of several occurrences
    // the first becomes the link.
    const std::size_t at = link.empty() ? std::string_view::npos : text.find(link);
    if (at == std::string_view::npos) {
        link_.clear();
        target_.clear();
        setText(detail::Qs(text).toHtmlEscaped());
        return;
    }
    link_ = std::string(link);
    target_ = std::string(target);
    link_at_ = at;
    // The link's address is not the target: a path may hold what a URL cannot.
    setText(detail::Qs(text.substr(0, at)).toHtmlEscaped() + QStringLiteral("<a href=\"open\">") +
            detail::Qs(link).toHtmlEscaped() + QStringLiteral("</a>") +
            detail::Qs(text.substr(at + link.size())).toHtmlEscaped());
}

QRect StatusLine::LinkRect() const {
    if (link_.empty())
        return {};
    const QFontMetrics metrics(font());
    const QRect inside = contentsRect();
    // Measures the plain text before the link, not the escaped markup, since that is what appears
    // on screen.
    const int left =
        inside.left() + indent() +
        metrics.horizontalAdvance(detail::Qs(std::string_view(text_).substr(0, link_at_)));
    return QRect(left, inside.top(), metrics.horizontalAdvance(detail::Qs(link_)), inside.height());
}

}  // namespace forms
