#pragma once

#include <optional>
#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>

#include "output/CopyTransform.h"

// "Velmo Quipstack.state", beside the preferences: what the window looked like when it last closed. The
// preferences file keeps its three entries; this one is the program's own, one "key=value" a line.
namespace settings {

inline const QString kWindowStateFileName = QStringLiteral("Velmo Quipstack.state");

struct WindowState {
    std::optional<output::LineEnding> lineEnding; // "eol": cr, crlf or lf
    std::optional<int> zoom;                      // "zoom": the display's zoom steps
    std::optional<QRect> frame; // "window": x,y of the frame's top-left, width,height inside the frame
    bool placeKnown = true;     // false: only the size, "size": width,height (x,y of `frame` mean nothing)
    bool maximized = false;     // "maximized": 1
};

// Unknown keys, bad values and lines without "=" are ignored; a later line wins.
WindowState parseWindowState(const QByteArray& content);
QByteArray formatWindowState(const WindowState& state);

// Whether a window put back at `frame` (its frame's top-left, its size) has its title bar on one of the
// `screens` (their available areas), so that it can still be dragged: the bar's whole height and at least
// a hand's width of it on one screen.
bool placeShowsTitleBar(const QRect& frame, const QList<QRect>& screens);

// The line ending of the platform's own text files: CR LF on Windows, LF elsewhere.
output::LineEnding nativeLineEnding();

} // namespace settings
