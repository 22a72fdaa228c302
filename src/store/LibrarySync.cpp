/*
 * Synchronises the library's git history with the team's upstream branch without git merge.
 * syncLibrary records pending saves, fetches, diffs the merge base against each side and decides
 * every changed object's fate, returning questions when both sides changed one in ways it cannot
 * reconcile. It then builds a merge commit on the team's tree in a private index, plus a commit
 * renaming my objects that would clash by sort key or title, and pushes the result. Only after the
 * push does applyLocalUpdate bring the files forward through checked writes that are undone on
 * failure. Answers come back on the next call, keyed by each question's id.
 */
#include "store/LibrarySync.h"

#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPair>
#include <QSet>

#include "library/LibraryFolders.h"
#include "library/ObjectNames.h"
#include "platform/IgnoreRules.h"
#include "platform/TextFiles.h"
#include "store/LeftOutChanges.h"
#include "store/LibraryWrites.h"

namespace store {

namespace {

using platform::GitFailure;
using platform::GitLibrary;

// One side's state of an object: where it is and which blob it holds; no path: deleted.
struct ObjectState {
    // Relative to the library folder, as the diffs run with --relative give them; the prefix is
    // added back only when an index entry is written.
    QString path; // inside the library
    QString blob;
    // Git's mode for an ordinary, non-executable file, used when a state is built without a mode
    // of its own.
    QString mode = QStringLiteral("100644");
    bool present() const { return !path.isEmpty(); }
    // The mode is left out of equality, so a mode-only change compares equal and counts as no
    // difference between the sides.
    bool operator==(const ObjectState& other) const { return path == other.path && blob == other.blob; }
    bool operator!=(const ObjectState& other) const { return !(*this == other); }
};

// One entry of `git diff --raw`: a change from the base to one side.
struct Change {
    ObjectState from; // empty for an added object
    ObjectState to;   // empty for a deleted one
};

// Compared with the blob fields of `diff --raw`: a side whose blob matches it has no file; written
// with mode 0 in index-info it removes the path.
constexpr QLatin1String kNoBlob("0000000000000000000000000000000000000000");

// `git diff --raw -z` between two commits, keyed by the object's base path ("+path" for an added one).
QMap<QString, Change> changesBetween(GitLibrary& git, const QString& from, const QString& to, bool* ok) {
    // -M finds renames, so a moved template is one change keyed by its old path, and --relative
    // limits the diff to the folder git runs in and strips that folder from the paths.
    const GitLibrary::Run r =
        git.run({QStringLiteral("diff"), QStringLiteral("--raw"), QStringLiteral("-z"), QStringLiteral("-M"),
                 QStringLiteral("--no-abbrev"), QStringLiteral("--relative"), from, to});
    *ok = r.ok();
    QMap<QString, Change> changes;
    const QList<QByteArray> fields = r.out.split('\0');
    // With -z each record is a header field followed by one or two path fields; i is advanced past
    // the paths it reads inside the loop, and i + 1 < size ensures the first path exists.
    for (qsizetype i = 0; i + 1 < fields.size(); ++i) {
        const QByteArray& head = fields.at(i);
        if (!head.startsWith(':'))
            continue;
        // ":<mode> <mode> <blob> <blob> <status>" then one path, or two for a rename or copy
        const QList<QByteArray> meta = head.mid(1).split(' ');
        if (meta.size() < 5)
            continue;
        // A rename or copy status carries a similarity score, as in R087, so only the first
        // character is kept; an empty status is read as a modification.
        const char status = meta.at(4).isEmpty() ? 'M' : meta.at(4).at(0);
        const QString first = QString::fromUtf8(fields.at(++i));
        QString second = first;
        if ((status == 'R' || status == 'C') && i + 1 < fields.size())
            second = QString::fromUtf8(fields.at(++i));
        Change change;
        // The header lists the old mode, the new mode, the old blob and then the new blob, so
        // `from` takes fields 2 and 0 while `to` takes fields 3 and 1.
        if (status != 'A')
            change.from = {first, QString::fromLatin1(meta.at(2)), QString::fromLatin1(meta.at(0))};
        if (status != 'D')
            change.to = {second, QString::fromLatin1(meta.at(3)), QString::fromLatin1(meta.at(1))};
        if (status == 'C') // a copy is a new object; its source is unchanged
            change.from = {};
        // A deletion, modification or rename is keyed by its base path, so both sides' changes to
        // one object meet on one key; additions get "+" so that two sides adding the same path
        // also meet, apart from base-path keys.
        changes.insert(change.from.present() ? change.from.path : u'+' + change.to.path, change);
    }
    return changes;
}

// The library's file names in a commit's tree, added to NAMES; the run tells whether git could list them.
GitLibrary::Run namesInTree(GitLibrary& git, const QString& commit, QSet<QString>& names) {
    // -r lists the files of every subfolder, and "." limits the listing to the folder git runs in,
    // so the names are library-relative like the diff paths.
    GitLibrary::Run listing =
        git.run({QStringLiteral("ls-tree"), QStringLiteral("-r"), QStringLiteral("-z"),
                 QStringLiteral("--name-only"), commit, QStringLiteral("--"), QStringLiteral(".")});
    if (listing.ok())
        for (const QByteArray& name : listing.out.split('\0'))
            if (!name.isEmpty())
                names.insert(QString::fromUtf8(name));
    return listing;
}

// With --verify -q a missing ref prints nothing and fails; callers get an empty string and test it
// with isEmpty.
QString revision(GitLibrary& git, const QString& name) {
    const GitLibrary::Run r =
        git.run({QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("-q"), name});
    return r.ok() ? QString::fromUtf8(r.out.trimmed()) : QString();
}

// Many blobs in one process (`cat-file --batch`): a fast-forward of thousands of templates is one run.
QMap<QString, QByteArray> blobs(GitLibrary& git, const QStringList& ids, bool* ok) {
    QMap<QString, QByteArray> found;
    *ok = true;
    if (ids.isEmpty())
        return found;
    platform::GitCall call;
    // The ids go on standard input, one per line, and git answers them in the same order.
    call.input = ids.join(u'\n').toLatin1() + '\n';
    // Output is allowed up to 1 << 31 bytes, 2 GiB, so the contents of thousands of templates fit
    // in one run.
    call.outputBound = qint64(1) << 31;
    const GitLibrary::Run r =
        git.run({QStringLiteral("cat-file"), QStringLiteral("--batch")}, false, {}, call);
    *ok = r.ok();
    qsizetype at = 0;
    // Each answer is "<id> <type> <size>", a newline, size bytes and a newline: with the header's
    // newline at offset 40 and size 12, the content is bytes 41 to 52 and the next header starts
    // at 54.
    while (*ok && at < r.out.size()) {
        const qsizetype end = r.out.indexOf('\n', at);
        if (end < 0)
            break;
        const QList<QByteArray> head = r.out.mid(at, end - at).split(' ');
        // A missing id is answered with two words only, so a header without three fields stops the
        // read and marks the whole batch failed.
        if (head.size() != 3) { // "<id> missing"
            *ok = false;
            break;
        }
        const qsizetype size = head.at(2).toLongLong();
        found.insert(QString::fromLatin1(head.at(0)), r.out.mid(end + 1, size));
        at = end + 1 + size + 1;
    }
    return found;
}

// Reads one side's text for a conflict question; an absent side gives nullopt, so the question can
// tell a deletion from an empty template.
std::optional<QByteArray> blobOf(GitLibrary& git, const ObjectState& state) {
    if (!state.present())
        return std::nullopt;
    bool ok = false;
    const QMap<QString, QByteArray> found = blobs(git, {state.blob}, &ok);
    return found.value(state.blob);
}

QString withoutExtension(const QString& path) {
    const qsizetype dot = path.lastIndexOf(u'.');
    // The extension is cut only when the dot lies past the character after the last slash:
    // "Cobol/.hidden" and "a.b/c" stay whole, while "Cobol/Batch/Lecture.txt" gives
    // "Cobol/Batch/Lecture".
    return dot > path.lastIndexOf(u'/') + 1 ? path.left(dot) : path; // ".gitattributes" stays whole
}

// One object's fate, and the lines said about it.
struct Decision {
    ObjectState base;
    ObjectState mine;
    ObjectState theirs;
    QList<ObjectState> finals; // what the library ends with (two when both are kept)
    QString line;              // for the report
    // Set only when the sides cannot be reconciled; `answer` is then filled from the caller's
    // answers or a default-built one.
    std::optional<SyncQuestion> question;
    std::optional<SyncAnswer> answer;
};

// What bringing this clone from `from` to `to` changes on disk, checked before anything is sent.
struct LocalUpdate {
    // top is the work tree's root and prefix the library's folder within it, as git's
    // --show-toplevel and --show-prefix print them.
    QString top;
    QString prefix;
    QString from;
    QString to;
    QList<QPair<QString, QString>> library; // path inside the work tree, old blob → new blob (empty: none)
    // Files outside the library, each with its new blob only; an empty blob means the file is
    // deleted.
    QList<QPair<QString, QString>> outside;
    QList<QString> oldBlobs;
};

// Fills the plan without touching the disk, and refuses the update when any file outside the
// library that the team changed shows local changes or is untracked.
platform::GitOutcome planLocalUpdate(GitLibrary& git, const QString& top, const QString& prefix,
                                     const QString& from, const QString& to, LocalUpdate* plan) {
    plan->top = top;
    plan->prefix = prefix;
    plan->from = from;
    plan->to = to;
    // Without --relative the paths start at the work tree's root, so the prefix tells library
    // files from the rest; --no-renames turns a rename into a deletion plus an addition, which
    // applyLocalUpdate handles in two passes.
    const GitLibrary::Run diff =
        git.run({QStringLiteral("diff"), QStringLiteral("--raw"), QStringLiteral("-z"),
                 QStringLiteral("--no-renames"), QStringLiteral("--no-abbrev"), from, to});
    if (!diff.ok())
        return git.outcomeOf(diff);
    const QList<QByteArray> fields = diff.out.split('\0');
    QStringList outsidePaths;
    // Without renames each record is exactly one header and one path, so the loop steps by two.
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
        const QList<QByteArray> meta = fields.at(i).mid(1).split(' ');
        if (meta.size() < 5)
            continue;
        const QString path = QString::fromUtf8(fields.at(i + 1));
        const QString oldBlob = meta.at(2) == kNoBlob.latin1() ? QString() : QString::fromLatin1(meta.at(2));
        const QString newBlob = meta.at(3) == kNoBlob.latin1() ? QString() : QString::fromLatin1(meta.at(3));
        if (path.startsWith(prefix)) {
            // Both blobs are packed as "old new"; an absent side leaves a leading or trailing
            // space, which applyLocalUpdate splits back into an empty old or new blob.
            plan->library.append({path, oldBlob + u' ' + newBlob});
        } else {
            plan->outside.append({path, newBlob});
            outsidePaths << path;
        }
    }
    // The team's changes outside the library land on files the user may be changing: never over them.
    if (!outsidePaths.isEmpty()) {
        platform::GitCall atTop;
        atTop.folder = top;
        // `status --porcelain` on just those paths prints nothing when they are clean; any output,
        // modified or untracked, refuses the update.
        const GitLibrary::Run status =
            git.run(QStringList{QStringLiteral("status"), QStringLiteral("--porcelain"), QStringLiteral("-z"),
                                QStringLiteral("--")} +
                        outsidePaths,
                    false, {}, atTop);
        if (!status.ok())
            return git.outcomeOf(status);
        if (!status.out.isEmpty()) {
            platform::GitOutcome refused;
            refused.failure = GitFailure::UncommittedChanges;
            // With -z the entries are separated by NUL bytes; they are turned into lines for the
            // message.
            refused.detail = QString::fromUtf8(status.out).replace(u'\0', u'\n');
            return refused;
        }
    }
    return {};
}

// Climbs from folder towards stop, removing each empty level; stop itself survives because the
// loop needs folder to be longer than it, and a failed rmdir ends the climb.
void removeEmptyFolders(QString folder, const QString& stop) {
    while (folder.size() > stop.size() && folder.startsWith(stop) &&
           QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (!QDir().rmdir(folder))
            return;
        folder = QFileInfo(folder).path();
    }
}

// Brings the files, then the branch and the index: the library's files through the store's checked
// writes (a file the user saved meanwhile is never overwritten, and what was written is put back).
platform::GitOutcome applyLocalUpdate(GitLibrary& git, const LocalUpdate& plan) {
    // All old and new blobs are read in one batch before any file changes, so a failed read leaves
    // the disk untouched.
    platform::GitOutcome outcome;
    QStringList ids;
    for (const auto& [path, change] : plan.library)
        for (const QString& id : change.split(u' ', Qt::SkipEmptyParts))
            ids << id;
    bool ok = false;
    const QMap<QString, QByteArray> contents = blobs(git, ids, &ok);
    if (!ok) {
        outcome.failure = GitFailure::Other;
        outcome.detail = QStringLiteral("cannot read the objects to bring");
        return outcome;
    }
    // Folders emptied by a removal are pruned only up to the library's own folder, never that
    // folder or above.
    const QString libraryRoot = QDir(plan.top).filePath(plan.prefix);
    struct Done {
        QString file;
        std::optional<QByteArray> before; // nothing: the file was not there
    };
    // `done` records each file changed with its former bytes; undo walks it newest first, writing
    // the old bytes back, or removing a file that was not there and pruning the folders this
    // empties.
    QList<Done> done;
    const auto undo = [&done, &libraryRoot] {
        for (auto it = done.crbegin(); it != done.crend(); ++it) {
            if (it->before)
                platform::writeWholeFile(it->file, *it->before);
            else
                QFile::remove(it->file);
            if (!it->before)
                removeEmptyFolders(QFileInfo(it->file).path(), libraryRoot);
        }
    };
    // Deletions first: a rename's new name may be an old one's.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& [path, change] : plan.library) {
            const QStringList blobsOf = change.split(u' ');
            const QString oldBlob = blobsOf.value(0);
            const QString newBlob = blobsOf.value(1);
            const QString file = QDir(plan.top).filePath(path);
            WriteResult written;
            // Pass 0 handles deletions only: the file is removed when its bytes still equal the
            // old blob, a file already gone is just recorded, and different bytes mean the user
            // saved it meanwhile, so everything is undone.
            if (pass == 0 && newBlob.isEmpty()) {
                const std::optional<QByteArray> current = platform::readWholeFile(file);
                if (current && *current != contents.value(oldBlob)) {
                    written.changedOnDisk = true;
                } else if (current && !QFile::remove(file)) {
                    written.error = QStringLiteral("Impossible de supprimer %1").arg(file);
                } else {
                    done.append({file, current});
                    removeEmptyFolders(QFileInfo(file).path(), libraryRoot);
                }
            } else if (pass == 1 && !newBlob.isEmpty()) {
                const QString folder = QFileInfo(file).path();
                if (!QFileInfo(folder).isDir()) {
                    // Each missing level through the store, the library's own folder rule.
                    QStringList missing;
                    // Missing levels are found from the deepest up and prepended, so createFolder
                    // runs outermost first: for lib/x/y with only lib present, lib/x and then
                    // lib/x/y.
                    for (QString level = folder; !QFileInfo::exists(level); level = QFileInfo(level).path())
                        missing.prepend(level);
                    for (const QString& level : std::as_const(missing))
                        if (written.ok())
                            written = createFolder(level);
                }
                if (written.ok()) {
                    const std::optional<QByteArray> before =
                        oldBlob.isEmpty() ? std::optional<QByteArray>() : contents.value(oldBlob);
                    written = oldBlob.isEmpty() ? createTemplateFile(file, contents.value(newBlob))
                                                : saveTemplateFile(file, contents.value(newBlob), before);
                    if (written.ok())
                        done.append({file, before});
                }
            }
            // Any refused write undoes what this update has written and reports
            // UncommittedChanges, so the branch is never moved over half-written files.
            if (!written.ok()) {
                undo();
                outcome.failure = GitFailure::UncommittedChanges;
                outcome.detail = written.changedOnDisk
                                     ? QStringLiteral("%1 changed on disk during the sync").arg(file)
                                     : written.error;
                return outcome;
            }
        }
    }
    // The old value as the last argument makes update-ref move the branch HEAD points at only if
    // it still holds plan.from; a commit made meanwhile makes this fail, and the files are put
    // back.
    const GitLibrary::Run moved =
        git.run({QStringLiteral("update-ref"), QStringLiteral("-m"), QStringLiteral("quipstack: synchronise"),
                 QStringLiteral("HEAD"), plan.to, plan.from});
    if (!moved.ok()) {
        undo();
        return git.outcomeOf(moved);
    }
    // A two-tree read-tree -m -i merges into the index only and checks no file, so the staged
    // entries match the new commit without git touching the work tree.
    const GitLibrary::Run index = git.run(
        {QStringLiteral("read-tree"), QStringLiteral("-m"), QStringLiteral("-i"), plan.from, plan.to});
    if (!index.ok())
        return git.outcomeOf(index);
    QByteArray outsideFiles;
    // These files were found clean in planLocalUpdate: deleted ones are removed, and the rest are
    // written from the updated index by checkout-index -f.
    for (const auto& [path, newBlob] : plan.outside) {
        if (newBlob.isEmpty())
            QFile::remove(QDir(plan.top).filePath(path));
        else
            outsideFiles += path.toUtf8() + '\0';
    }
    if (!outsideFiles.isEmpty()) {
        platform::GitCall call;
        call.folder = plan.top;
        call.input = outsideFiles;
        const GitLibrary::Run checkout = git.run({QStringLiteral("checkout-index"), QStringLiteral("-f"),
                                                  QStringLiteral("-z"), QStringLiteral("--stdin")},
                                                 false, {}, call);
        if (!checkout.ok())
            return git.outcomeOf(checkout);
    }
    // Refreshing the index's file stat data makes the files written directly above show as
    // unchanged to git.
    git.run({QStringLiteral("update-index"), QStringLiteral("-q"), QStringLiteral("--refresh")});
    return outcome;
}

