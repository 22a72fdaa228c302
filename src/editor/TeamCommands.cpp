/*
 * Adds the team's git commands to the window's library menu, opens their dialogs and keeps each
 * command's enabled state and reason up to date. The constructor creates the actions under fixed
 * object names, connects each to its slot, and `refresh` finds them again by those names through
 * the window, each time the menu is about to open. Every dialog is parented to the window and
 * deletes itself when closed. Git work goes through `git_->later`: the first lambda does the work
 * with the library's git and the second receives its result with this object as context.
 * `askingRemote_` keeps at most one remote query waiting.
 */
#include "editor/TeamCommands.h"

#include <QAction>
#include <QDir>
#include <QMenu>

#include "editor/EditorWindow.h"
#include "editor/LibraryHistory.h"
#include "editor/LibraryLocation.h"
#include "editor/TeamDialogs.h"
#include "library/ObjectNames.h"
#include "platform/GitLibrary.h"
#include "platform/MessageBox.h"
#include "platform/TemplateLocks.h"
#include "store/Library.h"
#include "store/LibraryCheck.h"
#include "store/LibraryShare.h"

namespace editor {

namespace {
// The action is parented to the window, which owns it from then on; its object name is what
// `refresh` and `window_.action` look it up by.
QAction* command(EditorWindow& window, QMenu* menu, const QString& name, const QString& text) {
    auto* action = new QAction(text, &window);
    action->setObjectName(name);
    menu->addAction(action);
    return action;
}

// An empty reason enables the command; any other text disables it and becomes both its tooltip
// (passed through `plainTip`) and its status tip.
void setReason(QAction* action, const QString& reason) {
    action->setEnabled(reason.isEmpty());
    action->setToolTip(platform::plainTip(reason)); // git's own words among them
    action->setStatusTip(reason);
}
} // namespace

// `git_` points into the window's history, so every command and dialog here shares the window's
// one git library.
TeamCommands::TeamCommands(EditorWindow& window)
    : QObject(&window)
    , window_(window)
    , git_(&window.history()->git()) {
    // Without that menu no action is created and nothing is connected: the object stays, doing
    // nothing.
    QMenu* menu = window.menu(QStringLiteral("BibliothequeMenu"));
    if (!menu)
        return;
    menu->addSeparator();
    connect(command(window, menu, QStringLiteral("MnVerifier"), QStringLiteral("Vérifier la bibliothèque…")),
            &QAction::triggered, this, &TeamCommands::showCheckReport);
    connect(command(window, menu, QStringLiteral("MnHistorique"), QStringLiteral("Historique du gabarit…")),
            &QAction::triggered, this, &TeamCommands::showHistory);
    connect(command(window, menu, QStringLiteral("MnGabaritsSupprimes"),
                    QStringLiteral("Historique : gabarits supprimés…")),
            &QAction::triggered, this, &TeamCommands::showDeleted);
    connect(command(window, menu, QStringLiteral("MnSynchroniser"), QStringLiteral("Synchroniser…")),
            &QAction::triggered, this, &TeamCommands::showSync);
    connect(command(window, menu, QStringLiteral("MnHorsHistorique"),
                    QStringLiteral("Modifications hors historique…")),
            &QAction::triggered, this, &TeamCommands::showLeftOut);
    connect(command(window, menu, QStringLiteral("MnCreerHistorique"), QStringLiteral("Créer l'historique")),
            &QAction::triggered, this, &TeamCommands::createHistory);
    connect(command(window, menu, QStringLiteral("MnPartager"), QStringLiteral("Partager…")),
            &QAction::triggered, this, &TeamCommands::share);
    // Judged again at every opening of the menu, since the library, its history or the open
    // template may have changed, and once now so the first opening starts from right states.
    connect(menu, &QMenu::aboutToShow, this, &TeamCommands::refresh);
    refresh();
}

TeamCommands::~TeamCommands() = default;

void TeamCommands::refresh() {
    // The history is refreshed first, so `tracked` describes the library as it is now.
    window_.history()->refresh();
    const bool tracked = window_.history()->tracked();
    // What is known without git now; whether a remote is set when git answers (the menu never waits).
    QAction* sync = window_.action(QStringLiteral("MnSynchroniser"));
    // Untracked: the reason is known at once. No git program: left enabled so that choosing it
    // says git is missing. Otherwise the remote is asked for and the item keeps its previous state
    // until the answer comes.
    if (!tracked) {
        setReason(sync, platform::gitFailureMessage(platform::GitFailure::NotAWorkTree));
    } else if (!git_->hasProgram()) {
        setReason(sync, {}); // chosen, it says that git is missing: a greyed item said it once, in a tip
    } else if (!askingRemote_) {
        askingRemote_ = true;
        git_->later<QString>(
            this, [](platform::GitLibrary& git) { return git.syncUnavailableReason(); },
            [this](const QString& reason) {
                askingRemote_ = false;
                setReason(window_.action(QStringLiteral("MnSynchroniser")), reason);
            });
    }
    // The template history needs both a history and an open template; the missing history is the
    // reason given first.
    setReason(window_.action(QStringLiteral("MnHistorique")),
              tracked ? (window_.hasTemplate() ? QString() : QStringLiteral("Aucun gabarit n'est ouvert."))
                      : platform::gitFailureMessage(platform::GitFailure::NotAWorkTree));
    setReason(window_.action(QStringLiteral("MnGabaritsSupprimes")),
              tracked ? QString() : platform::gitFailureMessage(platform::GitFailure::NotAWorkTree));
    setReason(window_.action(QStringLiteral("MnHorsHistorique")),
              tracked ? QString() : platform::gitFailureMessage(platform::GitFailure::NotAWorkTree));
    // The reverse of the others: offered only for a library that has no history yet.
    setReason(window_.action(QStringLiteral("MnCreerHistorique")),
              tracked ? QStringLiteral("La bibliothèque a déjà un historique.") : QString());
}

void TeamCommands::showCheckReport() {
    // The report is filled once, from the check of the library at the window's path; it does not
    // update itself afterwards.
    auto* report = new CheckReport(&window_);
    report->setAttribute(Qt::WA_DeleteOnClose);
    report->setLines(store::libraryProblems(store::Library(window_.library())));
    // A row's text is parsed as a place; text that is no place gives nothing, and nothing is
    // opened.
    connect(report, &CheckReport::openEntry, &window_, [this](const QString& path) {
        if (const std::optional<Place> place = parsePlace(path))
            window_.openPlace(*place);
    });
    report->show();
}

bool TeamCommands::gitIsThere() {
    // Said each time a command needs it, not once: the user may have installed git since.
    if (git_->hasProgram())
        return true;
    platform::showMessage(&window_, platform::gitFailureMessage(platform::GitFailure::NotInstalled));
    return false;
}

void TeamCommands::showHistory() {
    if (!window_.hasTemplate() || !gitIsThere())
        return;
    // The path is relative to the library, as category/language/fileName; it serves both as the
    // git path and as the dialog's title.
    const LibraryTree::Place place = window_.openPlace();
    const QString path = place.category + u'/' + place.language + u'/' + place.fileName;
    auto* dialog = new HistoryDialog(*git_, path, path, &window_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A restored version changed the file on disk: the window reads it again.
    connect(dialog, &HistoryDialog::restored, &window_, &EditorWindow::lookAgain);
    dialog->show();
}

void TeamCommands::showSync() {
    // The window saves first; when the save does not succeed, no dialog opens, so the sync only
    // works on saved files.
    if (!gitIsThere() || !window_.save())
        return;
    auto* dialog = new SyncDialog(*git_, &window_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &SyncDialog::synchronized, &window_, &EditorWindow::lookAgain);
    dialog->show();
    // Started after `show`, so the progress page is on screen while the first step runs.
    dialog->start();
}

void TeamCommands::showDeleted() {
    if (!gitIsThere())
        return;
    auto* dialog = new DeletedDialog(*git_, &window_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &DeletedDialog::bringBackAsked, this,
            [this, dialog](const QString& path, const QByteArray& bytes) {
                // The first section is the category, the second the language, and everything after
                // the second slash the file name: "a/fr/x.txt" gives "a", "fr", "x.txt".
                const LibraryTree::Place was{path.section(u'/', 0, 0), path.section(u'/', 1, 1),
                                             path.section(u'/', 2)};
                // Only a successful bring-back is announced and reloads the list, which then no
                // longer holds that template; otherwise the dialog is left as it was.
                if (window_.bringBack(was, bytes)) {
                    dialog->setMessage(QStringLiteral("« %1 » est de retour ; Édition › Annuler le retire.")
                                           .arg(library::objectTitle(was.fileName)));
                    dialog->reload();
                }
            });
    dialog->show();
}

void TeamCommands::showLeftOut() {
    if (!gitIsThere())
        return;
    auto* dialog = new LeftOutDialog(*git_, &window_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

// Saved and refreshed first, so that `tracked`, which chooses between cloning and adding a remote,
// is current when the dialog is built.
void TeamCommands::share() {
    if (!gitIsThere() || !window_.save())
        return;
    window_.history()->refresh();
    // Given to the dialog, which calls it on the window's side with the clone's folder once a
    // clone is made; it returns the outcome of putting that clone in place of the library.
    const auto place = [this](const QString& clone) {
        // The open template's lock would go aside with the former library: let go of it first, and take it
        // again if the library stays.
        window_.locks()->releaseAll();
        store::ShareOutcome placed = store::putCloneInPlace(clone, window_.library());
        // On failure the former library stays, so the open template's lock is taken again; on
        // success the library has changed and `lookAgain` deals with the open template.
        if (!placed.ok() && window_.hasTemplate()) {
            const LibraryTree::Place open = window_.openPlace();
            window_.locks()->acquire(
                QDir(window_.library())
                    .filePath(open.category + u'/' + open.language + u'/' + open.fileName));
        }
        return placed;
    };
    auto* dialog = new ShareDialog(*git_, window_.history()->tracked(), place, &window_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // After a share the history, the locks and the tree are brought up to date with the new
    // library, then the menu's states.
    connect(dialog, &ShareDialog::shared, this, [this] {
        window_.history()->refresh();
        window_.locks()->beat();
        window_.lookAgain(); // the tree filled again; the open template read again, or closed when gone
        refresh();
    });
    dialog->show();
}

void TeamCommands::createHistory() {
    // Disabled at once, so no second init can be started while this one runs; the final `refresh`
    // sets it again from the tracked state.
    window_.action(QStringLiteral("MnCreerHistorique"))->setEnabled(false);
    git_->later<platform::GitOutcome>(
        this,
        [](platform::GitLibrary& git) {
            return git.init(QStringLiteral("Crée l'historique de la bibliothèque"));
        },
        [this](const platform::GitOutcome& outcome) {
            // A failure is shown to the user; the refreshes below run whatever the outcome.
            if (!outcome.ok())
                platform::showMessage(&window_, outcome.message());
            window_.history()->refresh();
            // The open template's lock file now lies in a work tree: gone at once, not at the next beat.
            window_.locks()->beat();
            refresh();
        });
}

} // namespace editor
