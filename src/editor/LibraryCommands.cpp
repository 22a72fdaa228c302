#include "editor/LibraryCommands.h"

#include <algorithm>
#include <cstring>
#include <QFileInfo>
#include <utility>

#include "editor/LibraryHistory.h"
#include "library/TemplateText.h"
#include "platform/TextFiles.h"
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

namespace {
// Compared a block at a time (memcmp), then byte by byte inside the block that differs.
constexpr qsizetype kBlock = 4096;

// How many of the first `length` bytes of `a` and `b` are the same.
qsizetype commonStart(const char* a, const char* b, qsizetype length) {
    qsizetype same = 0;
    while (length - same >= kBlock && std::memcmp(a + same, b + same, kBlock) == 0)
        same += kBlock;
    while (same < length && a[same] == b[same])
        ++same;
    return same;
}

// How many of the `length` bytes before `aEnd` and `bEnd` are the same, counted from the end.
qsizetype commonEnd(const char* aEnd, const char* bEnd, qsizetype length) {
    qsizetype same = 0;
    while (length - same >= kBlock && std::memcmp(aEnd - same - kBlock, bEnd - same - kBlock, kBlock) == 0)
        same += kBlock;
    while (same < length && aEnd[-same - 1] == bEnd[-same - 1])
        ++same;
    return same;
}
} // namespace

SaveCommand::SaveCommand(const store::EntryPlace& place, const QString& path, const QByteArray& before,
                         const QByteArray& after, CommandHost& host)
    : LibraryCommand(QStringLiteral("Enregistrer « %1 »")
                         .arg(store::LibraryPlans::nameInHistory(place).section(u'/', -1)),
                     host, QStringLiteral("Modifie %1").arg(store::LibraryPlans::nameInHistory(place)),
                     {path})
    , place_(place)
    , path_(path)
    , before_(fingerprintOf(before))
    , after_(fingerprintOf(after)) {
    // One differing run between the common start and the common end.
    const qsizetype shorter = std::min(before.size(), after.size());
    const qsizetype start = commonStart(before.constData(), after.constData(), shorter);
    const qsizetype end =
        commonEnd(before.constData() + before.size(), after.constData() + after.size(), shorter - start);
    at_ = start;
    beforeLength_ = before.size() - start - end;
    afterLength_ = after.size() - start - end;
    other_ = before.mid(start, beforeLength_);
}

bool SaveCommand::rewrite(const Fingerprint& from, qsizetype fromLength, const Fingerprint& to) {
    const std::optional<QByteArray> now = platform::readWholeFile(path_, library::kTemplateSizeLimit);
    // The other side is rebuilt only from the side this command left, and only when it comes out whole.
    QByteArray bytes;
    bool holdsFrom = now && fingerprintOf(now) == from;
    if (holdsFrom) {
        bytes = now->left(at_) + other_ + now->mid(at_ + fromLength);
        holdsFrom = fingerprintOf(bytes) == to;
    }
    store::WriteResult result;
    if (!holdsFrom)
        result.changedOnDisk = true;
    else
        result = store::saveTemplateFile(path_, bytes, now);
    if (!result.ok()) {
        setObsolete(true);
        host_.failed(result.changedOnDisk ? QStringLiteral("« %1 » a changé depuis : rien n'est réécrit.")
                                                .arg(QFileInfo(path_).fileName())
                                          : result.error);
        return false;
    }
    // The file holds the other side now: this command keeps the run it replaced.
    other_ = now->mid(at_, fromLength);
    return true;
}

void SaveCommand::redo() {
    // Pushed just after the window wrote it: recorded, not written twice.
    if (written_) {
        written_ = false;
        record(false);
        return;
    }
    if (!rewrite(before_, beforeLength_, after_))
        return;
    record(false);
    host_.templateRewritten(place_);
}

void SaveCommand::undo() {
    if (!rewrite(after_, afterLength_, before_))
        return;
    record(true);
    host_.templateRewritten(place_);
}

} // namespace editor
