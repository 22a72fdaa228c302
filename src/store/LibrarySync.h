#pragma once

#include <functional>
#include <optional>
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "platform/GitLibrary.h"

// A team's library brought in step with its remote by final states, never commit by commit: what each
// side made of every object since their common base is compared once, an object followed across renames
// by git's rename detection. The editor's "Synchroniser" and `quipstack sync` both run this; the editor
// asks the questions, the command keeps both versions. Nothing in the library changes until the result is
// on the remote: a failed or cancelled sync leaves the library as it was.
namespace store {

enum class SyncChoice {
    KeepBoth,   // the team's text under the name, mine as a new object beside it
    KeepMine,   // my text (or my deletion)
    KeepTheirs, // the team's text (or its deletion)
    Edited,     // a text written from both: `edited` holds its bytes
};

struct SyncAnswer {
    SyncChoice choice = SyncChoice::KeepBoth;
    QByteArray edited;
};

// One object both sides changed differently since their common base; a side that deleted it has no text.
struct SyncQuestion {
    QString id;       // what the answers are keyed by: the object's path in the base
    QString basePath; // empty when both sides added an object at one path
    std::optional<QByteArray> base;
    QString minePath;
    std::optional<QByteArray> mine; // my latest committed text
    QString theirsPath;
    std::optional<QByteArray> theirs;
    QString theirAuthor; // who last changed it on the team's side, and when
    QDateTime theirDate;
    QString place; // where the object ends, whichever text is kept (both moved: the team's place)
};

using SyncAnswers = QMap<QString, SyncAnswer>;

struct SyncReport;

struct SyncOptions {
    bool keepBothUnanswered = false; // an unanswered question is answered "KeepBoth" (the command line)
    bool recordLeftOut = true;       // saved changes not yet in the history are recorded first
    // The editor shows what goes and sends only once the user agreed: a sync that would send something
    // stops before the push (failure NotYetSent, `sending` filled, nothing changed here or there) unless
    // `agreedSending` is the `sendingKey` of what the user saw.
    bool askBeforeSending = false;
    QString agreedSending;
    // Told what goes just before it is sent (`recorded` and `sending` of the report so far; the command
    // line prints them), on the sync's own thread.
    std::function<void(const SyncReport& soFar)> beforeSending;
};

struct SyncReport : platform::GitOutcome {
    QList<SyncQuestion> questions; // failure Conflict: the questions left, nothing changed
    QStringList recorded;          // saved changes recorded first (paths inside the library)
    // What goes, before it goes: the branch's commits by author with the objects they touch
    // ("Bruno, 2 enregistrement(s) : Cobol/Batch/F010-Paragraphe, …"), then the ones the sync makes.
    QStringList sending;
    QString sendingKey;  // what `sending` was computed from: both sides' commits and the answers
    QStringList lines;   // one per object: "reçu : P", "envoyé : P", "gardé en double : P et Q"
    QStringList outside; // OutsideLibrary: the files outside the library the branch changes
};

SyncReport syncLibrary(platform::GitLibrary& git, const SyncAnswers& answers = {},
                       const SyncOptions& options = {});

// The name of "mine" kept beside the team's object: "F010-Paragraphe.txt" → "F011-Paragraphe (version de
// Bruno).txt", with a sort key free among `taken` (names in that folder).
QString keptBesideName(const QString& name, const QString& userName, const QStringList& taken);

} // namespace store
