#pragma once

#include <QObject>

#include "app/WColler.h"

namespace platform {
class PathWatcher;
}

namespace app {

// Keeps the main window in step with its library while it runs: when a folder or the shown template
// changes (the editor's saves, renames and moves, or any other program), the window fills its popups and
// list again within about a second, keeping the chosen category, language and object where they still
// exist (the object followed through a rename), and saying what vanished. It only looks: it never creates,
// renames or deletes anything, so a library renamed away, or a `Gabarit` link re-pointed, is followed
// again when it is back.
class LibraryFollower : public QObject {
    Q_OBJECT
public:
    explicit LibraryFollower(WColler* window);

    // What is watched now: the folder that holds the library, the library, its categories, the chosen
    // language folder and the shown template.
    QStringList watchedPaths() const;
    platform::PathWatcher* watcher() const { return watcher_; }

    // Fills the window again from the library, as after a change; waits while a modal box is open.
    void follow();
    // Watches what the window shows now.
    void rearm();

private:
    WColler* window_;
    platform::PathWatcher* watcher_;
    // The last choice in sight, kept while the library is away.
    KeptChoice kept_;
    bool following_ = false;
    bool waiting_ = false;
};

} // namespace app
