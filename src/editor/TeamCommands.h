#pragma once

#include <QObject>

namespace platform {
class GitLibrary;
}

namespace editor {

class EditorWindow;

// The team's commands in the editor's "Bibliothèque" menu: "Vérifier la bibliothèque…" (the check's
// report, a row opens its entry), "Historique du gabarit…", "Synchroniser…" (greyed out with the reason when
// there is no history or no remote), "Modifications hors historique…", "Créer l'historique" for a library
// outside git and "Partager…" (a team's library cloned, or its remote added). A command that needs a git that
// is missing says so each time it is chosen. None of them waits for git on the window's thread.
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
    // "Historique : gabarits supprimés…": deleted templates to bring back, each as an undoable plan.
    void showDeleted();
    // "Modifications hors historique…": saved changes git could not record, to record now.
    void showLeftOut();
    void createHistory();
    // "Partager…": the team's library cloned as this one, or its remote added to this one's history.
    void share();

private:
    // Whether git can be started; when not, says so (each time).
    bool gitIsThere();

    EditorWindow& window_;
    platform::GitLibrary* git_;
    bool askingRemote_ = false;
};

} // namespace editor
