/*
 * Fits one line of text, with an optional link inside it, to the current width of a Qt label. Show
 * stores the full strings in the StatusLine and has the widget render them; the widget reads them
 * through its reference and renders again on each resize, so a bar that grows gets back text that
 * was cut. Render keeps the three pieces it drew, and ShownText and LinkRect work from those
 * instead of the label's markup.
 */
#include "platform/forms/status_line.h"

#include <QFontMetrics>
#include <QLabel>
#include <QResizeEvent>
#include <algorithm>
#include <memory>

#include "platform/forms/qt_convert.h"

namespace forms {

class StatusLine::Widget final : public QLabel {
public:
    // Runs while the Control base is being built, before text_ and the other members exist, so the
    // reference may be stored here but not read.
    Widget(const StatusLine& line, QWidget* parent) : QLabel(parent), line_(line) {}

    void Render();

    // The parts shown: before the link (all of a text without one), the link, after it.
    QString shown_before_;
    QString shown_link_;
    QString shown_after_;

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        Render();
    }

private:
    const StatusLine& line_;
};

StatusLine::StatusLine(QWidget* parent) : Control(std::make_unique<Widget>(*this, parent)) {
    QLabel& bar = label();
    bar.setTextFormat(Qt::RichText);
    bar.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    bar.setOpenExternalLinks(false);
    bar.setFrameShape(QFrame::StyledPanel);
    bar.setFrameShadow(QFrame::Sunken);
    bar.setIndent(4);
    bar.setMargin(0);
    bar.setContentsMargins(0, 0, 0, 0);
    bar.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    bar.setWordWrap(false);
    // The link's own address is ignored; target_ is read at the moment of the click, so the latest
    // Show decides what opens.
    QObject::connect(&bar, &QLabel::linkActivated, &bar, [this](const QString&) {
        if (on_open && !target_.empty())
            on_open(target_);
    });
}

StatusLine::~StatusLine() = default;

StatusLine::Widget& StatusLine::Bar() const {
    return static_cast<Widget&>(widget());
}

QLabel& StatusLine::label() const {
    return Bar();
}

void StatusLine::Show(std::string_view text, std::string_view link, std::string_view target) {
    text_ = std::string(text);
    // A link that is empty or not found leaves npos, and the line becomes plain text without a
    // target.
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
    Bar().Render();
}

QString StatusLine::ShownText() const {
    const Widget& bar = Bar();
    return bar.shown_before_ + bar.shown_link_ + bar.shown_after_;
}

void StatusLine::Widget::Render() {
    const QFontMetrics metrics(font());
    const int room = std::max(1, contentsRect().width() - 2 * indent());
    const QString whole = detail::Qs(line_.text_);
    const bool fits = metrics.horizontalAdvance(whole) <= room;
    // A text too long for the bar is shortened in its middle; the whole of it shows on hover.
    setToolTip(fits ? QString() : whole);
    if (line_.link_.empty()) {
        shown_before_ = fits ? whole : metrics.elidedText(whole, Qt::ElideMiddle, room);
        shown_link_.clear();
        shown_after_.clear();
        setText(shown_before_.toHtmlEscaped());
        return;
    }
    const std::string_view text = line_.text_;
    // link_at_ counts chars of the std::string, so the text is cut before it is converted; a
    // QString counts in UTF-16 units.
    QString before = detail::Qs(text.substr(0, line_.link_at_));
    QString link = detail::Qs(line_.link_);
    QString after = detail::Qs(text.substr(line_.link_at_ + line_.link_.size()));
    if (!fits) {
        // The link (a path) gives up its middle first, keeping at least a third of the bar;
        // then what stands before it.
        const int rest = metrics.horizontalAdvance(before) + metrics.horizontalAdvance(after);
        // With room 300, before 60, after 0 and a link of 400, the link gets max(100, 240) = 240
        // and before stays whole. With before 250 it gets max(100, 50) = 100, and before is cut to
        // the 200 or so left.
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

QRect StatusLine::LinkRect() const {
    if (link_.empty())
        return {};
    const Widget& bar = Bar();
    const QFontMetrics metrics(bar.font());
    const QRect inside = bar.contentsRect();
    // Holds only while the label is left-aligned with its indent and has no margin, as the
    // constructor sets it.
    const int left = inside.left() + bar.indent() + metrics.horizontalAdvance(bar.shown_before_);
    return QRect(left, inside.top(), metrics.horizontalAdvance(bar.shown_link_), inside.height());
}

}  // namespace forms
