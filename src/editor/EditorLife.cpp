/*
 * Keeps the open template's unsaved text in a side file and removes that file once nothing unsaved
 * is left. Every edit restarts a one-shot timer. The timeout, the editor's save point and
 * offerKeptEdits all call follow(), which either writes the text (keepNow) or removes the file
 * (forget). kept_ remembers where the last write went, without its text. end() runs on termination
 * signals and sets ending_; from then on, follow and offerKeptEdits do nothing, so the kept file
 * outlives the process.
 */
#include "editor/EditorLife.h"

#include <QCoreApplication>
#include <QLocale>

#include "editor/EditorWindow.h"
#include "editor/SingleInstance.h"
#include "editor/TemplateEditor.h"
#include "platform/MessageBox.h"
#include "platform/Question.h"
#include "platform/TemplateLocks.h"
#include "platform/TerminationSignals.h"

namespace editor {

EditorLife::EditorLife(EditorWindow& window, SingleInstance& instance)
    : window_(window)
    , instance_(instance) {
    soon_.setSingleShot(true);
    soon_.setInterval(kKeepAfterMs);
    connect(&soon_, &QTimer::timeout, this, &EditorLife::follow);
    TemplateEditor* editor = window_.editor();
    // Restarting on each edit postpones the write until kKeepAfterMs after the last keystroke.
    connect(editor, &TemplateEditor::edited, &soon_, qOverload<>(&QTimer::start));
    // Saved, undone back to the file's text, or another template opened: nothing unsaved is left.
    connect(editor, &TemplateEditor::SCN_SAVEPOINTREACHED, this, &EditorLife::follow);
    // The user quit and answered the question: the edits were saved or discarded.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        // exit(0) in end() also emits aboutToQuit. The ending_ check keeps that path from deleting
        // the edits end() has just kept.
        if (!ending_)
            forget();
    });
    // The destructor hands an empty callback back, so a signal that arrives after this object is
    // gone calls nothing here.
    platform::callOnTermination([this] { end(); });
}

EditorLife::~EditorLife() {
    platform::callOnTermination({});
}

void EditorLife::follow() {
    if (ending_)
        return;
    if (window_.hasTemplate() && window_.editor()->isModified())
        keepNow();
    else
        forget();
}

void EditorLife::keepNow() {
    soon_.stop();
    const LibraryTree::Place place = window_.openPlace();
    KeptEdits edits;
    edits.library = window_.library();
    edits.category = place.category;
    edits.language = place.language;
    edits.fileName = place.fileName;
    // If the kept file belongs to another template (the window opened a different one), it is
    // removed before the new one is written. kept_ then names a single file.
    if (kept_ && keptEditsPath(kept_->library, kept_->category, kept_->language, kept_->fileName) !=
                     keptEditsPath(edits.library, edits.category, edits.language, edits.fileName))
        forget();
    const platform::TemplateLocks::Identity self = platform::TemplateLocks::thisProcess();
    edits.host = self.host;
    edits.pid = self.pid;
    edits.when = QDateTime::currentDateTimeUtc();
    edits.text = window_.editor()->content();
    // Only after a successful write does kept_ point at the new file. After a failure, kept_ still
    // names the earlier file, if there was one.
    if (writeKeptEdits(edits)) {
        edits.text.clear();
        kept_ = edits;
    }
}

void EditorLife::forget() {
    soon_.stop();
    if (kept_)
        removeKeptEdits(*kept_);
    kept_.reset();
}

void EditorLife::end() {
    if (ending_)
        return;
    // The edits are written before ending_ is set. From then on, no later follow() can remove
    // them.
    if (window_.hasTemplate() && window_.editor()->isModified())
        keepNow();
    ending_ = true;
    soon_.stop();
    instance_.stop();
    // The template locks are freed so that other editors can take them without waiting for this
    // process to be found dead.
    window_.locks()->releaseAll();
    // Every event loop ends, a dialog's as well; the dialog answers as its Escape key would.
    QCoreApplication::exit(0);
}

void EditorLife::offerKeptEdits() {
    const QList<KeptEdits> orphaned = orphanedKeptEdits(window_.library());
    // Only the first entry of the list is offered; the others wait for a later start.
    if (orphaned.isEmpty() || ending_)
        return;
    const KeptEdits& edits = orphaned.first();
    const int answer = platform::askChoice(
        &window_,
        QStringLiteral("Des modifications de « %1 » n'ont pas été enregistrées quand l'éditeur s'est "
                       "arrêté (%2). Les reprendre ?")
            .arg(edits.templateName(), QLocale().toString(edits.when.toLocalTime(), QLocale::ShortFormat)),
        {QStringLiteral("Reprendre"), QStringLiteral("Abandonner")}, -1);
    // askChoice runs its own event loop. A signal that arrives meanwhile ends the editor through
    // end(), and nothing more is done here.
    if (ending_)
        return;
    if (answer == 1) {
        removeKeptEdits(edits);
        return;
    }
    // Any answer other than 0 or 1, such as a closed dialog, leaves the kept file in place.
    if (answer != 0)
        return;
    const LibraryTree::Place place{edits.category, edits.language, edits.fileName};
    TemplateEditor* editor = window_.editor();
    // The edits stay kept in each of these cases: the place cannot be opened, the window ends up
    // on another place (for example after the save question was refused), or the text is
    // read-only, as under another editor's lock.
    if (!window_.openPlace(Place{edits.category, edits.language, edits.fileName}) ||
        !(window_.openPlace() == place) || !editor->isEditable()) {
        platform::showMessage(&window_, QStringLiteral("« %1 » ne peut pas être ouvert pour y reprendre les "
                                                       "modifications : elles restent gardées pour le "
                                                       "prochain démarrage.")
                                            .arg(edits.templateName()));
        return;
    }
    // An edit of the template as it is on disk: unsaved, and undone by Ctrl+Z.
    editor->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, 0UL,
                          editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    editor->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, uintptr_t(edits.text.size()),
                          edits.text.constData());
    // follow() sees the text modified and writes it at once as this editor's kept edits, with this
    // process's host and pid.
    follow();
}

} // namespace editor