// Why an entry of a language cannot stay as it is among the others: the sort key or the title of another
// (the rules of `quipstack check` and of the editor's titles).
struct NameClash {
    // `key`: another listed name has the same first four characters, ignoring case; `title`:
    // another non-separator entry has a title that library::sameName matches.
    bool key = false;
    bool title = false;
};

NameClash clashOf(const QString& name, const QStringList& others) {
    NameClash clash;
    // A name that is not listed clashes with nothing.
    if (!library::isListedName(name))
        return clash;
    // The sort key is the name's first four characters compared case-folded, so "F010" and "f010"
    // collide.
    const QString key = name.left(4).toCaseFolded();
    const bool separator = library::isSeparatorRowName(name);
    for (const QString& other : others) {
        if (!library::isListedName(other))
            continue;
        if (other.left(4).toCaseFolded() == key)
            clash.key = true;
        // Separators are left out of the title check on either side, so several separators may
        // share one title.
        if (!separator && !library::isSeparatorRowName(other) &&
            library::sameName(library::objectTitle(other), library::objectTitle(name)))
            clash.title = true;
    }
    return clash;
}

// `name` with a title none of `others` has ("Lecture (2)") and a sort key none has (the next free one after
// its own, else the nearest before); empty when no key is free.
QString freeName(const QString& name, const QStringList& others) {
    QString free = name;
    const QString title = library::objectTitle(name);
    // Titles are numbered from 2 up until none clashes, keeping name's first five and last four
    // characters around "<title> (n)": if "(2)" and "(3)" are both taken, "(4)" is used.
    for (int n = 2; clashOf(free, others).title; ++n)
        free = name.left(5) + QStringLiteral("%1 (%2)").arg(title).arg(n) + name.right(4);
    if (!clashOf(free, others).key)
        return free;
    // sortKeyOf is negative for a name with no key; such a name cannot be renumbered, so no free
    // name exists.
    const int key = sortKeyOf(free);
    if (key < 0)
        return {};
    QSet<QString> used;
    for (const QString& other : others)
        if (library::isListedName(other))
            used.insert(other.left(4).toCaseFolded());
    const auto isFree = [&used](int candidate) {
        // Candidates take the same form as the names' first four characters, "f" and three
        // zero-padded digits, so 7 is looked up as f007.
        return !used.contains(QStringLiteral("f%1").arg(candidate, 3, 10, QChar(u'0')));
    };
    // The search goes up to kLastKey first and then down to 0: with key 10, f011 taken and f012
    // free, the result has key 12.
    for (int candidate = key + 1; candidate <= kLastKey; ++candidate)
        if (isFree(candidate))
            return withSortKey(free, candidate);
    for (int candidate = key - 1; candidate >= 0; --candidate)
        if (isFree(candidate))
            return withSortKey(free, candidate);
    return {};
}

