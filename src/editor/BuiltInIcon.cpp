/*
 * Gives a QIcon whose engine draws nothing ahead of time. Each size asked for is rounded up to one
 * of seven fixed sides, or to the largest side. The PNG for that side is then loaded from the
 * resources and kept in QPixmapCache under its resource path. When the drawing is not exactly the
 * size asked, a scaled copy is returned.
 */
#include "editor/BuiltInIcon.h"

#include <array>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <utility>

namespace editor {

namespace {

// These sides must stay in ascending order, because sideFor returns the first one that is at least
// as large as the size asked.
constexpr std::array<int, 7> kSides{16, 24, 32, 48, 64, 128, 256};

class BuiltInIconEngine : public QIconEngine {
public:
    explicit BuiltInIconEngine(QString name)
        : name_(std::move(name)) {}

    QIconEngine* clone() const override { return new BuiltInIconEngine(name_); }
    QString key() const override { return QStringLiteral("editor::BuiltInIconEngine"); }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const int side : kSides)
            sizes.append(QSize(side, side));
        return sizes;
    }

    // The reported size is never larger than the size asked: 20×20 picks 24, and the minimum makes
    // it 20; 300×300 picks 256.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(sideFor(size), std::min(size.width(), size.height()));
        return {side, side};
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        const QPixmap drawn = drawing(sideFor(size));
        // A missing resource gives a null pixmap, which is returned as it is. Scaling keeps the
        // aspect ratio, so a non-square request gets a square inside it.
        return drawn.size() == size || drawn.isNull()
                   ? drawn
                   : drawn.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        // The size is scaled by the device pixel ratio, so a 16-point rectangle on a 2× screen
        // asks for 32 pixels and gets the 32 drawing.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
    }

private:
    // The smallest drawing at least as large as asked, else the largest.
    static int sideFor(const QSize& size) {
        // The larger of the two dimensions decides the side: 20×40 wants 40 and gets 48.
        const int wanted = std::max(size.width(), size.height());
        for (const int side : kSides)
            if (side >= wanted)
                return side;
        return kSides.back();
    }

    QPixmap drawing(int side) const {
        const QString path = QStringLiteral(":/icons/%1/%2.png").arg(side).arg(name_);
        QPixmap drawn;
        // A load that failed is not cached, so it is tried again next time. A drawing the cache
        // has dropped is simply read again.
        if (!QPixmapCache::find(path, &drawn) && drawn.load(path, "PNG"))
            QPixmapCache::insert(path, drawn);
        return drawn;
    }

    QString name_;
};

} // namespace

QIcon builtInIcon(const QString& name) {
    return QIcon(new BuiltInIconEngine(name));
}

} // namespace editor
