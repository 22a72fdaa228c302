/*
 * An application whose quit-on-last-window-closed setting AutoQuit reads and setAutoQuit sets;
 * Event_Open turns it on.
 */
#pragma once

#include <QApplication>

namespace app {

class App : public QApplication {
    Q_OBJECT
public:
    App(int& argc, char** argv);

    void Event_Open();
    bool AutoQuit() const { return quitOnLastWindowClosed(); }
    void setAutoQuit(bool on) { setQuitOnLastWindowClosed(on); }
};

} // namespace app
