#pragma once

#include <QObject>

namespace platform {
class GitLibrary;
}

namespace editor {

class EditorWindow;

// The team's commands in the editor's "Bibliothèque" menu: "Vérifier la bibliothèque…" (the check's
// report, a row opens its entry), "Historique du gabarit…", "Synchroniser…" (greyed out with the reason when
// there is no git, no history or no remote) and "Créer l'historique" for a library outside git. None of them
// waits for git on the window's thread.
class TeamCommands : public QObject {
    Q_OBJECT
public:
    explicit TeamCommands(EditorWindow& window);
    ~TeamCommands() override;

    // Greys out what cannot run now, with the reason as the command's tooltip and status tip.
    void refresh();
    void showCheckReport();
    void showHistory();
    void showSync();
    void createHistory();

private:
    EditorWindow& window_;
    platform::GitLibrary* git_;
    bool askingRemote_ = false;
};

} // namespace editor
