/*
 * Builds a QIcon around an engine that holds just file names until Qt asks it to paint, measure or
 * give a pixmap. Each of those requests goes through Loaded, which fills an ordinary QIcon once
 * and keeps it for later requests. The null test and the key are answered from the engine itself,
 * so they do not cause loading.
 */
#include "platform/forms/lazy_icon.h"

#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QStringList>
#include <memory>
#include <optional>

#include "platform/forms/qt_convert.h"

namespace forms {

namespace {

// Hands every question to the icon of the files, made on the first one.
class LazyIconEngine final : public QIconEngine {
public:
    explicit LazyIconEngine(QStringList files) : files_(std::move(files)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        Loaded().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Loaded().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Loaded().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return Loaded().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Loaded().availableSizes(mode, state);
    }
    // Asked as the icon is set: built-in pictures, so answered without reading them.
    bool isNull() override { return files_.isEmpty(); }
    QString key() const override { return QStringLiteral("uzhimchik-lazy"); }
    QIconEngine* clone() const override {
        // The copy gets the names but not the loaded icon, so it fills its own on its first use.
        return std::make_unique<LazyIconEngine>(files_).release();  // the QIcon's
    }

private:
    const QIcon& Loaded() {
        if (!icon_) {
            // The icon is in place before the files are added, so an empty list leaves an empty
            // icon and later calls do not try again.
            icon_.emplace();
            for (const QString& file : files_)
                icon_->addFile(file);
        }
        return *icon_;
    }

    const QStringList files_;
    std::optional<QIcon> icon_;
};

}  // namespace

QIcon LazyIcon(std::span<const std::string_view> files) {
    QStringList names;
    for (std::string_view file : files)
        names.push_back(detail::Qs(file));
    // QIcon takes ownership of the engine, hence the release.
    return QIcon(std::make_unique<LazyIconEngine>(std::move(names)).release());
}

}  // namespace forms
