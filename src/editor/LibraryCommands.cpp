#include "editor/LibraryCommands.h"

#include <QFileInfo>
#include <utility>

#include "editor/LibraryHistory.h"
#include "store/LibraryWrites.h"

namespace editor {

LibraryCommand::LibraryCommand(const QString& text, CommandHost& host, QString message, QStringList paths)
    : QUndoCommand(text)
    , host_(host)
    , message_(std::move(message))
    , paths_(std::move(paths)) {}

void LibraryCommand::record(bool undone) const {
    host_.libraryHistory().record(paths_, undone ? QStringLiteral("Annule « %1 »").arg(message_) : message_);
}

PlanCommand::PlanCommand(store::Plan plan, CommandHost& host)
    : LibraryCommand(plan.text, host, plan.message, plan.paths)
    , plan_(std::move(plan)) {}

void PlanCommand::redo() {
    const QString error = store::carryOut(plan_.steps, host_.files());
    if (!error.isEmpty()) {
        setObsolete(true);
        host_.failed(error);
        host_.planCarriedOut({}, plan_.undone);
        return;
    }
    done_ = true;
    record(false);
    host_.planCarriedOut(plan_.steps, plan_.done);
}

void PlanCommand::undo() {
    QList<store::FileStep> back = store::inverse(plan_.steps);
    const QString error = store::carryOut(back, host_.files());
    if (!error.isEmpty()) {
        // What cannot be undone (changed since, a folder made read-only) stays as it is.
        setObsolete(true);
        host_.failed(error);
        host_.planCarriedOut({}, plan_.done);
        return;
    }
    // Redone later from what the undo did (a restored entry is trashed anew).
    plan_.steps = store::inverse(back);
    record(true);
    host_.planCarriedOut(back, plan_.undone);
}

SaveCommand::SaveCommand(const store::EntryPlace& place, const QString& path, QByteArray before,
                         QByteArray after, CommandHost& host)
    : LibraryCommand(QStringLiteral("Enregistrer « %1 »")
                         .arg(store::LibraryPlans::nameInHistory(place).section(u'/', -1)),
                     host, QStringLiteral("Modifie %1").arg(store::LibraryPlans::nameInHistory(place)),
                     {path})
    , place_(place)
    , path_(path)
    , before_(std::move(before))
    , after_(std::move(after)) {}

bool SaveCommand::rewrite(const QByteArray& from, const QByteArray& to) {
    const store::WriteResult result = store::saveTemplateFile(path_, to, from);
    if (result.ok())
        return true;
    setObsolete(true);
    host_.failed(
        result.changedOnDisk
            ? QStringLiteral("« %1 » a changé depuis : rien n'est réécrit.").arg(QFileInfo(path_).fileName())
            : result.error);
    return false;
}

void SaveCommand::redo() {
    // Pushed just after the window wrote it: recorded, not written twice.
    if (written_) {
        written_ = false;
        record(false);
        return;
    }
    if (!rewrite(before_, after_))
        return;
    record(false);
    host_.templateRewritten(place_);
}

void SaveCommand::undo() {
    if (!rewrite(after_, before_))
        return;
    record(true);
    host_.templateRewritten(place_);
}

} // namespace editor
