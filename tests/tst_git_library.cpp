// The library's history through the real `git` program: a bare repository in a temporary folder is the
// team's remote, and each clone is one user with an identity of its own.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/GitLibrary.h"
#include "store/LibrarySync.h"

using platform::GitFailure;
using platform::GitLibrary;

namespace {

// The test's own git, for setting up and for looking at the result (never the code under test).
QByteArray git(const QString& folder, const QStringList& arguments, int* status = nullptr) {
    // Runs git with the folder as its working directory, so repository discovery and relative
    // paths start there, and blocks until it ends or 30 seconds pass; each setup step is finished
    // before the next line runs.
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("git"), arguments);
    process.waitForFinished(30000);
    // With a status pointer the caller judges the exit code itself and nothing is logged; without
    // one, a non-zero exit is reported with git's stderr so a failed setup step shows in the test
    // log.
    if (status)
        *status = process.exitCode();
    else if (process.exitCode() != 0)
        qWarning() << "git" << arguments << process.readAllStandardError();
    // Only standard output comes back; for example "rev-parse HEAD" yields the commit id plus a
    // newline, which head() trims.
    return process.readAllStandardOutput();
}

void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file is opened without the text flag, so CR+LF and every other byte reach the disk
    // exactly as given.
    file.write(content);
}

// An unreadable file gives the "<missing>" marker, so a comparison with the expected bytes fails
// visibly instead of matching an empty array.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The current commit id as text, compared before and after an operation to tell whether it added a
// commit.
QString head(const QString& folder) {
    return QString::fromLatin1(git(folder, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).trimmed());
}

// Porcelain output lists each staged, modified or untracked file, untracked ones one by one; an
// empty result means the work tree matches HEAD with nothing staged.
QByteArray status(const QString& folder) {
    return git(folder, {QStringLiteral("status"), QStringLiteral("--porcelain"),
                        QStringLiteral("--untracked-files=all")});
}

// Windows-1252 with CR+LF, as the library's templates are written (0x80 is the euro sign).
const QByteArray kParagraph = "       PARAGRAPHE.\r\n           DISPLAY '\x80'.\r\n";

// A server that speaks just enough HTTP to refuse git (401), or that accepts and never answers.
class FakeRemote : public QTcpServer {
public:
    // Listens on a loopback port the system picks; url() reads it back through serverPort().
    explicit FakeRemote(bool answer)
        : answer_(answer) {
        listen(QHostAddress::LocalHost);
        // One newConnection signal can stand for several waiting sockets, so the queue is drained
        // in a loop.
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                // Sockets returned by nextPendingConnection are children of the server, so an
                // unanswered one stays open until this object is destroyed.
                if (!answer_)
                    continue; // held open, silent
                // The handler is attached with the socket as context, so it goes away together
                // with that connection.
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    // The request is read and discarded: whatever git asks, it gets the same 401
                    // with a Basic challenge, which the test expects to end as
                    // AuthenticationFailed.
                    socket->readAll();
                    socket->write("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"team\"\r\n"
                                  "Content-Length: 0\r\n\r\n");
                    socket->flush();
                });
            }
        });
    }
    // The path part is arbitrary because the server never looks at the request line.
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/library.git").arg(serverPort()); }

private:
    // Fixed at construction: true makes every request get the 401, false leaves every connection
    // unanswered.
    bool answer_;
};

} // namespace

// Every bare remote, clone, library and the fake home sit under one temporary root removed with
// this object; test functions share it, so each uses its own folder or remote name.
class TestGitLibrary : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    // Used as HOME and XDG_CONFIG_HOME, so every "--global" config write in these tests lands here
    // and never in the real user's configuration.
    QString home() const { return root_.path() + QStringLiteral("/home"); }

    // A clone of the team's remote for one user; its library folder is "Gabarit" inside the work tree.
    QString clone(const QString& remote, const QString& name, const QString& user) {
        // The clone goes to root/name with origin pointing at the given remote; the name must be
        // new in this run, since git refuses to clone into a non-empty folder.
        const QString folder = root_.path() + u'/' + name;
        git(root_.path(), {QStringLiteral("clone"), QStringLiteral("-q"), remote, folder});
        // An empty user leaves the clone without a local identity, so only the global
        // configuration could supply one; the no-identity failure row depends on this.
        if (!user.isEmpty()) {
            git(folder, {QStringLiteral("config"), QStringLiteral("user.name"), user});
            git(folder, {QStringLiteral("config"), QStringLiteral("user.email"),
                         user.toLower() + QStringLiteral("@example.org")});
        }
        // Gabarit is created even when the remote was empty, so GitLibrary always receives an
        // existing folder inside the work tree.
        QDir().mkpath(folder + QStringLiteral("/Gabarit"));
        return folder;
    }

    // A bare repository whose first branch is main, so clones of it, pushes to it and the default
    // set in initTestCase all agree on the branch name.
    QString bareRemote(const QString& name) {
        const QString path = root_.path() + u'/' + name + QStringLiteral(".git");
        git(root_.path(), {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare"),
                           QStringLiteral("--initial-branch=main"), path});
        return path;
    }

