#pragma once

#include <QObject>

namespace platform {
class PathWatcher;
}

namespace app {

class WColler;

// Keeps the main window in step with its library while it runs: when a folder or the shown template
// changes (the editor's saves, renames and moves, or any other program), the popups and the list are filled
// again within a second, keeping the chosen category, language and object where they still exist, and the
// shown template is read again.
class LibraryFollower : public QObject {
    Q_OBJECT
public:
    explicit LibraryFollower(WColler* window);

    // What is watched now: the library, its categories, the chosen language folder and the shown template.
    QStringList watchedPaths() const;
    platform::PathWatcher* watcher() const { return watcher_; }

    // Fills the window again from the library, as after a change.
    void follow();
    // Watches what the window shows now.
    void rearm();

private:
    WColler* window_;
    platform::PathWatcher* watcher_;
};

} // namespace app