// A commit of `start`'s tree with the entries of `indexInfo` laid on it (`update-index --index-info`), in an
// index of its own so that the user's index is never touched; `made` gets its id.
platform::GitOutcome commitOnto(GitLibrary& git, const QString& library, const QString& start,
                                const QByteArray& indexInfo, const QStringList& parents,
                                const QString& message, QString* made) {
    // A private index file in the git directory is removed before and after use, so a file left by
    // an interrupted run is never read and the user's staged changes stay as they are.
    const QString index =
        QDir(platform::gitDirectoryOf(library)).filePath(QStringLiteral("quipstack-sync-index"));
    QFile::remove(index);
    platform::GitCall withIndex;
    withIndex.environment.insert(QStringLiteral("GIT_INDEX_FILE"), index);
    const auto inIndex = [&](const QStringList& arguments, const QByteArray& input = {}) {
        platform::GitCall call = withIndex;
        call.input = input;
        return git.run(arguments, false, {}, call);
    };
    // The index starts as start's whole tree; index-info entries then replace paths, or remove
    // them with mode 0, before write-tree takes a snapshot.
    GitLibrary::Run step = inIndex({QStringLiteral("read-tree"), start});
    if (step.ok() && !indexInfo.isEmpty())
        step = inIndex({QStringLiteral("update-index"), QStringLiteral("-z"), QStringLiteral("--index-info")},
                       indexInfo);
    const GitLibrary::Run tree = step.ok() ? inIndex({QStringLiteral("write-tree")}) : step;
    QFile::remove(index);
    if (!tree.ok())
        return git.outcomeOf(tree);
    // commit-tree makes the commit object without moving any branch; the caller decides where the
    // id goes.
    QStringList arguments = {QStringLiteral("commit-tree"), QString::fromLatin1(tree.out.trimmed())};
    for (const QString& parent : parents)
        arguments << QStringLiteral("-p") << parent;
    arguments << QStringLiteral("-m") << message;
    const GitLibrary::Run commit = git.run(arguments);
    if (!commit.ok())
        return git.outcomeOf(commit);
    *made = QString::fromLatin1(commit.out.trimmed());
    return {};
}

} // namespace