private slots:
    // Runs once before all test functions and cuts git off from the machine's configuration and
    // environment.
    void initTestCase() {
        QVERIFY(root_.isValid());
        // No configuration of the machine's user: each clone has its own identity, or none.
        QDir().mkpath(home());
        // Both variables point at the fake home because git reads global configuration from either
        // place.
        qputenv("HOME", home().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", home().toLocal8Bit());
        // Keeps git from reading the system-wide configuration file.
        qputenv("GIT_CONFIG_NOSYSTEM", "1");
        // Each of these would override the configured identity or redirect git to another
        // repository; with them unset, identity comes from configuration only.
        for (const char* variable : {"GIT_AUTHOR_NAME", "GIT_AUTHOR_EMAIL", "GIT_COMMITTER_NAME",
                                     "GIT_COMMITTER_EMAIL", "GIT_DIR", "GIT_WORK_TREE", "EMAIL"})
            qunsetenv(variable);
        // Repositories that GitLibrary::init creates start on main, matching the bare remotes made
        // with --initial-branch=main.
        git(home(), {QStringLiteral("config"), QStringLiteral("--global"),
                     QStringLiteral("init.defaultBranch"), QStringLiteral("main")});
    }

    // A library outside git is made one; each change is one commit of exactly its paths.
    void initThenCommitExactlyTheGivenPaths() {
        // After init this Gabarit folder is the repository root, so commit paths below are
        // relative to it, e.g. Cobol/Batch/0010-Paragraphe.txt.
        const QString lib = root_.path() + QStringLiteral("/solo/Gabarit");
        writeFile(lib + QStringLiteral("/Cobol/Batch/0010-Paragraphe.txt"), kParagraph);
        GitLibrary history(lib);
        // Before init, the library is not a work tree: the sync reason and commitPaths both report
        // NotAWorkTree instead of acting.
        QVERIFY(!history.isWorkTree());
        QCOMPARE(history.syncUnavailableReason(), platform::gitFailureMessage(GitFailure::NotAWorkTree));
        QCOMPARE(history.commitPaths({QStringLiteral("Cobol")}, QStringLiteral("x")).failure,
                 GitFailure::NotAWorkTree);

        // Without an identity nothing is created; git would otherwise invent one from the host name.
        QCOMPARE(history.init(QStringLiteral("Crée la bibliothèque")).failure, GitFailure::NoIdentity);
        // The refused init leaves no .git folder, so a later init starts from scratch.
        QVERIFY(!QDir(lib + QStringLiteral("/.git")).exists());
        // The identity is global only around this init and is unset again right after, so later
        // commits here use the repository-local identity set further down.
        git(home(), {QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("user.name"),
                     QStringLiteral("Solo")});
        git(home(), {QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("user.email"),
                     QStringLiteral("solo@example.org")});
        // Creates the repository and records the templates already present in one commit with the
        // given message.
        const platform::GitOutcome created = history.init(QStringLiteral("Crée la bibliothèque"));
        git(home(), {QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("--unset"),
                     QStringLiteral("user.name")});
        git(home(), {QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("--unset"),
                     QStringLiteral("user.email")});
        // The outcome is checked only after the global identity is removed, so a failure here
        // cannot leave it set for the other tests.
        QVERIFY2(created.ok(), qPrintable(created.message()));
        QVERIFY(history.isWorkTree());
        // Empty status: init committed every file, leaving nothing untracked or modified.
        QCOMPARE(status(lib), QByteArray());
        QCOMPARE(git(lib, {QStringLiteral("log"), QStringLiteral("--format=%an|%s")}),
                 QByteArray("Solo|Crée la bibliothèque\n"));
        // The bytes went in as they are: no line-ending conversion, whatever core.autocrlf says.
        QCOMPARE(git(lib, {QStringLiteral("cat-file"), QStringLiteral("blob"),
                           QStringLiteral("HEAD:Cobol/Batch/0010-Paragraphe.txt")}),
                 kParagraph);
        // A repository with no remote cannot sync: the reason and syncLibrary's failure are both
        // NoRemote.
        QCOMPARE(history.syncUnavailableReason(), platform::gitFailureMessage(GitFailure::NoRemote));
        QCOMPARE(store::syncLibrary(history).failure, GitFailure::NoRemote);

        // Repository-local identity for the steps below; each expected log line starts with
        // "Solo|".
        git(lib, {QStringLiteral("config"), QStringLiteral("user.name"), QStringLiteral("Solo")});
        git(lib,
            {QStringLiteral("config"), QStringLiteral("user.email"), QStringLiteral("solo@example.org")});
        // One change made on disk, the paths handed to commitPaths, and the name-status lines the
        // resulting commit must show.
        struct Step {
            const char* message;
            std::function<void()> change;
            QStringList paths;
            QByteArray expectedNames; // git show --name-status of the commit
        };
        // Ends with a slash so file names can be appended directly.
        const QString batch = lib + QStringLiteral("/Cobol/Batch/");
        const QList<Step> steps = {
            {"Modifie Cobol/Batch/Paragraphe",
             [&] {
                 // Two files are written but only Paragraphe is in the paths, so this commit shows
                 // a single M while Section stays untracked for the next step to add with no
                 // change of its own.
                 writeFile(batch + QStringLiteral("0010-Paragraphe.txt"), kParagraph + "      * fin\r\n");
                 writeFile(batch + QStringLiteral("0020-Section.txt"), "pas encore\r\n"); // left out
             },
             {QStringLiteral("Cobol/Batch/0010-Paragraphe.txt")},
             "M\tCobol/Batch/0010-Paragraphe.txt\n"},
            {"Ajoute Cobol/Batch/Section",
             [] {},
             {QStringLiteral("Cobol/Batch/0020-Section.txt")},
             "A\tCobol/Batch/0020-Section.txt\n"},
            {"Renomme Cobol/Batch/Section en Sections",
             [&] {
                 // Both the old and the new path are passed, so the deletion and the addition land
                 // in one commit and "show -M" reports R100 for the unchanged content.
                 QVERIFY(QFile::rename(batch + QStringLiteral("0020-Section.txt"),
                                       batch + QStringLiteral("0020-Sections.txt")));
             },
             {QStringLiteral("Cobol/Batch/0020-Section.txt"),
              QStringLiteral("Cobol/Batch/0020-Sections.txt")},
             "R100\tCobol/Batch/0020-Section.txt\tCobol/Batch/0020-Sections.txt\n"},
            {"Déplace Cobol/Batch vers Cobol/Lot",
             [&] {
                 // A folder rename passes the two folder paths; every file beneath them is
                 // committed, each shown as a 100% rename.
                 QVERIFY(QDir(lib + QStringLiteral("/Cobol"))
                             .rename(QStringLiteral("Batch"), QStringLiteral("Lot")));
             },
             {QStringLiteral("Cobol/Batch"), QStringLiteral("Cobol/Lot")},
             "R100\tCobol/Batch/0010-Paragraphe.txt\tCobol/Lot/0010-Paragraphe.txt\n"
             "R100\tCobol/Batch/0020-Sections.txt\tCobol/Lot/0020-Sections.txt\n"},
            {"Supprime Cobol/Lot/Sections",
             [&] { QVERIFY(QFile::remove(lib + QStringLiteral("/Cobol/Lot/0020-Sections.txt"))); },
             {QStringLiteral("Cobol/Lot/0020-Sections.txt")},
             "D\tCobol/Lot/0020-Sections.txt\n"},
        };
        // Each step applies its change and commits; "git show" then prints "author|subject", a
        // blank line and the name-status lines, e.g. "Solo|Modifie
        // Cobol/Batch/Paragraphe\n\nM\tCobol/Batch/0010-Paragraphe.txt\n".
        for (const Step& step : steps) {
            step.change();
            const platform::GitOutcome outcome =
                history.commitPaths(step.paths, QString::fromUtf8(step.message));
            QVERIFY2(outcome.ok(), qPrintable(outcome.message()));
            QCOMPARE(git(lib, {QStringLiteral("show"), QStringLiteral("-M"),
                               QStringLiteral("--format=%an|%s"), QStringLiteral("--name-status")}),
                     QByteArray("Solo|") + step.message + "\n\n" + step.expectedNames);
        }
        // Nothing changed: no commit, no failure.
        const QString before = head(lib);
        // The path's content already matches HEAD: commitPaths succeeds without creating an empty
        // commit, so HEAD and status stay as they were.
        QVERIFY(history.commitPaths({QStringLiteral("Cobol/Lot/0010-Paragraphe.txt")}, QStringLiteral("Rien"))
                    .ok());
        QCOMPARE(head(lib), before);
        QCOMPARE(status(lib), QByteArray());
    }

    // "Créer l'historique" in a library whose own .gitattributes says "* text=auto": the library's rule is
    // added after the user's lines, and the first commit holds the templates' bytes (CR+LF) as they are.
    void createdHistoryKeepsBytesWhateverAttributesSaid() {
        // The user's "* text=auto" would ordinarily make git turn CR+LF into LF when adding the
        // template.
        const QString lib = root_.path() + QStringLiteral("/textauto/Gabarit");
        writeFile(lib + QStringLiteral("/Cobol/Batch/F010-A.txt"), kParagraph);
        writeFile(lib + QStringLiteral("/.gitattributes"), "* text=auto\n");
        // This global identity is not removed here; the next test sets it again and unsets it
        // after its commit.
        git(home(), {QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("user.name"),
                     QStringLiteral("Solo")});
        git(home(), {QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("user.email"),
                     QStringLiteral("solo@example.org")});
        GitLibrary history(lib);
        const platform::GitOutcome created = history.init(QStringLiteral("Crée la bibliothèque"));
        QVERIFY2(created.ok(), qPrintable(created.message()));
        // Guards the test's premise: without CR+LF in the content the byte comparison below would
        // prove nothing.
        QVERIFY(kParagraph.contains("\r\n"));
        // HEAD's blob holds the CR+LF bytes, so the library's rule already applied when the first
        // commit was made.
        QCOMPARE(git(lib, {QStringLiteral("cat-file"), QStringLiteral("blob"),
                           QStringLiteral("HEAD:Cobol/Batch/F010-A.txt")}),
                 kParagraph);
        // The user's line must stay first and "* -text" come last; in gitattributes a later
        // matching line wins, so -text overrides text=auto for every file.
        const QByteArray attributes = readFile(lib + QStringLiteral("/.gitattributes"));
        QVERIFY2(attributes.startsWith("* text=auto\n") && attributes.endsWith("\n* -text\n"),
                 attributes.constData());
        // Clean status: no renormalisation makes the committed file look modified afterwards.
        QCOMPARE(status(lib), QByteArray());
    }

    // The history never holds an editor's lock or a killed save's temporary file (the library's own ignore
    // rules, added to the user's), and no command runs the repository's fsmonitor program.
    void locksAndTemporaryFilesStayOutAndNoFsmonitorRuns() {
        // The library holds a template, a lock file named like an editor's, a half-written save
        // file and a user's ignore rule.
        const QString lib = root_.path() + QStringLiteral("/ignores/Gabarit");
        const QString batch = lib + QStringLiteral("/Cobol/Batch/");
        writeFile(batch + QStringLiteral("F010-A.txt"), kParagraph);
        writeFile(batch + QStringLiteral(".~lock.F010-A.txt#"), "alice\nposte\n42\n2026-12-15T10:00:00Z\n");
        // Named with the ".quipstack-" part that also marks the save's temporary files in
        // tst_full_disk, holding a partial content.
        writeFile(batch + QStringLiteral("F010-A.txt.quipstack-poste-42.tmp"), "moitié");
        // Written without a final newline; the check below shows the library's rules were added
        // after a newline, keeping "*.bak" a line of its own.
        writeFile(lib + QStringLiteral("/.gitignore"), "*.bak");
        GitLibrary history(lib);
        git(home(), {QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("user.name"),
                     QStringLiteral("Solo")});
        git(home(), {QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("user.email"),
                     QStringLiteral("solo@example.org")});
        const platform::GitOutcome created = history.init(QStringLiteral("Crée la bibliothèque"));
        QVERIFY2(created.ok(), qPrintable(created.message()));
        // Only the two rule files and the template are tracked; neither the lock nor the temporary
        // file was added.
        QCOMPARE(git(lib, {QStringLiteral("ls-files")}),
                 QByteArray(".gitattributes\n.gitignore\nCobol/Batch/F010-A.txt\n"));
        QVERIFY(readFile(lib + QStringLiteral("/.gitignore")).startsWith("*.bak\n"));
        QCOMPARE(status(lib), QByteArray()); // the lock and the temporary file are not even untracked

        // The script creates this file whenever it runs, so its absence afterwards proves it was
        // never invoked.
        const QString ran = root_.path() + QStringLiteral("/fsmonitor-ran");
        writeFile(root_.path() + QStringLiteral("/fsmonitor.sh"),
                  "#!/bin/sh\ntouch '" + QFile::encodeName(ran) + "'\necho 0\n");
        // Made executable by its owner so git could run it if a command honoured core.fsmonitor.
        QFile::setPermissions(root_.path() + QStringLiteral("/fsmonitor.sh"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Set in the repository's own configuration, where a cloned or shared repository would
        // carry it.
        git(lib, {QStringLiteral("config"), QStringLiteral("core.fsmonitor"),
                  root_.path() + QStringLiteral("/fsmonitor.sh")});
        writeFile(batch + QStringLiteral("F010-A.txt"), kParagraph + "      * fin\r\n");
        // A commit made with the fsmonitor configured; success and no marker file together show
        // the library's commands never ran it.
        const platform::GitOutcome committed =
            history.commitPaths({QStringLiteral("Cobol/Batch/F010-A.txt")}, QStringLiteral("Modifie A"));
        // The global identity is removed before any check, so a failing check here does not leave
        // it for later tests.
        git(home(), {QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("--unset"),
                     QStringLiteral("user.name")});
        git(home(), {QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("--unset"),
                     QStringLiteral("user.email")});
        QVERIFY2(committed.ok(), qPrintable(committed.message()));
        QVERIFY(!QFile::exists(ran));
    }

    // Every version of a template, across a rename, and a restore that rewrites nothing.
    void historyAndRestore() {
        const QString remote = bareRemote(QStringLiteral("history"));
        // Alice is the local identity of the first commit; the bare remote is still empty.
        const QString work = clone(remote, QStringLiteral("historian"), QStringLiteral("Alice"));
        const QString lib = work + QStringLiteral("/Gabarit");
        GitLibrary history(lib);
        const QString first = QStringLiteral("Cobol/Batch/0010-Paragraphe.txt");
        const QString renamed = QStringLiteral("Cobol/Batch/0020-Paragraphe.txt");
        // The third version mixes a lone CR and an LF, so contentAt must return stored bytes
        // exactly.
        const QList<QByteArray> versions = {kParagraph, kParagraph + "      * deux\r\n",
                                            QByteArray("trois\rmixed\n")};
        writeFile(lib + u'/' + first, versions[0]);
        QVERIFY(history.commitPaths({first}, QStringLiteral("Ajoute Cobol/Batch/Paragraphe")).ok());
        // Bruno authors the next two commits, so the history reads Bruno, Bruno, Alice from newest
        // to oldest.
        git(lib, {QStringLiteral("config"), QStringLiteral("user.name"), QStringLiteral("Bruno")});
        writeFile(lib + u'/' + first, versions[1]);
        // The content changes and the file moves in one commit; history must still follow it back
        // to the first path.
        QVERIFY(QFile::rename(lib + u'/' + first, lib + u'/' + renamed));
        QVERIFY(history.commitPaths({first, renamed}, QStringLiteral("Déplace Cobol/Batch/Paragraphe")).ok());
        writeFile(lib + u'/' + renamed, versions[2]);
        QVERIFY(history.commitPaths({renamed}, QStringLiteral("Modifie Cobol/Batch/Paragraphe")).ok());

        platform::GitOutcome outcome;
        // Newest first across the rename, each revision carrying the path the file had in that
        // commit; the outcome pointer receives success or failure.
        const QList<platform::GitRevision> revisions = history.history(renamed, &outcome);
        QVERIFY(outcome.ok());
        QCOMPARE(revisions.size(), 3);
        const QStringList authors = {QStringLiteral("Bruno"), QStringLiteral("Bruno"),
                                     QStringLiteral("Alice")};
        const QStringList messages = {QStringLiteral("Modifie Cobol/Batch/Paragraphe"),
                                      QStringLiteral("Déplace Cobol/Batch/Paragraphe"),
                                      QStringLiteral("Ajoute Cobol/Batch/Paragraphe")};
        const QStringList paths = {renamed, renamed, first};
        // Index i holds version 2 - i: revisions[0] is the newest (versions[2]) and revisions[2]
        // the oldest (versions[0], at the first path).
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(revisions[i].author, authors[i]);
            QCOMPARE(revisions[i].message, messages[i]);
            QCOMPARE(revisions[i].path, paths[i]);
            QVERIFY(revisions[i].date.isValid());
            QCOMPARE(history.contentAt(revisions[i].id, revisions[i].path), versions[2 - i]);
        }
        // A path absent from that revision yields a value that tests false.
        QVERIFY(!history.contentAt(revisions[0].id, QStringLiteral("Cobol/Batch/nothing.txt")));

        // Restore writes the chosen revision's bytes at the current path and records them as a new
        // commit on top of HEAD.
        const QString before = head(lib);
        QVERIFY(
            history.restore(renamed, revisions[2], QStringLiteral("Restaure Cobol/Batch/Paragraphe")).ok());
        // The file holds the oldest bytes again and status is empty, so the restored content is
        // committed.
        QCOMPARE(readFile(lib + u'/' + renamed), versions[0]);
        QCOMPARE(status(lib), QByteArray());
        const QList<platform::GitRevision> after = history.history(renamed);
        // Four entries: the restore added one commit and the three earlier revisions remain.
        QCOMPARE(after.size(), 4);
        QCOMPARE(after[0].message, QStringLiteral("Restaure Cobol/Batch/Paragraphe"));
        // The former newest revision keeps its id in second place, and HEAD~1 is the commit that
        // was HEAD before the restore.
        QCOMPARE(after[1].id, revisions[0].id); // nothing rewritten
        QCOMPARE(git(lib, {QStringLiteral("rev-parse"), QStringLiteral("HEAD~1")}).trimmed(),
                 before.toLatin1());
    }

    // Two users share a bare remote: separate changes meet; the same template changed by both is shown as
    // both versions and ends as the user's choice, never with conflict markers.
    void twoUsersSync() {
        // Alice's library lives in the Gabarit subfolder of her clone of the shared bare remote.
        const QString remote = bareRemote(QStringLiteral("team"));
        const QString alice =
            clone(remote, QStringLiteral("alice"), QStringLiteral("Alice")) + QStringLiteral("/Gabarit");
        const QString a = QStringLiteral("Cobol/Batch/0010-Paragraphe.txt");
        const QString b = QStringLiteral("Cobol/Batch/0020-Section.txt");
        writeFile(alice + u'/' + a, kParagraph);
        writeFile(alice + u'/' + b, "       SECTION.\r\n");
        GitLibrary aliceHistory(alice);
        // A folder path commits every file beneath it, here both templates.
        QVERIFY(
            aliceHistory.commitPaths({QStringLiteral("Cobol")}, QStringLiteral("Ajoute Cobol/Batch")).ok());
        // The spy records each progress signal; the last one carries the success sentence.
        QSignalSpy steps(&aliceHistory, &GitLibrary::progress);
        // The first sync pushes Alice's commit into the empty remote.
        store::SyncReport first = store::syncLibrary(aliceHistory);
        QVERIFY2(first.ok(), qPrintable(first.message() + first.detail));
        QVERIFY(!steps.isEmpty());
        QCOMPARE(steps.constLast().at(0).toString(), QStringLiteral("Bibliothèque synchronisée."));

        // Bruno clones after Alice's push, so he starts with her templates.
        const QString bruno =
            clone(remote, QStringLiteral("bruno"), QStringLiteral("Bruno")) + QStringLiteral("/Gabarit");
        GitLibrary brunoHistory(bruno);
        QCOMPARE(readFile(bruno + u'/' + a), kParagraph);
        // An empty reason means sync is available: a work tree with a remote.
        QCOMPARE(brunoHistory.syncUnavailableReason(), QString());

        // Different templates: both changes end on both sides.
        writeFile(alice + u'/' + a, kParagraph + "      * Alice\r\n");
        // Alice changes a and pushes; Bruno changes only b, so the two commits touch different
        // files.
        QVERIFY(aliceHistory.commitPaths({a}, QStringLiteral("Modifie Cobol/Batch/Paragraphe")).ok());
        QVERIFY(store::syncLibrary(aliceHistory).ok());
        writeFile(bruno + u'/' + b, "       SECTION.\r\n      * Bruno\r\n");
        QVERIFY(brunoHistory.commitPaths({b}, QStringLiteral("Modifie Cobol/Batch/Section")).ok());
        // Bruno is behind the remote; his sync brings in Alice's commit beside his own and sends
        // the result.
        const store::SyncReport rebased = store::syncLibrary(brunoHistory);
        QVERIFY2(rebased.ok(), qPrintable(rebased.message() + rebased.detail));
        QCOMPARE(readFile(bruno + u'/' + a), kParagraph + "      * Alice\r\n");
        // Alice's sync then receives Bruno's change to b.
        QVERIFY(store::syncLibrary(aliceHistory).ok());
        QCOMPARE(readFile(alice + u'/' + b), QByteArray("       SECTION.\r\n      * Bruno\r\n"));

        // The same template on both sides.
        const QByteArray aliceText = kParagraph + "      * version d'Alice\r\n";
        const QByteArray brunoText = kParagraph + "      * version de Bruno\r\n";
        writeFile(alice + u'/' + a, aliceText);
        QVERIFY(aliceHistory.commitPaths({a}, QStringLiteral("Modifie Cobol/Batch/Paragraphe")).ok());
        QVERIFY(store::syncLibrary(aliceHistory).ok());
        writeFile(bruno + u'/' + a, brunoText);
        QVERIFY(brunoHistory.commitPaths({a}, QStringLiteral("Modifie Cobol/Batch/Paragraphe")).ok());
        const QString brunoBefore = head(bruno);
        // Both changed a since the common version, so sync stops with Conflict and one question
        // per file, identified and placed by its path.
        const store::SyncReport conflict = store::syncLibrary(brunoHistory);
        QCOMPARE(conflict.failure, GitFailure::Conflict);
        QCOMPARE(conflict.questions.size(), 1);
        QCOMPARE(conflict.questions[0].id, a);
        QCOMPARE(conflict.questions[0].place, a);
        QCOMPARE(conflict.questions[0].mine, brunoText);
        QCOMPARE(conflict.questions[0].theirs, aliceText);
        // The base is the version both started from: Alice's text from the previous round.
        QCOMPARE(conflict.questions[0].base, kParagraph + "      * Alice\r\n");
        // The author of the remote side's change, shown with their version.
        QCOMPARE(conflict.questions[0].theirAuthor, QStringLiteral("Alice"));
        // As before the sync: same commit, same bytes, nothing staged, no rebase left behind.
        QCOMPARE(head(bruno), brunoBefore);
        QCOMPARE(readFile(bruno + u'/' + a), brunoText);
        QCOMPARE(status(bruno), QByteArray());
        // Gabarit is a subfolder of the work tree, so the repository's .git is one level up; no
        // interrupted rebase state is left there.
        QVERIFY(!QDir(bruno + QStringLiteral("/../.git/rebase-merge")).exists());

        // Bruno edits the result from both versions.
        const QByteArray kept = kParagraph + "      * version d'Alice\r\n      * version de Bruno\r\n";
        // The second sync carries an answer keyed by the question's id; Edited takes the given
        // bytes as the result.
        const store::SyncReport resolved =
            store::syncLibrary(brunoHistory, {{a, {store::SyncChoice::Edited, kept}}});
        QVERIFY2(resolved.ok(), qPrintable(resolved.message() + resolved.detail));
        QCOMPARE(readFile(bruno + u'/' + a), kept);
        QCOMPARE(status(bruno), QByteArray());
        // Alice's sync brings the resolved text, and her full log across all refs contains no
        // conflict markers.
        QVERIFY(store::syncLibrary(aliceHistory).ok());
        QCOMPARE(readFile(alice + u'/' + a), kept);
        QVERIFY(!git(alice, {QStringLiteral("log"), QStringLiteral("-p"), QStringLiteral("--all")})
                     .contains("<<<<<<<"));

        // Keeping the teammate's version as is: the result is the team's text, and Alice's next sync a
        // fast-forward.
        writeFile(alice + u'/' + b, "       SECTION.\r\n      * Alice 2\r\n");
        QVERIFY(aliceHistory.commitPaths({b}, QStringLiteral("Modifie Cobol/Batch/Section")).ok());
        QVERIFY(store::syncLibrary(aliceHistory).ok());
        writeFile(bruno + u'/' + b, "       SECTION.\r\n      * Bruno 2\r\n");
        QVERIFY(brunoHistory.commitPaths({b}, QStringLiteral("Modifie Cobol/Batch/Section")).ok());
        // Both changed b again, so the first sync stops with a conflict before the answer is
        // given.
        QCOMPARE(store::syncLibrary(brunoHistory).failure, GitFailure::Conflict);
        // KeepTheirs needs no content: the result is the remote's text, here Alice's second
        // version.
        const store::SyncReport theirs =
            store::syncLibrary(brunoHistory, {{b, {store::SyncChoice::KeepTheirs, {}}}});
        QVERIFY2(theirs.ok(), qPrintable(theirs.message() + theirs.detail));
        QCOMPARE(readFile(bruno + u'/' + b), QByteArray("       SECTION.\r\n      * Alice 2\r\n"));
        QCOMPARE(status(bruno), QByteArray());
        QVERIFY(store::syncLibrary(aliceHistory).ok());
        // Both clones end on the same commit once Alice has synced.
        QCOMPARE(head(bruno), head(alice));

        // Saved changes left out of the history: recorded first, then sent.
        writeFile(bruno + u'/' + a, "brouillon\r\n");
        // a was saved but never committed; the sync commits it first, lists it in recorded, then
        // sends it.
        const store::SyncReport recorded = store::syncLibrary(brunoHistory);
        QVERIFY2(recorded.ok(), qPrintable(recorded.message() + recorded.detail));
        QCOMPARE(recorded.recorded, QStringList{a});
        QVERIFY(store::syncLibrary(aliceHistory).ok());
        QCOMPARE(readFile(alice + u'/' + a), QByteArray("brouillon\r\n"));
    }

    // Each failure class of git: its own French message, and the library as it was.
    void failuresLeaveTheLibraryAsItWas_data() {
        // Each row names a way of breaking git and the failure class it must produce.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("expected");
        QTest::newRow("git not installed") << QStringLiteral("no-git") << int(GitFailure::NotInstalled);
        QTest::newRow("no identity") << QStringLiteral("no-identity") << int(GitFailure::NoIdentity);
        QTest::newRow("network down") << QStringLiteral("closed-port") << int(GitFailure::NetworkDown);
        QTest::newRow("authentication refused")
            << QStringLiteral("401") << int(GitFailure::AuthenticationFailed);
        QTest::newRow("remote silent: timeout") << QStringLiteral("silent") << int(GitFailure::Timeout);
        QTest::newRow("cancelled") << QStringLiteral("cancel") << int(GitFailure::Canceled);
    }
    void failuresLeaveTheLibraryAsItWas() {
        QFETCH(QString, kind);
        QFETCH(int, expected);
        // Remote and clone names come from a hash of the kind, so each row gets its own folders in
        // the shared root.
        const QString remote = bareRemote(QStringLiteral("failures-") + QString::number(qHash(kind)));
        const QString work =
            clone(remote, QStringLiteral("f-") + QString::number(qHash(kind)),
                  kind == QStringLiteral("no-identity") ? QString() : QStringLiteral("Alice"));
        const QString lib = work + QStringLiteral("/Gabarit");
        const QString path = QStringLiteral("Cobol/Batch/0010-Paragraphe.txt");
        writeFile(lib + u'/' + path, kParagraph);
        // Other rows first commit and push, so the library has a HEAD and a working remote before
        // it is redirected.
        if (kind != QStringLiteral("no-identity")) {
            GitLibrary setup(lib);
            QVERIFY(setup.commitPaths({path}, QStringLiteral("Ajoute")).ok());
            QVERIFY(store::syncLibrary(setup).ok());
        }
        // Both servers exist for every row and live until the function ends, keeping any
        // connection git opens served or held.
        FakeRemote refusing(true);
        FakeRemote silent(false);
        if (kind == QStringLiteral("closed-port")) {
            // Binds a free loopback port only to learn its number, then releases it.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            const quint16 port = probe.serverPort();
            probe.close(); // nothing listens there now
            git(work, {QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"),
                       QStringLiteral("http://127.0.0.1:%1/library.git").arg(port)});
        } else if (kind == QStringLiteral("401")) {
            git(work, {QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"),
                       refusing.url()});
        } else if (kind == QStringLiteral("silent") || kind == QStringLiteral("cancel")) {
            git(work, {QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"),
                       silent.url()});
        }
        // The no-identity row never committed, so no HEAD is read and the check below compares
        // empty strings.
        const QString before = kind == QStringLiteral("no-identity") ? QString() : head(lib);
        const QByteArray statusBefore = status(lib);

        // The no-git row gives GitLibrary a path where no git program exists; other rows pass an
        // empty string.
        GitLibrary history(lib, kind == QStringLiteral("no-git") ? root_.path() + QStringLiteral("/no/git")
                                                                 : QString());
        // The silent row uses a 1500 ms limit so its timeout comes quickly; the cancel row keeps
        // 20000 ms so the cancel at 500 ms fires first.
        history.setTimeouts(10000, kind == QStringLiteral("silent") ? 1500 : 20000);
        // The single-shot timer can only fire while the event loop runs, so this row needs
        // syncLibrary to process events while waiting for git.
        if (kind == QStringLiteral("cancel"))
            QTimer::singleShot(500, &history, &GitLibrary::cancel);
        platform::GitOutcome outcome;
        // The missing identity shows up on a commit, with no remote involved.
        if (kind == QStringLiteral("no-identity")) {
            outcome = history.commitPaths({path}, QStringLiteral("Ajoute"));
        } else {
            outcome = store::syncLibrary(history);
            // Without git, the sync reason and commitPaths also report NotInstalled, and the
            // folder is not taken as a work tree.
            if (kind == QStringLiteral("no-git")) {
                QCOMPARE(history.syncUnavailableReason(),
                         platform::gitFailureMessage(GitFailure::NotInstalled));
                QCOMPARE(history.commitPaths({path}, QStringLiteral("x")).failure, GitFailure::NotInstalled);
                QVERIFY(!history.isWorkTree());
            }
        }
        // The data column stores the class as an int, so the comparison is made as int.
        QCOMPARE(int(outcome.failure), expected);
        QCOMPARE(outcome.message(), platform::gitFailureMessage(GitFailure(expected)));
        QVERIFY(!outcome.message().isEmpty());
        // Same HEAD and status as before: the failure left no commit and changed no file.
        QCOMPARE(kind == QStringLiteral("no-identity") ? QString() : head(lib), before);
        QCOMPARE(status(lib), statusBefore);
    }

    // Git's own words (C locale) for each class, as git 2.39 and OpenSSH print them.
    void classifiesGitMessages_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("expected");
        // Adds one row from a UTF-8 message text and its expected class.
        const auto row = [](const char* name, const char* text, GitFailure failure) {
            QTest::newRow(name) << QString::fromUtf8(text) << int(failure);
        };
        row("identity", "Author identity unknown\n\n*** Please tell me who you are.", GitFailure::NoIdentity);
        row("no email", "fatal: unable to auto-detect email address (got 'u@h.(none)')",
            GitFailure::NoIdentity);
        row("https auth", "fatal: Authentication failed for 'https://git.example.org/lib.git/'",
            GitFailure::AuthenticationFailed);
        row("ssh key",
            "git@example.org: Permission denied (publickey).\nfatal: Could not read from remote "
            "repository.",
            GitFailure::AuthenticationFailed);
        row("host key", "Host key verification failed.\nfatal: Could not read from remote repository.",
            GitFailure::AuthenticationFailed);
        row("dns", "fatal: unable to access 'https://x/': Could not resolve host: x",
            GitFailure::NetworkDown);
        row("ssh dns", "ssh: Could not resolve hostname x: Name or service not known",
            GitFailure::NetworkDown);
        row("unreachable", "ssh: connect to host x port 22: Network is unreachable", GitFailure::NetworkDown);
        // "fetch first" means the remote has commits the local branch lacks: Rejected, distinct
        // from a hook's "[remote rejected]" further down.
        row("rejected", " ! [rejected]        main -> main (fetch first)\nerror: failed to push some refs",
            GitFailure::Rejected);
        row("no repository", "fatal: not a git repository (or any of the parent directories): .git",
            GitFailure::NotAWorkTree);
        // This text shares "Could not read from remote repository" with the two SSH rows above yet
        // expects another class, so that line alone cannot decide.
        row("remote path",
            "fatal: '/srv/equipe.git' does not appear to be a git repository\nfatal: Could not "
            "read from remote repository.\n\nPlease make sure you have the correct access rights\nand the "
            "repository exists.",
            GitFailure::RemoteNotFound);
        row("remote url", "remote: Repository not found.\nfatal: repository 'https://x/lib.git/' not found",
            GitFailure::RemoteNotFound);
        row("refusing hook",
            "remote: non\nTo /r.git\n ! [remote rejected] main -> main (pre-receive hook "
            "declined)\nerror: failed to push some refs to '/r.git'",
            GitFailure::RemoteRefused);
        row("index lock",
            "fatal: Unable to create '/w/.git/index.lock': File exists.\n\nAnother git process "
            "seems to be running",
            GitFailure::IndexLocked);
        // An unrecognised fatal message falls into Other.
        row("other", "fatal: something else", GitFailure::Other);
    }
    void classifiesGitMessages() {
        QFETCH(QString, message);
        QFETCH(int, expected);
        // The whole stderr text is classified at once, including messages that span several lines.
        QCOMPARE(int(platform::classifyGitError(message)), expected);
    }

    // The sentence said: French, with git's own verdict where it helps, never a sentence's English tail.
    void failureSentences_data() {
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("expected");
        // An unclassified failure gets the generic sentence plus git's first line in parentheses,
        // with the English advice lines dropped.
        QTest::newRow("an unclassified failure: git's verdict line")
            << QStringLiteral(
                   "fatal: bad object HEAD\nPlease make sure you have the correct access rights\nand "
                   "the repository exists.")
            << QStringLiteral("Git a échoué. (fatal: bad object HEAD)");
        // Here only the class's own sentence is expected, with no detail added.
        QTest::newRow("a remote path with no repository")
            << QStringLiteral(
                   "fatal: '/srv/x.git' does not appear to be a git repository\nfatal: Could not read "
                   "from remote repository.\n\nPlease make sure you have the correct access "
                   "rights\nand the repository exists.")
            << platform::gitFailureMessage(GitFailure::RemoteNotFound);
        // The hook's words are appended without git's "remote: " prefix.
        QTest::newRow("a refusing hook: its own words")
            << QStringLiteral("remote: refusé par la règle\nTo /r.git\n ! [remote rejected] main -> main "
                              "(pre-receive hook declined)\nerror: failed to push some refs to '/r.git'")
            << platform::gitFailureMessage(GitFailure::RemoteRefused) +
                   QStringLiteral(" (refusé par la règle)");
        // The lock file's path is appended so the user knows which file is in the way.
        QTest::newRow("a lock: where it is and what to do")
            << QStringLiteral("fatal: Unable to create '/w/.git/index.lock': File exists.")
            << platform::gitFailureMessage(GitFailure::IndexLocked) + QStringLiteral(" (/w/.git/index.lock)");
    }
    void failureSentences() {
        QFETCH(QString, detail);
        QFETCH(QString, expected);
        platform::GitOutcome outcome;
        // The outcome is filled as a failing command would leave it: the class from the text and
        // the raw text as detail; message() builds the sentence from both.
        outcome.failure = platform::classifyGitError(detail);
        outcome.detail = detail;
        QCOMPARE(outcome.message(), expected);
    }
};

// Provides the application object and event loop that the fake servers, the timer and the signal
// spy rely on.
QTEST_MAIN(TestGitLibrary)
#include "tst_git_library.moc"
