#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUndoCommand>

#include "editor/TemplateDocument.h"
#include "store/LibraryPlans.h"

namespace editor {

class LibraryHistory;

// What a library command needs from the window: the file operations it goes through, the history it
// records in, how a failure is said and how the view shows what changed.
class CommandHost {
public:
    CommandHost() = default;
    CommandHost(const CommandHost&) = delete;
    CommandHost& operator=(const CommandHost&) = delete;
    virtual ~CommandHost() = default;

    virtual store::FileOperations& files() = 0;
    virtual LibraryHistory& libraryHistory() = 0;
    virtual void failed(const QString& error) = 0;
    // A plan's steps were carried out (done, undone or redone): the open template follows the renames,
    // the tree shows `place` chosen.
    virtual void planCarriedOut(const QList<store::FileStep>& steps, const store::EntryPlace& place) = 0;
    // A template's bytes were written back by the undo or redo of its save: it is shown with them.
    virtual void templateRewritten(const store::EntryPlace& place) = 0;
};

// A change of the library on the undo stack, named for the user ("Renommer « Lecture »"). Recording in the
// library's history happens here and only here: done or redone, the change's message; undone, "Annule
// « message »" as a new commit (the history is never rewritten).
class LibraryCommand : public QUndoCommand {
public:
    LibraryCommand(const QString& text, CommandHost& host, QString message, QStringList paths);

protected:
    void record(bool undone) const;
    CommandHost& host_;

private:
    QString message_;
    QStringList paths_;
};

// A tree operation: a store plan carried out whole, undone by carrying out its inverse. Pushed, it is
// done; when that fails it is said and the command leaves the stack (`done()` is false).
class PlanCommand : public LibraryCommand {
public:
    PlanCommand(store::Plan plan, CommandHost& host);

    void redo() override;
    void undo() override;
    bool done() const { return done_; }

private:
    store::Plan plan_;
    bool done_ = false;
};

// A save already written by the window: undone by writing the former bytes back, redone by writing the
// saved ones again, each only while the file still holds what the other left. No whole text is kept, so
// that saves of a large template do not pile up copies of it: the part that differs (one run, from the
// first differing byte to the last) of the side the file does not hold now, and both sides' fingerprints.
class SaveCommand : public LibraryCommand {
public:
    SaveCommand(const store::EntryPlace& place, const QString& path, const QByteArray& before,
                const QByteArray& after, CommandHost& host);

    void redo() override;
    void undo() override;
    // The bytes this command holds.
    qsizetype heldBytes() const { return other_.size(); }

private:
    bool rewrite(const Fingerprint& from, qsizetype fromLength, const Fingerprint& to);

    store::EntryPlace place_;
    QString path_;
    qsizetype at_ = 0; // the first byte that differs
    qsizetype beforeLength_ = 0;
    qsizetype afterLength_ = 0;
    QByteArray other_; // the differing run of the side the file does not hold
    Fingerprint before_;
    Fingerprint after_;
    bool written_ = true;
};

} // namespace editor