// Names my version kept beside the team's. The suffix goes before the extension, and the key moves
// to the first one after its own that no name in `taken` uses: with key 10, 11 taken and 12 free,
// the name gets " (version de <userName>)" and key 12. An empty userName gives "moi".
QString keptBesideName(const QString& name, const QString& userName, const QStringList& taken) {
    const QString suffix =
        QStringLiteral(" (version de %1)").arg(userName.isEmpty() ? QStringLiteral("moi") : userName);
    const int key = sortKeyOf(name);
    const qsizetype dot = name.lastIndexOf(u'.');
    // dot > 0 keeps a name starting with a dot whole; callers pass a bare file name, so no folder
    // dot is seen here.
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    const QString stem = dot > 0 ? name.left(dot) : name;
    if (key < 0)
        return stem + suffix + extension;
    QSet<int> used;
    for (const QString& other : taken)
        used.insert(sortKeyOf(other));
    // When no key above is free the original key stays, and the clash pass in syncLibrary may
    // renumber it afterwards.
    int free = key;
    for (int candidate = key + 1; candidate <= kLastKey; ++candidate) {
        if (!used.contains(candidate)) {
            free = candidate;
            break;
        }
    }
    return withSortKey(stem + suffix + extension, free);
}

// Runs one whole synchronisation and returns as soon as a step fails, needs answers or needs
// agreement to send. The order is kept on purpose: checks, the attribute commit, left-out saves,
// fetch, decisions, the merge and rename commits, the push, and only then the local files.
SyncReport syncLibrary(GitLibrary& git, const SyncAnswers& answers, const SyncOptions& options) {
    git.beginOperation();
    SyncReport report;
    // fail and failWith set the report's failure fields and return a copy, keeping any lines and
    // lists gathered so far.
    const auto fail = [&report](GitFailure failure, const QString& detail = {}) {
        report.failure = failure;
        report.detail = detail;
        return report;
    };
    const auto failWith = [&report](const platform::GitOutcome& outcome) {
        static_cast<platform::GitOutcome&>(report) = outcome;
        return report;
    };
    if (!git.hasProgram())
        return fail(GitFailure::NotInstalled);
    if (!git.isWorkTree())
        return fail(GitFailure::NotAWorkTree);
    QString branch;
    // upstreamRemote also sets branch, the upstream branch's name, used in the remote-tracking ref
    // and in the push refspec.
    const QString remote = git.upstreamRemote(&branch);
    if (remote.isEmpty())
        return fail(GitFailure::NoRemote);
    if (!git.hasIdentity())
        return fail(GitFailure::NoIdentity);
    // The prefix tells library paths from the others in the log and the diffs; the top is where
    // outside files are checked and written.
    const GitLibrary::Run prefixRun = git.run({QStringLiteral("rev-parse"), QStringLiteral("--show-prefix")});
    const GitLibrary::Run topRun = git.run({QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel")});
    if (!prefixRun.ok() || !topRun.ok())
        return failWith(git.outcomeOf(prefixRun.ok() ? topRun : prefixRun));
    const QString prefix = QString::fromUtf8(prefixRun.out.trimmed()); // "Gabarit/", or empty at the root
    const QString top = QString::fromUtf8(topRun.out.trimmed());
    const QString library = git.libraryFolder();

    // The library's own .gitattributes keeps the templates' bytes: a repository around it saying
    // "* text=auto" would otherwise store CR+LF as LF for the whole team. My commits not yet sent are
    // stored again as their files are, in a commit of their own; files I have not changed are left as
    // the team has them (storing them again would be an edit of every template, asked about against
    // every teammate's).
    if (!platform::holdsAttributeRule(library)) {
        if (!platform::ensureAttributeRule(library))
            return fail(GitFailure::Other, QStringLiteral("cannot write %1/.gitattributes").arg(library));
        QStringList paths = {QStringLiteral(".gitattributes")};
        // Only what the remote has not got is staged again: with no remote branch yet, the whole
        // library is.
        const QString sent = revision(git, QStringLiteral("refs/remotes/%1/%2").arg(remote, branch));
        QStringList mine;
        if (sent.isEmpty()) {
            mine << QStringLiteral(".");
        } else {
            // The three-dot range diffs HEAD against its merge base with the remote branch, so
            // only this side's changes are listed; files since deleted are skipped because they
            // have nothing left to renormalize.
            const GitLibrary::Run changed =
                git.run({QStringLiteral("diff"), QStringLiteral("--name-only"), QStringLiteral("-z"),
                         QStringLiteral("--no-renames"), QStringLiteral("--relative"),
                         sent + QStringLiteral("...HEAD")});
            if (!changed.ok())
                return failWith(git.outcomeOf(changed));
            for (const QByteArray& name : changed.out.split('\0'))
                if (!name.isEmpty() && QFileInfo::exists(QDir(library).filePath(QString::fromUtf8(name))))
                    mine << QString::fromUtf8(name);
        }
        if (!mine.isEmpty()) {
            // --renormalize restages the files under the new attribute rule, and the staged list
            // then gathers whatever that changed, to commit beside .gitattributes.
            const GitLibrary::Run renormalized = git.run(
                QStringList{QStringLiteral("add"), QStringLiteral("--renormalize"), QStringLiteral("--")} +
                mine);
            const GitLibrary::Run staged =
                renormalized.ok()
                    ? git.run({QStringLiteral("diff"), QStringLiteral("--cached"), QStringLiteral("-z"),
                               QStringLiteral("--name-only"), QStringLiteral("--relative")})
                    : renormalized;
            if (!staged.ok())
                return failWith(git.outcomeOf(staged));
            for (const QByteArray& name : staged.out.split('\0'))
                if (!name.isEmpty() && !paths.contains(QString::fromUtf8(name)))
                    paths << QString::fromUtf8(name);
        }
        const platform::GitOutcome kept = git.commitPaths(
            paths, QStringLiteral("Garde les octets des gabarits tels quels (.gitattributes)"));
        if (!kept.ok())
            return failWith(kept);
        // `recorded` lists the paths committed on the user's behalf during this sync.
        report.recorded << paths;
    }

    // Saved changes left out of the history (no identity then, a refusing hook): recorded first, so that
    // "mine" is the latest saved text.
    const LeftOutChanges leftOut = leftOutChanges(git);
    if (!leftOut.ok())
        return failWith(leftOut);
    if (!leftOut.changes.isEmpty()) {
        // Without recordLeftOut the sync stops with UncommittedChanges and leaves the choice to
        // the caller.
        if (!options.recordLeftOut)
            return fail(GitFailure::UncommittedChanges);
        const platform::GitOutcome recorded = recordLeftOut(git, leftOut.paths());
        if (!recorded.ok())
            return failWith(recorded);
        report.recorded += leftOut.paths();
    }

    const GitLibrary::Run fetch =
        git.run({QStringLiteral("fetch"), QStringLiteral("--progress"), remote}, true,
                QStringLiteral("Récupération des modifications de l'équipe…"));
    if (!fetch.ok())
        return failWith(git.outcomeOf(fetch));
    // Checked after the fetch, so a cancel during it stops before any decision or commit.
    if (git.canceled())
        return fail(GitFailure::Canceled);
    const QString head = revision(git, QStringLiteral("HEAD"));
    if (head.isEmpty())
        return fail(GitFailure::Other, QStringLiteral("the branch has no commit"));
    // With no remote branch yet, theirsHead and base stay empty; otherwise a failed merge-base
    // means the two histories share nothing, and the sync refuses.
    const QString theirsHead = revision(git, QStringLiteral("refs/remotes/%1/%2").arg(remote, branch));
    QString base;
    if (!theirsHead.isEmpty()) {
        const GitLibrary::Run mergeBase = git.run({QStringLiteral("merge-base"), head, theirsHead});
        if (!mergeBase.ok())
            return fail(GitFailure::Other,
                        QStringLiteral("no common history with %1/%2").arg(remote, branch));
        base = QString::fromUtf8(mergeBase.out.trimmed());
    }

    // What goes: commits by author; any file outside the library stops the sync before anything is sent.
    QStringList range = {head};
    // The range is the commits reachable from head but not from base, or, without a base, not from
    // any of the remote's branches.
    if (base.isEmpty())
        range << QStringLiteral("--not") << QStringLiteral("--remotes=%1").arg(remote);
    else
        range << u'^' + base;
    // When base equals head nothing of mine is sent, and the log is skipped.
    if (base != head) {
        const GitLibrary::Run log =
            git.run(QStringList{QStringLiteral("log"), QStringLiteral("-z"), QStringLiteral("--name-only"),
                                QStringLiteral("--format=%x1e%an")} +
                    range);
        if (!log.ok())
            return failWith(git.outcomeOf(log));
        // By author in the order of their latest commit; the objects as the library names them.
        QStringList authors;
        QMap<QString, int> commitsBy;
        QMap<QString, QStringList> objectsBy;
        QStringList outside;
        // The format puts a 0x1e byte and the author before each commit's names, so splitting on
        // that byte gives one record per commit.
        for (const QByteArray& record : log.out.split('\x1e')) {
            if (record.isEmpty())
                continue;
            // "<author>\0\n<path>\0<path>\0…"
            const qsizetype line = record.indexOf('\0');
            const QString author = QString::fromUtf8(record.left(line));
            if (!authors.contains(author))
                authors << author;
            commitsBy[author] += 1;
            // Each name is trimmed of the newline git writes after the format line; library paths
            // are reduced to object names without the extension.
            for (const QByteArray& name : record.mid(line + 1).split('\0')) {
                const QString path = QString::fromUtf8(name.trimmed());
                if (path.isEmpty())
                    continue;
                // A path outside the library is gathered rather than sent; once the listing is
                // done, any such path stops the sync with OutsideLibrary.
                if (!path.startsWith(prefix)) {
                    if (!outside.contains(path))
                        outside << path;
                    continue;
                }
                const QString object = withoutExtension(path.mid(prefix.size()));
                if (!objectsBy[author].contains(object))
                    objectsBy[author] << object;
            }
        }
        for (const QString& author : std::as_const(authors)) {
            QStringList objects = objectsBy.value(author);
            std::sort(objects.begin(), objects.end());
            // One line per author, for instance "<author>, 3 enregistrement(s) :
            // Cobol/Batch/Lecture".
            report.sending << QStringLiteral("%1, %2 enregistrement(s)%3")
                                  .arg(author)
                                  .arg(commitsBy.value(author))
                                  .arg(objects.isEmpty()
                                           ? QString()
                                           : QStringLiteral(" : ") + objects.join(QLatin1String(", ")));
        }
        if (!outside.isEmpty()) {
            report.outside = outside;
            return fail(GitFailure::OutsideLibrary, outside.join(u'\n'));
        }
    }
    if (theirsHead == head) { // nothing to bring, nothing to send
        git.sayProgress(QStringLiteral("Bibliothèque synchronisée."), 100);
        return report;
    }

    // Each object's fate from the two sides' final states.
    bool ok = true;
    // Without a base, or with a side still at the base, that side changed nothing and its map
    // stays empty.
    const QMap<QString, Change> mine =
        base.isEmpty() || base == head ? QMap<QString, Change>() : changesBetween(git, base, head, &ok);
    bool theirsOk = true;
    const QMap<QString, Change> theirs = base.isEmpty() || base == theirsHead
                                             ? QMap<QString, Change>()
                                             : changesBetween(git, base, theirsHead, &theirsOk);
    if (!ok || !theirsOk)
        return fail(GitFailure::Other, QStringLiteral("cannot compare the two sides"));
    // Every tracked file is then listed as sent.
    if (base.isEmpty()) { // the remote has no such branch yet: everything is sent
        const GitLibrary::Run files = git.run({QStringLiteral("ls-files"), QStringLiteral("-z")});
        for (const QByteArray& name : files.out.split('\0'))
            if (!name.isEmpty())
                report.lines << QStringLiteral("envoyé : %1").arg(withoutExtension(QString::fromUtf8(name)));
    }

    QList<Decision> decisions;
    QList<SyncQuestion> unanswered;
    // Keys from both maps, mine first and then the team's others, so each changed object is
    // decided once.
    QStringList keys = mine.keys();
    for (auto key = theirs.keyBegin(); key != theirs.keyEnd(); ++key)
        if (!mine.contains(*key))
            keys << *key;
    for (const QString& key : std::as_const(keys)) {
        const bool byMe = mine.contains(key);
        const bool byTeam = theirs.contains(key);
        Decision d;
        // A side that did not touch the key keeps the base state, and the base comes from
        // whichever side changed it.
        d.base = byMe ? mine.value(key).from : theirs.value(key).from;
        d.mine = byMe ? mine.value(key).to : d.base;
        d.theirs = byTeam ? theirs.value(key).to : d.base;
        const QString name =
            withoutExtension(d.base.present() ? d.base.path : (d.mine.present() ? d.mine : d.theirs).path);
        // Changed by me only: my state is final. Changed by the team only: theirs is. Equal end
        // states, both deletions included, need no line.
        if (!byTeam) {
            d.finals << d.mine;
            d.line = QStringLiteral("envoyé : %1")
                         .arg(d.mine.present() ? withoutExtension(d.mine.path)
                                               : name + QStringLiteral(" (supprimé)"));
        } else if (!byMe) {
            d.finals << d.theirs;
            d.line = QStringLiteral("reçu : %1")
                         .arg(d.theirs.present() ? withoutExtension(d.theirs.path)
                                                 : name + QStringLiteral(" (supprimé)"));
        } else if (d.mine == d.theirs) {
            d.finals << d.mine;
        } else if (!d.mine.present() && d.theirs.blob == d.base.blob) {
            d.line = QStringLiteral("envoyé : %1 (supprimé)").arg(name); // deleted here, only moved there
        } else if (!d.theirs.present() && d.mine.blob == d.base.blob) {
            d.line = QStringLiteral("reçu : %1 (supprimé)").arg(name);
        } else {
            // Both kept it: one place (the team's when both moved it), and one text unless both changed it.
            QString place = !d.mine.present()              ? d.theirs.path
                            : !d.theirs.present()          ? d.mine.path
                            : d.mine.path == d.theirs.path ? d.mine.path
                            : d.mine.path == d.base.path   ? d.theirs.path
                            : d.theirs.path == d.base.path ? d.mine.path
                                                           : d.theirs.path;
            const bool bothPresent = d.mine.present() && d.theirs.present();
            // The team's text is kept if mine is still the base's, and mine if theirs is the
            // base's or equals mine. Anything else, such as both edited or one edited while the
            // other deleted, becomes a question.
            const ObjectState* kept = nullptr;
            if (bothPresent && d.mine.blob == d.base.blob)
                kept = &d.theirs;
            else if (bothPresent && (d.theirs.blob == d.base.blob || d.theirs.blob == d.mine.blob))
                kept = &d.mine;
            if (kept) {
                d.finals << ObjectState{place, kept->blob, kept->mode};
                d.line = QStringLiteral("reçu et envoyé : %1").arg(withoutExtension(place));
            } else {
                SyncQuestion question;
                question.id = key;
                question.basePath = d.base.path;
                question.minePath = d.mine.path;
                question.theirsPath = d.theirs.path;
                question.place = place;
                const auto answer = answers.constFind(key);
                // A question the caller already answered, or every question when
                // keepBothUnanswered is set, takes its answer now and asks nothing more.
                if (answer != answers.cend() || options.keepBothUnanswered) {
                    d.answer = answer != answers.cend() ? *answer : SyncAnswer{};
                } else {
                    // Only unanswered questions load the three texts and the team's last author
                    // and date for the object, from log -1 over base..theirsHead.
                    question.base = blobOf(git, d.base);
                    question.mine = blobOf(git, d.mine);
                    question.theirs = blobOf(git, d.theirs);
                    const GitLibrary::Run who = git.run(
                        {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%an%x1f%aI"),
                         base + QStringLiteral("..") + theirsHead, QStringLiteral("--"),
                         d.theirs.present() ? d.theirs.path : d.base.path});
                    // The format separates the name and the ISO date with 0x1f.
                    const QList<QByteArray> fields = who.out.trimmed().split('\x1f');
                    question.theirAuthor = QString::fromUtf8(fields.value(0));
                    question.theirDate =
                        QDateTime::fromString(QString::fromUtf8(fields.value(1)), Qt::ISODate);
                    unanswered << question;
                }
                d.question = question;
            }
        }
        decisions << d;
    }
    // All questions are returned at once and the lines dropped, so the caller asks them together
    // and calls again; nothing has been sent or brought yet.
    if (!unanswered.isEmpty()) {
        report.questions = unanswered;
        report.lines.clear();
        return fail(GitFailure::Conflict);
    }
    if (git.canceled())
        return fail(GitFailure::Canceled);

    const GitLibrary::Run nameRun = git.run({QStringLiteral("config"), QStringLiteral("user.name")});
    // GIT_AUTHOR_NAME, when set, takes the place of the configured name, so the names of kept
    // copies carry the name git's commits carry.
    const QString userName = qEnvironmentVariableIsEmpty("GIT_AUTHOR_NAME")
                                 ? QString::fromUtf8(nameRun.out.trimmed())
                                 : qEnvironmentVariable("GIT_AUTHOR_NAME");
    // target starts at the team's head and stays there when only the team changed things: a local
    // fast-forward with no push.
    QString target = theirsHead;
    QStringList lateLines;  // said after the objects' own lines: what the sync renamed on its own
    QStringList madeBySync; // the subjects of the commits the sync makes
    // Both sides have commits since the base, so a merge commit is needed.
    if (!base.isEmpty() && base != head && base != theirsHead) {
        // The team's library is the starting point; each of my decisions is laid on it in a temporary
        // index, and the result becomes a commit whose parents are both sides (the push is a fast-forward).
        QSet<QString> taken;
        // taken starts as every path in the team's tree, minus the team's paths of the objects
        // being decided.
        if (const GitLibrary::Run listing = namesInTree(git, theirsHead, taken); !listing.ok())
            return failWith(git.outcomeOf(listing));
        for (const Decision& d : std::as_const(decisions))
            if (d.theirs.present())
                taken.remove(d.theirs.path);
        // The team's objects kept as they are hold their names and keys first: mine give way to them.
        for (const Decision& d : std::as_const(decisions))
            if (!d.question && d.finals.size() == 1 && d.finals.constFirst() == d.theirs &&
                d.theirs.present())
                taken.insert(d.theirs.path);
        // Names directly inside folder: a path one level deeper is skipped.
        const auto namesIn = [&taken](const QString& folder) {
            QStringList names;
            for (const QString& path : std::as_const(taken))
                if (path.startsWith(folder) && path.indexOf(u'/', folder.size()) < 0)
                    names << path.mid(folder.size());
            return names;
        };
        QStringList commitLines;
        QByteArray indexInfo;
        // An index-info line: mode, blob, a tab and the path from the work tree's root, ended by
        // NUL for -z.
        const auto entry = [&prefix](const QString& mode, const QString& blob, const QString& path) {
            return (mode + u' ' + blob + u'\t' + prefix + path).toUtf8() + '\0';
        };
        for (Decision& d : decisions) {
            if (d.question) {
                // d.answer is set whenever d.question is, since unanswered questions already
                // returned above.
                const SyncAnswer& answer = *d.answer;
                const QString& place = d.question->place;
                const QString shown = withoutExtension(place);
                switch (answer.choice) {
                case SyncChoice::KeepMine:
                    if (d.mine.present())
                        d.finals << ObjectState{place, d.mine.blob, d.mine.mode};
                    d.line = QStringLiteral("envoyé : %1 (ma version gardée)").arg(shown);
                    break;
                case SyncChoice::KeepTheirs:
                    if (d.theirs.present())
                        d.finals << ObjectState{place, d.theirs.blob, d.theirs.mode};
                    d.line = QStringLiteral("reçu : %1 (version de l'équipe gardée)").arg(shown);
                    break;
                case SyncChoice::Edited: {
                    // Never a deletion: an edited result is a template, even an empty one.
                    platform::GitCall call;
                    call.input = answer.edited;
                    // hash-object -w stores the edited bytes as a blob, so the index entry can
                    // name it.
                    const GitLibrary::Run hashed = git.run(
                        {QStringLiteral("hash-object"), QStringLiteral("-w"), QStringLiteral("--stdin")},
                        false, {}, call);
                    if (!hashed.ok())
                        return failWith(git.outcomeOf(hashed));
                    d.finals << ObjectState{place, QString::fromLatin1(hashed.out.trimmed()),
                                            QStringLiteral("100644")};
                    d.line = QStringLiteral("reçu et envoyé : %1 (résultat modifié)").arg(shown);
                    break;
                }
                case SyncChoice::KeepBoth:
                    // Keeping both: the team's copy holds the place, and mine gets an empty path
                    // when the team's is there too, which below becomes a name of its own beside
                    // it.
                    if (d.theirs.present())
                        d.finals << ObjectState{place, d.theirs.blob, d.theirs.mode};
                    if (d.mine.present())
                        d.finals << ObjectState{d.theirs.present() ? QString() : place, d.mine.blob,
                                                d.mine.mode};
                    d.line = d.mine.present() && d.theirs.present()
                                 ? QStringLiteral("gardé en double : %1").arg(shown)
                             : d.mine.present()
                                 ? QStringLiteral("envoyé : %1 (gardé, supprimé par l'équipe)").arg(shown)
                                 : QStringLiteral("reçu : %1 (gardé, supprimé ici)").arg(shown);
                    break;
                }
            }
            for (ObjectState& kept : d.finals) {
                if (kept == d.theirs) { // the team's as it is: holds its name
                    taken.insert(kept.path);
                    continue;
                }
                // A place another object took, or mine kept beside the team's: a name of its own.
                if (kept.path.isEmpty() || taken.contains(kept.path)) {
                    const QString at = kept.path.isEmpty() ? d.question->place : kept.path;
                    const QString folder = at.left(at.lastIndexOf(u'/') + 1);
                    // The new name is chosen against the names already taken in that folder.
                    kept.path = folder + keptBesideName(at.mid(folder.size()), userName, namesIn(folder));
                    if (d.line.startsWith(QStringLiteral("gardé en double")))
                        d.line += QStringLiteral(" et %1").arg(withoutExtension(kept.path));
                }
                taken.insert(kept.path);
            }
            // Against the team's version: what the merge commit does.
            if (d.theirs.present() &&
                std::none_of(d.finals.cbegin(), d.finals.cend(),
                             [&](const ObjectState& kept) { return kept.path == d.theirs.path; }))
                indexInfo += entry(QStringLiteral("0"), kNoBlob, d.theirs.path);
            // Finals equal to the team's state are already in the tree; the rest are written and
            // described: the same path is a change, a single final at another path is a rename,
            // otherwise an addition.
            for (const ObjectState& kept : std::as_const(d.finals)) {
                if (kept == d.theirs)
                    continue;
                indexInfo += entry(kept.mode, kept.blob, kept.path);
                commitLines << (kept.path == d.theirs.path ? QStringLiteral("Modifie %1")
                                : d.theirs.present() && d.finals.size() == 1
                                    ? QStringLiteral("Renomme %2 en %1")
                                          .arg(QStringLiteral("%1"), withoutExtension(d.theirs.path))
                                    : QStringLiteral("Ajoute %1"))
                                   .arg(withoutExtension(kept.path));
            }
            // No final left while the team still has the object: the merge deletes it.
            if (d.finals.isEmpty() && d.theirs.present())
                commitLines << QStringLiteral("Supprime %1").arg(withoutExtension(d.theirs.path));
        }
        // One line becomes the whole message; several get a general subject with the lines as the
        // body; none means the team's tree was kept as it is.
        QString message = commitLines.size() == 1
                              ? commitLines.constFirst()
                              : QStringLiteral("Réunit mes modifications et celles de l'équipe");
        if (commitLines.isEmpty())
            message = QStringLiteral(
                "Réunit mes modifications et celles de l'équipe (la version de l'équipe gardée)");
        else if (commitLines.size() > 1)
            message += QStringLiteral("\n\n") + commitLines.join(u'\n');
        // My head is the first parent and the team's the second, and the new commit's id goes into
        // target.
        const platform::GitOutcome merged =
            commitOnto(git, library, theirsHead, indexInfo, {head, theirsHead}, message, &target);
        if (!merged.ok())
            return failWith(merged);
        // Only the subject goes into the sending list.
        madeBySync << message.section(u'\n', 0, 0);
    } else if (base == theirsHead || base.isEmpty()) {
        target = head;
    }
    // Two objects of one language with one sort key or one title (each side made one, unaware of the
    // other's, or a commit made outside the editor): `check` would refuse the library and the window would
    // list them in no sure order. Mine give way, in a commit of their own, so that the history says why
    // they moved.
    QList<ObjectState> mineKept;
    // Every present final that is not the team's unchanged state is mine, and may clash with a
    // name in target's tree.
    for (const Decision& d : std::as_const(decisions))
        for (const ObjectState& kept : d.finals)
            if (kept.present() && kept != d.theirs)
                mineKept << kept;
    // Skipped when target is the team's head, since nothing of mine lands then.
    if (target != theirsHead && !mineKept.isEmpty()) {
        QSet<QString> taken;
        if (const GitLibrary::Run listing = namesInTree(git, target, taken); !listing.ok())
            return failWith(git.outcomeOf(listing));
        const auto namesIn = [&taken](const QString& folder) {
            QStringList names;
            for (const QString& path : std::as_const(taken))
                if (path.startsWith(folder) && path.indexOf(u'/', folder.size()) < 0)
                    names << path.mid(folder.size());
            return names;
        };
        const auto entry = [&prefix](const QString& mode, const QString& blob, const QString& path) {
            return (mode + u' ' + blob + u'\t' + prefix + path).toUtf8() + '\0';
        };
        QStringList renamedLines;
        QByteArray renames;
        for (const ObjectState& kept : std::as_const(mineKept)) {
            const QString folder = kept.path.left(kept.path.lastIndexOf(u'/') + 1);
            const QString name = kept.path.mid(folder.size());
            QStringList others = namesIn(folder);
            // Its own name is dropped so that an object never clashes with itself.
            others.removeAll(name);
            const NameClash clash = clashOf(name, others);
            if (!clash.title && !clash.key)
                continue;
            const QString free = freeName(name, others);
            // No key is free between 0 and kLastKey in that folder: the sync stops before sending
            // anything and tells the user to renumber the language.
            if (free.isEmpty()) {
                report.lines.clear();
                return fail(
                    GitFailure::Other,
                    QStringLiteral("plus aucune clé libre dans %1 pour « %2 » : renumérotez ce langage, "
                                   "puis synchronisez de nouveau")
                        .arg(folder.chopped(1), library::objectTitle(name)));
            }
            // Later objects of the same folder see the new name, so two renamed objects cannot
            // take the same key.
            taken.remove(kept.path);
            taken.insert(folder + free);
            // A rename is a removal at the old path plus an entry at the new one.
            renames += entry(QStringLiteral("0"), kNoBlob, kept.path);
            renames += entry(kept.mode, kept.blob, folder + free);
            const QString from = withoutExtension(kept.path);
            const QString to = withoutExtension(folder + free);
            if (clash.title) {
                renamedLines << QStringLiteral("Renomme %1 en %2 (le titre était pris)").arg(from, to);
                lateLines << QStringLiteral("renommé : %1 en %2 (le titre était pris)").arg(from, to);
            } else {
                renamedLines << QStringLiteral("Renumérote %1 en %2 (la clé était prise)").arg(from, to);
                lateLines << QStringLiteral("renuméroté : %1 en %2 (la clé était prise)").arg(from, to);
            }
        }
        if (!renames.isEmpty()) {
            const QString renameMessage =
                renamedLines.size() == 1
                    ? renamedLines.constFirst()
                    : QStringLiteral("Renomme les objets que la synchronisation aurait mis en double\n\n") +
                          renamedLines.join(u'\n');
            const QString before = target;
            // The rename commit has the merge or my head as its only parent, and becomes the new
            // target.
            const platform::GitOutcome renamed =
                commitOnto(git, library, before, renames, {before}, renameMessage, &target);
            if (!renamed.ok())
                return failWith(renamed);
            madeBySync << renameMessage.section(u'\n', 0, 0);
        }
    }
    // Lines follow the decisions' order, then the sync's own renames.
    for (const Decision& d : std::as_const(decisions))
        if (!d.line.isEmpty())
            report.lines << d.line;
    report.lines += lateLines;

    LocalUpdate update;
    // Planned before the push, so outside files with local changes stop the sync while the team's
    // branch is still untouched.
    if (target != head) {
        const platform::GitOutcome planned = planLocalUpdate(git, top, prefix, head, target, &update);
        if (!planned.ok())
            return failWith(planned);
    }
    // Sent before anything changes here: a refused or cancelled push leaves the library as it was.
    if (target != theirsHead) {
        for (const QString& subject : std::as_const(madeBySync))
            report.sending
                << QStringLiteral("%1, « %2 » (fait par la synchronisation)").arg(userName, subject);
        // sendingKey names this exact pair of heads; with askBeforeSending the sync returns
        // NotYetSent until the caller passes the same key back as agreedSending, so an agreement
        // lapses once either head moves.
        report.sendingKey = head + u' ' + theirsHead;
        if (options.askBeforeSending && options.agreedSending != report.sendingKey)
            return fail(GitFailure::NotYetSent);
        // beforeSending sees the report, with everything that will be sent, just before the push.
        if (options.beforeSending)
            options.beforeSending(report);
        if (git.canceled())
            return fail(GitFailure::Canceled);
        // The refspec pushes target to the upstream branch by name, without moving the local
        // branch first.
        const GitLibrary::Run push = git.run({QStringLiteral("push"), QStringLiteral("--progress"), remote,
                                              target + QStringLiteral(":refs/heads/") + branch},
                                             true, QStringLiteral("Envoi de vos modifications…"));
        if (!push.ok())
            return failWith(git.outcomeOf(push));
    }
    // The local files are brought to target only once the push succeeded, or when nothing had to
    // be sent.
    if (target != head) {
        const platform::GitOutcome updated = applyLocalUpdate(git, update);
        if (!updated.ok())
            return failWith(updated);
    }
    git.sayProgress(QStringLiteral("Bibliothèque synchronisée."), 100);
    return report;
}

} // namespace store
