#include "app/LibraryFollower.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include "platform/FolderEntries.h"
#include "platform/PathWatcher.h"
#include "store/Library.h"
#include "ui/Controls.h"

namespace app {

namespace {
// A box the user has to answer stays over the window it was opened on: the refill waits for it.
constexpr int kWaitForBoxMs = 200;
} // namespace

LibraryFollower::LibraryFollower(WColler* window)
    : QObject(window)
    , window_(window)
    , watcher_(new platform::PathWatcher(this)) {
    connect(watcher_, &platform::PathWatcher::changed, this, &LibraryFollower::follow);
    // A choice in the window changes what is in sight, so what is watched.
    connect(window->BtCategorie(), &ui::PopupMenu::change, this, &LibraryFollower::rearm);
    connect(window->BtLangage(), &ui::PopupMenu::change, this, &LibraryFollower::rearm);
    connect(window->LbObjet(), &ui::ObjectListBox::change, this, &LibraryFollower::rearm);
    rearm();
}

QStringList LibraryFollower::watchedPaths() const {
    const store::Library lib(store::defaultLibraryRoot());
    if (lib.root().isEmpty())
        return {};
    // The folder that holds the library sees it renamed away and back, and a link to it re-pointed.
    QStringList paths{QFileInfo(lib.root()).absolutePath(), lib.root()};
    for (int row = 0; row < window_->BtCategorie()->rowCount(); ++row)
        paths.append(lib.categoryPath(window_->BtCategorie()->rowText(row)));
    const QString language = lib.languagePath(kept_.category, kept_.language);
    paths.append(language);
    if (!kept_.objectFile.isEmpty())
        paths.append(platform::childPath(language, kept_.objectFile));
    return paths;
}

void LibraryFollower::rearm() {
    if (following_)
        return;
    // An empty window (the library away) keeps the last choice, to find it again when the library is back.
    if (window_->BtCategorie()->listIndex() > -1)
        kept_ = window_->keptChoice();
    watcher_->watch(watchedPaths());
}

void LibraryFollower::follow() {
    if (QApplication::activeModalWidget()) {
        if (!waiting_) {
            waiting_ = true;
            QTimer::singleShot(kWaitForBoxMs, this, [this] {
                waiting_ = false;
                follow();
            });
        }
        return;
    }
    following_ = true;
    window_->refillKeeping(kept_);
    following_ = false;
    rearm();
}

} // namespace app
