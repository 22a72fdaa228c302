#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace platform {
class GitLibrary;
}

namespace editor {

// Every change the editor makes to a library kept in git becomes one commit of just the paths it touched,
// with the user's identity and a French message naming it ("Modifie Cobol/Batch/Paragraphe"). Outside git
// nothing is recorded; a failing git (none installed, no identity, a hook that refused, a timeout) is said
// at each change it left out, and the change stays listed in "Modifications hors historique". Git runs on
// its own thread: the window never waits.
class LibraryHistory : public QObject {
    Q_OBJECT
public:
    // `gitProgram` empty: `git` from PATH.
    explicit LibraryHistory(const QString& libraryFolder, const QString& gitProgram = {},
                            QObject* parent = nullptr);
    ~LibraryHistory() override;

    platform::GitLibrary& git() const { return *git_; }

    // Whether the library lies in a git work tree, as last looked at (refresh() looks again).
    bool tracked() const { return tracked_; }
    void refresh();

    // Commits these paths (absolute, inside the library) under `message` when the library is tracked, on
    // git's worker thread; a refusal or a failure goes out through `failed` when it is known.
    bool record(const QStringList& paths, const QString& message);

signals:
    // A French sentence for the user, at each change left out of the history.
    void failed(const QString& message);

private:
    platform::GitLibrary* git_;
    bool tracked_ = false;
};

} // namespace editor
