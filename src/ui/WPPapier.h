#pragma once

#include <QWidget>

namespace ui {

class TextDisplay;

// "Presse-papier": shows the clipboard's text, refreshed each time the window becomes active.
class WPPapier : public QWidget {
    Q_OBJECT
public:
    // The one viewer: created and shown when none exists, otherwise shown, raised and activated.
    static WPPapier* showViewer();
    static WPPapier* current();

    TextDisplay* ChPPapier() const { return ChPPapier_; }
    void MaffichPP();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    WPPapier();
    void Event_Open() { MaffichPP(); }
    void Event_Activate() { MaffichPP(); }

    TextDisplay* ChPPapier_;
};

} // namespace ui
