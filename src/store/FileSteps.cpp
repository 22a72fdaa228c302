/*
 * Carries out the library's file steps through DiskOperations, derives the step that takes each
 * one back, and runs a list of steps with rollback. carryOut runs the steps in order through one
 * FileOperations. On the first error it runs the inverse of each earlier step, last first, through
 * the same operations, and joins every error into one message. A Trash step's target is filled
 * only when the step runs, and its Restore inverse needs that target, so inverses are taken only
 * after the steps ran.
 */
#include "store/FileSteps.h"

#include <algorithm>
#include <QDir>
#include <QFileInfo>

#include "library/TemplateText.h"
#include "platform/LibraryEntries.h"
#include "platform/TextFiles.h"

namespace store {

namespace {
QString named(const QString& path) {
    return QFileInfo(path).fileName();
}
} // namespace

// Dispatches on the step's kind to the checked writes. An empty string means the step was done;
// anything else is the French reason shown to the user.
QString DiskOperations::run(FileStep& step) {
    switch (step.kind) {
    case FileStep::Kind::Rename:
        return moveEntry(step.path, step.target).error;
    case FileStep::Kind::CreateFile:
        return createTemplateFile(step.path, step.bytes).error;
    case FileStep::Kind::RemoveFile: {
        // Only the file the step made: what was written into it since stays.
        const std::optional<QByteArray> now = platform::readWholeFile(step.path, library::kTemplateSizeLimit);
        // A missing or unreadable file counts as changed, so nothing is removed unless its bytes
        // are exactly those the step created.
        if (!now || *now != step.bytes)
            return QStringLiteral("« %1 » a changé depuis : il reste.").arg(named(step.path));
        // Success is judged by whether the entry is still taken afterwards, not by anything
        // removeFile gives back.
        platform::removeFile(step.path);
        return !platform::entryTaken(step.path)
                   ? QString()
                   : QStringLiteral("« %1 » ne peut pas être retiré.").arg(named(step.path));
    }
    case FileStep::Kind::CreateFolder:
        return createFolder(step.path).error;
    case FileStep::Kind::RemoveFolder:
        return platform::removeEmptyFolder(step.path)
                   ? QString()
                   : QStringLiteral("« %1 » n'est plus vide : il reste.").arg(named(step.path));
    case FileStep::Kind::Trash:
        // The trash writes where the entry went into step.target, which the Restore inverse later
        // needs.
        return moveToTrash(step.path, &step.target).error;
    case FileStep::Kind::Restore:
        return restoreFromTrash(step.target, step.path).error;
    }
    return {};
}

FileOperations& diskOperations() {
    static DiskOperations disk;
    return disk;
}

// Each kind maps to its opposite. Rename swaps path and target, and CreateFile and RemoveFile
// carry the same bytes both ways. Trash becomes Restore from the recorded target; Restore becomes
// a plain Trash of path, whose new target is known only once it runs.
FileStep inverse(const FileStep& step) {
    switch (step.kind) {
    case FileStep::Kind::Rename:
        return {FileStep::Kind::Rename, step.target, step.path, {}};
    case FileStep::Kind::CreateFile:
        return {FileStep::Kind::RemoveFile, step.path, {}, step.bytes};
    case FileStep::Kind::RemoveFile:
        return {FileStep::Kind::CreateFile, step.path, {}, step.bytes};
    case FileStep::Kind::CreateFolder:
        return {FileStep::Kind::RemoveFolder, step.path, {}, {}};
    case FileStep::Kind::RemoveFolder:
        return {FileStep::Kind::CreateFolder, step.path, {}, {}};
    case FileStep::Kind::Trash:
        return {FileStep::Kind::Restore, step.path, step.target, {}};
    case FileStep::Kind::Restore:
        return {FileStep::Kind::Trash, step.path, {}, {}};
    }
    return step;
}

// Reversed order: for steps A, B, C the result is the inverse of C, then of B, then of A, so the
// last step done is the first undone.
QList<FileStep> inverse(const QList<FileStep>& steps) {
    QList<FileStep> back;
    back.reserve(steps.size());
    for (auto it = steps.crbegin(); it != steps.crend(); ++it)
        back.append(inverse(*it));
    return back;
}

// Steps are taken by reference so that Trash steps keep their filled targets for the caller, who
// may invert them later.
QString carryOut(QList<FileStep>& steps, FileOperations& files) {
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const QString error = files.run(steps[i]);
        if (error.isEmpty())
            continue;
        // Taken back through the same operations; a step that cannot be taken back (the folder became
        // read-only meanwhile) is said after the first error.
        QStringList errors{error};
        // Only steps 0 to i-1 are taken back; the failed step i is not. Example: with three steps
        // and step 2 failing, step 1 then step 0 are inverted.
        for (qsizetype j = i - 1; j >= 0; --j) {
            FileStep back = inverse(steps.at(j));
            const QString undone = files.run(back);
            if (!undone.isEmpty())
                errors.append(undone);
        }
        // One line per error: the failure first, then each undo that failed, in the order they
        // were tried.
        return errors.join(u'\n');
    }
    return {};
}

} // namespace store
