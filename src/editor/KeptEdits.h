#pragma once

#include <optional>
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace editor {

// Unsaved edits of one template, kept in a file of the user's state folder while they are typed (as Kate's
// swap files and Vim's are), so that they outlive the editor's process: a kill, a lost display, a crash.
struct KeptEdits {
    QString library;
    QString category;
    QString language;
    QString fileName;
    QByteArray text; // UTF-8 with the line breaks as they stand in the editor
    QString host;    // the process that kept them
    qint64 pid = 0;
    QDateTime when;

    // "Cobol › Batch › Lecture": the template as the window's title names it.
    QString templateName() const;
};

// The file's bytes and back; nothing when they are no kept edits of this program (or damaged).
QByteArray encodeKeptEdits(const KeptEdits& edits);
std::optional<KeptEdits> decodeKeptEdits(const QByteArray& bytes);

// Where a template's kept edits live; empty when the user has no private state folder (nothing is kept).
QString keptEditsPath(const QString& library, const QString& category, const QString& language,
                      const QString& fileName);
// Replaces the template's kept edits in one step; false when they could not be written.
bool writeKeptEdits(const KeptEdits& edits);
void removeKeptEdits(const KeptEdits& edits);
// The kept edits of `library` that no running editor of this host holds, newest first.
QList<KeptEdits> orphanedKeptEdits(const QString& library);

} // namespace editor
