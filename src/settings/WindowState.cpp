#include "settings/WindowState.h"

#include <QList>

namespace settings {

namespace {

constexpr int kZoomLimit = 20; // Scintilla's own range is -10 to +20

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
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

WindowState parseWindowState(const QByteArray& content) {
    WindowState state;
    for (QByteArray line : content.split('\n')) {
        line = line.trimmed();
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        if (key == "eol") {
            if (const auto ending = lineEndingNamed(value))
                state.lineEnding = ending;
        } else if (key == "zoom") {
            if (const auto zoom = number(value); zoom && *zoom >= -10 && *zoom <= kZoomLimit)
                state.zoom = zoom;
        } else if (key == "window") {
            const QList<QByteArray> parts = value.split(',');
            if (parts.size() != 4)
                continue;
            const auto x = number(parts[0]), y = number(parts[1]), w = number(parts[2]), h = number(parts[3]);
            if (x && y && w && h && *w > 0 && *h > 0 && *w <= 32000 && *h <= 32000)
                state.frame = QRect(*x, *y, *w, *h);
        } else if (key == "maximized") {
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
        text += "window=" + QByteArray::number(r.x()) + ',' + QByteArray::number(r.y()) + ',' +
                QByteArray::number(r.width()) + ',' + QByteArray::number(r.height()) + '\n';
    }
    if (state.maximized)
        text += "maximized=1\n";
    return text;
}

output::LineEnding nativeLineEnding() {
#ifdef Q_OS_WIN
    return output::LineEnding::CRLF;
#else
    return output::LineEnding::LF; // Linux, the BSDs and macOS alike
#endif
}

} // namespace settings
