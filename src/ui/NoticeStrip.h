#pragma once

#include <QLabel>

namespace ui {

// A strip of text under a display saying something about what it shows (lines past column 72, lines cut in
// the display). A screen reader gets it as a notification: Orca speaks a notification when it shows,
// wherever the focus is, and nothing when a label it is not on changes its text.
class NoticeStrip : public QLabel {
    Q_OBJECT
public:
    explicit NoticeStrip(QWidget* parent);
    // Shows the text, or hides the strip for none. A different text is shown anew (hidden, then shown), so
    // that a reader hears it too.
    void say(const QString& text);
};

} // namespace ui
