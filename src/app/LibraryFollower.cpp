#include "app/LibraryFollower.h"

#include "app/WColler.h"
#include "library/LibraryFolders.h"
#include "platform/AppFolder.h"
#include "platform/FolderEntries.h"
#include "platform/PathWatcher.h"
#include "ui/Controls.h"

namespace app {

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
    const QString root = platform::childPath(platform::applicationFolder(), library::kLibraryFolderName);
    QStringList paths{root};
    for (int row = 0; row < window_->BtCategorie()->rowCount(); ++row)
        paths.append(platform::childPath(root, window_->BtCategorie()->rowText(row)));
    const QString language =
        platform::childPath(platform::childPath(root, window_->pCategorie), window_->pLangage);
    paths.append(language);
    const int row = window_->LbObjet()->listIndex();
    if (row > -1)
        paths.append(platform::childPath(language, window_->LbObjet()->rowFileName(row)));
    return paths;
}

void LibraryFollower::rearm() {
    watcher_->watch(watchedPaths());
}

void LibraryFollower::follow() {
    const int category = window_->BtCategorie()->listIndex();
    const int language = window_->BtLangage()->listIndex();
    const int row = window_->LbObjet()->listIndex();
    const QString fileName = row > -1 ? window_->LbObjet()->rowFileName(row) : QString();
    // The choices in sight are the ones to keep: the same road as the remembered ones at start-up.
    window_->pInitCat = category > -1 ? window_->BtCategorie()->rowText(category) : QString();
    window_->pInitLang = language > -1 ? window_->BtLangage()->rowText(language) : QString();
    window_->mAlimListeCategorie();
    window_->pInitCat.clear();
    window_->pInitLang.clear();
    if (!fileName.isEmpty()) {
        for (int i = 0; i < window_->LbObjet()->rowCount(); ++i) {
            if (window_->LbObjet()->rowFileName(i) == fileName) {
                window_->LbObjet()->setListIndex(i);
                break;
            }
        }
    }
    rearm();
}

} // namespace app
