/*
 * Reads and writes the window-state file, one key=value per line for eol, zoom, window or size,
 * and maximized. Parsing skips lines with no key or with a value out of range, so a damaged line
 * leaves its field unset, and a later valid line replaces an earlier one. The frame is written as
 * window= when its place is known and as size= otherwise. placeShowsTitleBar tests whether a
 * stored place can still be grabbed on the given screens.
 */
#include "settings/WindowState.h"

#include <algorithm>
#include <QList>

namespace settings {

namespace {

constexpr int kZoomLimit = 20; // Scintilla's own range is -10 to +20
// A title bar's height and the width of it a pointer needs to grab it, in window-manager pixels.
constexpr int kTitleBarHeight = 24;
constexpr int kGrabWidth = 100;
// A width or height above this, or not above zero, is refused.
constexpr int kLargestSide = 32000;

std::optional<QSize> sizeOf(const QByteArray& width, const QByteArray& height);

std::optional<output::LineEnding> lineEndingNamed(QByteArrayView name) {
    if (name == "cr")
        return output::LineEnding::CR;
    if (name == "crlf")
        return output::LineEnding::CRLF;
    if (name == "lf")
        return output::LineEnding::LF;
    return std::nullopt;
}

const char* nameOf(output::LineEnding ending) {
    switch (ending) {
    case output::LineEnding::CR:
        return "cr";
    case output::LineEnding::CRLF:
        return "crlf";
    case output::LineEnding::LF:
        break;
    }
    return "lf";
}

std::optional<int> number(const QByteArray& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    // A value that can't be parsed, or that is out of int range, gives nothing.
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<QSize> sizeOf(const QByteArray& width, const QByteArray& height) {
    const auto w = number(width), h = number(height);
    if (w && h && *w > 0 && *h > 0 && *w <= kLargestSide && *h <= kLargestSide)
        return QSize(*w, *h);
    return std::nullopt;
}

} // namespace

WindowState parseWindowState(const QByteArray& content) {
    WindowState state;
    for (QByteArray line : content.split('\n')) {
        line = line.trimmed();
        const qsizetype equals = line.indexOf('=');
        // equals <= 0 skips lines with no "=" and lines that start with one, since they have no
        // key.
        if (equals <= 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        if (key == "eol") {
            if (const auto ending = lineEndingNamed(value))
                state.lineEnding = ending;
        } else if (key == "zoom") {
            // Kept only within -10 to 20.
            if (const auto zoom = number(value); zoom && *zoom >= -10 && *zoom <= kZoomLimit)
                state.zoom = zoom;
        } else if (key == "window") {
            const QList<QByteArray> parts = value.split(',');
            if (parts.size() != 4)
                continue;
            const auto x = number(parts[0]), y = number(parts[1]);
            if (const auto size = sizeOf(parts[2], parts[3]); x && y && size) {
                // x and y may be any int, negative included; only the size is bounded.
                state.frame = QRect(QPoint(*x, *y), *size);
                state.placeKnown = true;
            }
        } else if (key == "size") {
            const QList<QByteArray> parts = value.split(',');
            if (parts.size() != 2)
                continue;
            if (const auto size = sizeOf(parts[0], parts[1])) {
                // size= gives a frame at the origin with placeKnown false, so a later format
                // writes size= again.
                state.frame = QRect(QPoint(0, 0), *size);
                state.placeKnown = false;
            }
        } else if (key == "maximized") {
            // Any value other than exactly "1" means not maximized.
            state.maximized = value == "1";
        }
    }
    return state;
}

QByteArray formatWindowState(const WindowState& state) {
    QByteArray text;
    if (state.lineEnding)
        text += QByteArray("eol=") + nameOf(*state.lineEnding) + '\n';
    if (state.zoom)
        text += "zoom=" + QByteArray::number(*state.zoom) + '\n';
    if (state.frame) {
        const QRect& r = *state.frame;
        const QByteArray size = QByteArray::number(r.width()) + ',' + QByteArray::number(r.height());
        if (state.placeKnown)
            text +=
                "window=" + QByteArray::number(r.x()) + ',' + QByteArray::number(r.y()) + ',' + size + '\n';
        else
            text += "size=" + size + '\n';
    }
    if (state.maximized)
        text += "maximized=1\n";
    return text;
}

bool placeShowsTitleBar(const QRect& frame, const QList<QRect>& screens) {
    // The bar is the frame's top 24 pixels, at least 1 pixel wide.
    const QRect bar(frame.topLeft(), QSize(std::max(frame.width(), 1), kTitleBarHeight));
    // Example: a 600-wide frame needs 100 pixels of its bar on one screen; a 60-wide frame needs
    // all 60.
    const int grab = std::min(kGrabWidth, bar.width());
    return std::any_of(screens.cbegin(), screens.cend(), [&bar, grab](const QRect& screen) {
        const QRect shown = bar.intersected(screen);
        // The bar's full height must lie on one screen, so a frame whose top is above every screen
        // fails.
        return shown.height() == bar.height() && shown.width() >= grab;
    });
}

output::LineEnding nativeLineEnding() {
#ifdef Q_OS_WIN
    return output::LineEnding::CRLF;
#else
    return output::LineEnding::LF; // Linux, the BSDs and macOS alike
#endif
}

} // namespace settings
