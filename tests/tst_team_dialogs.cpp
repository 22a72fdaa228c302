// The editor's rooms for a team, offscreen over real git: the sync dialog with its conflict choices, a
// template's history with restore, the check report opening its entries.
#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <QUndoStack>

#include "editor/EditorWindow.h"
#include "editor/LibraryHistory.h"
#include "editor/TeamCommands.h"
#include "editor/TeamDialogs.h"
#include "editor/TemplateEditor.h"
#include "platform/GitLibrary.h"
#include "platform/MessageBox.h"
#include "platform/Question.h"
#include "platform/TemplateLocks.h"
#include "store/FileSteps.h"
#include "store/Library.h"
#include "store/LibraryPlans.h"
#include "store/LibrarySync.h"

namespace {

// Runs git in `folder`, allowing it up to 30 s, and returns only its standard output. The exit
// code and standard error are dropped, so callers judge success by later git queries or by file
// contents.
QByteArray git(const QString& folder, const QStringList& arguments) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("git"), arguments);
    process.waitForFinished(30000);
    return process.readAllStandardOutput();
}

// Creates the parent folders first, so a template can be written straight into a category and
// language folder that does not exist yet.
void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // QVERIFY here returns only from writeFile: a failed open marks the test failed, but the
    // caller goes on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // An unreadable or absent file reads as the sentinel "<missing>", so a deleted template can be
    // compared like any content, as the deletion rows of syncConflictChoices do.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The one template every team starts with, relative to the library folder, in the form commitPaths
// and the git commands below take it.
const QString kPath = QStringLiteral("Cobol/Batch/F010-Paragraphe.txt");

// Drops a trailing ".txt" so a file name can be matched against messages that name objects without
// it, e.g. "F011-Paragraphe.txt" becomes "F011-Paragraphe".
QString withoutTxt(const QString& name) {
    return name.endsWith(QLatin1String(".txt")) ? name.chopped(4) : name;
}

// Work queued on git's thread done and its results delivered.
void settle(const platform::GitLibrary& git) {
    // QTRY polls while running the event loop, so results that git's thread posts back are
    // delivered before the test reads them.
    QTRY_VERIFY_WITH_TIMEOUT(!git.busy(), 60000);
}

// One sync through the dialog, waited for as the user would (the event loop runs all along).
void runDialog(editor::SyncDialog& dialog, const std::function<void()>& act) {
    // The spy exists before `act` runs, so an end signalled during `act` itself is still counted.
    QSignalSpy finished(&dialog, &editor::SyncDialog::syncEnded);
    act();
    // Accepts an end already counted during `act`, for which wait would report nothing new.
    QVERIFY(finished.wait(60000) || finished.count() > 0);
}

// The status stays -1 when the command timed out or crashed, which no real exit code matches.
struct CommandRun {
    int status = -1;
    QString out;
    QString err;
};

// `quipstack sync` on a library, as a script would run it.
CommandRun syncCommand(const QString& library) {
    QProcess process;
    // Display variables are removed so the executable runs as a script would, with no display to
    // reach.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(QUIPSTACK_EXECUTABLE),
                  {QStringLiteral("sync"), QStringLiteral("--library"), library});
    // A run that takes over 120 s or does not exit normally gives the default CommandRun: status
    // -1, empty output.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// A web server with no repository: every request answered "404 Not Found".
class NoRepositoryServer : public QTcpServer {
public:
    // Answers every HTTP request with 404, so git over http reaches a server but finds no
    // repository there.
    NoRepositoryServer() {
        // Listening on port 0 of localhost lets the system pick a free port, which url() reads
        // back.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                // Each chunk of request data is read and answered with an empty 404; the socket is
                // never closed by the server.
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    socket->readAll();
                    socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
                    socket->flush();
                });
            }
        });
    }
    // The path after the port is arbitrary, since every request gets the same 404.
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/equipe.git").arg(serverPort()); }
};

// "Partager…" chosen in the window, the address typed and the button clicked as the user would.
editor::ShareDialog* shareThroughWindow(editor::EditorWindow& window, const QString& address,
                                        bool wait = true) {
    // The action is triggered as the menu entry would be, which is expected to open a ShareDialog
    // as a child of the window.
    window.action(QStringLiteral("MnPartager"))->trigger();
    const QList<editor::ShareDialog*> dialogs = window.findChildren<editor::ShareDialog*>();
    if (dialogs.isEmpty())
        return nullptr;
    // The last dialog found is taken as the one this call opened, so a second share in the same
    // window reads its own dialog.
    editor::ShareDialog* dialog = dialogs.constLast();
    // A dialog that is not exposed cannot receive the key and mouse events below, so the helper
    // reports failure as nullptr.
    if (!QTest::qWaitForWindowExposed(dialog))
        return nullptr;
    // The field is cleared first so the typed address does not add to an address the dialog may
    // already show.
    dialog->address()->clear();
    QTest::keyClicks(dialog->address(), address);
    QSignalSpy ended(dialog, &editor::ShareDialog::ended);
    QTest::mouseClick(dialog->shareButton(), Qt::LeftButton);
    // A refusal known before git starts (no address) ends within the click: no later signal to wait for.
    if (wait && ended.isEmpty() && !ended.wait(60000))
        return nullptr;
    return dialog;
}

} // namespace

// Each test builds its own repositories and libraries under root_, one temporary folder removed
// when the test object is destroyed.
class TestTeamDialogs : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    // Counts team setups, so every call gets fresh remote and clone folders; the "remote refuses"
    // case rebuilds the latest remote's path from this count.
    int clones_ = 0;

    // Two users' libraries on one bare remote, both holding `kPath` as `start`.
    std::pair<QString, QString> team(const QByteArray& start) {
        // `id` is shared by the remote and both clones of this setup, e.g. remote3.git, Alice3 and
        // Bruno3.
        const QString id = QString::number(++clones_);
        const QString remote = root_.path() + QStringLiteral("/remote") + id + QStringLiteral(".git");
        git(root_.path(), {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare"), remote});
        QStringList libraries;
        // Alice comes first: she clones the empty bare remote, commits the template and sends it.
        // Bruno's clone is made afterwards and so already holds `start`.
        for (const QString& user : {QStringLiteral("Alice"), QStringLiteral("Bruno")}) {
            const QString work = root_.path() + u'/' + user + id;
            git(root_.path(), {QStringLiteral("clone"), QStringLiteral("-q"), remote, work});
            git(work, {QStringLiteral("config"), QStringLiteral("user.name"), user});
            git(work, {QStringLiteral("config"), QStringLiteral("user.email"),
                       user + QStringLiteral("@example.org")});
            // The library is the Gabarit folder inside each clone, so the repository's root is its
            // parent. Tests reach the root through "/..", and git status lists paths under
            // "Gabarit/".
            libraries << work + QStringLiteral("/Gabarit");
            if (user == QStringLiteral("Alice")) {
                writeFile(libraries.constLast() + u'/' + kPath, start);
                // commitPaths takes paths relative to the library, and syncLibrary sends the
                // commit to the bare remote. A failure here only warns, so later checks fail
                // instead.
                platform::GitLibrary history(libraries.constLast());
                if (!history.commitPaths({kPath}, QStringLiteral("Ajoute")).ok() ||
                    !store::syncLibrary(history).ok())
                    qWarning("setting up the remote failed");
            }
        }
        // First Alice's library, then Bruno's, in the order of the loop.
        return {libraries[0], libraries[1]};
    }

    // Both change the template; Alice syncs first.
    // Alice's text "<deleted>": she deletes the template.
    void bothChange(const QString& alice, const QString& bruno, const QByteArray& aliceText,
                    const QByteArray& brunoText) {
        // Both wrappers work on the libraries returned by team(). Alice's change reaches the
        // remote, while Bruno's stays local, so his next sync meets the team's change to the same
        // file.
        platform::GitLibrary a(alice);
        platform::GitLibrary b(bruno);
        // "<deleted>" is a sentinel and is never written: the file is removed, and the commit
        // records the deletion.
        if (aliceText == "<deleted>")
            QVERIFY(QFile::remove(alice + u'/' + kPath));
        else
            writeFile(alice + u'/' + kPath, aliceText);
        QVERIFY(a.commitPaths({kPath}, QStringLiteral("Modifie")).ok());
        QVERIFY(store::syncLibrary(a).ok());
        // Bruno edits after Alice has synced, but his clone has not fetched, so both changes start
        // from the same base.
        writeFile(bruno + u'/' + kPath, brunoText);
        QVERIFY(b.commitPaths({kPath}, QStringLiteral("Modifie")).ok());
    }

    // One sync of `library` through the editor's dialog (each question answered by `answer`, which
    // clicks as the user would) or through `quipstack sync`.
    struct Synced {
        // Set from the dialog's final message, or from the command's exit status being 0.
        bool ok = false;
        QString said; // the dialog's message, or the command's standard output and error
        // Counted only on the dialog path: each time a pass ends on the conflict message.
        int questions = 0;
        QStringList sending;     // what goes, as listed before it went
        QByteArray remoteAtList; // the remote's branch while the list was shown (the dialog)
        QStringList filesAtList; // Cobol/Batch here while the list was shown (the dialog)
    };
    // Runs one whole sync of `library`. On the dialog path it answers each pause until the sync
    // ends or stops on some other message. `answer` is ignored on the command path.
    Synced syncThrough(const QString& through, const QString& library,
                       const std::function<void(editor::SyncDialog&)>& answer = {}) {
        Synced synced;
        if (through == QStringLiteral("command")) {
            const CommandRun run = syncCommand(library);
            synced.ok = run.status == 0;
            synced.said = run.out + run.err;
            // The command prints one "à envoyer : " line per item before sending; mid(12) drops
            // exactly that 12-character prefix.
            for (const QString& line : run.out.split(u'\n'))
                if (line.startsWith(QStringLiteral("à envoyer : ")))
                    synced.sending << line.mid(12);
            // Exit statuses 0 and 10 are the ones the tests expect from the command; any other
            // status is added to `said`, so assertions on it fail with the status shown.
            if (run.status != 0 && run.status != 10)
                synced.said += QStringLiteral("unexpected status %1").arg(run.status);
            return synced;
        }
        platform::GitLibrary history(library);
        editor::SyncDialog dialog(history);
        // The first pass runs until the dialog stops, either finished or paused on a question.
        runDialog(dialog, [&] { dialog.start(); });
        // The dialog is not running between passes. Each loop turn answers the pause the last pass
        // ended on, and any message other than a conflict or the sending list ends the loop.
        while (!dialog.running()) {
            // A fresh spy each turn, made before the answer that starts the next pass, counts only
            // that pass's end.
            QSignalSpy finished(&dialog, &editor::SyncDialog::syncEnded);
            // A conflict pause: the given `answer` clicks through it, otherwise both versions are
            // kept, the choice the command makes on its own.
            if (dialog.message() == platform::gitFailureMessage(platform::GitFailure::Conflict)) {
                ++synced.questions;
                if (answer)
                    answer(dialog);
                else
                    dialog.keepBothVersions();
            } else if (dialog.message() == platform::gitFailureMessage(platform::GitFailure::NotYetSent)) {
                // The list is up, nothing has gone yet: read it, then "Envoyer" as the user would.
                if (!dialog.sendingList()->isVisibleTo(&dialog) || !synced.sending.isEmpty())
                    break;
                // The list is copied once, while the remote and the files are still untouched; a
                // second NotYetSent pause breaks the loop instead of sending twice.
                for (int row = 0; row < dialog.sendingList()->count(); ++row)
                    synced.sending << dialog.sendingList()->item(row)->text();
                // ls-remote shows the remote's main at the moment the list is shown, for checking
                // later that nothing has gone yet.
                synced.remoteAtList = git(
                    library, {QStringLiteral("ls-remote"), QStringLiteral("origin"), QStringLiteral("main")});
                synced.filesAtList = batch(library);
                // Clicking "Envoyer" starts the pass that sends; its end is awaited at the bottom
                // of the loop.
                dialog.sendButton()->click();
            } else {
                // Success or any failure message: nothing is left to answer.
                break;
            }
            // Stops when no pass end arrives within 60 s, so a stuck dialog does not loop for
            // ever.
            if (!finished.wait(60000) && finished.isEmpty())
                break;
        }
        // Success is only the exact text the dialog shows after a full sync; every other message
        // counts as failed.
        synced.ok = dialog.message() == QStringLiteral("Bibliothèque synchronisée.");
        synced.said = dialog.message() + u'\n' + dialog.lines().join(u'\n');
        return synced;
    }

    // File names only, sorted by name, so two libraries can be compared directly.
    QStringList batch(const QString& library) {
        return QDir(library + QStringLiteral("/Cobol/Batch")).entryList(QDir::Files, QDir::Name);
    }

    // Commits everything under the library's Cobol folder, taking in new, changed, moved and
    // deleted templates in one commit.
    void commitAll(const QString& library, const QString& message) {
        platform::GitLibrary history(library);
        QVERIFY(history.commitPaths({QStringLiteral("Cobol")}, message).ok());
    }

private slots:
    // Runs once before every test: git's global and system configuration are isolated from the
    // machine running the tests.
    void initTestCase() {
        const QString home = root_.path() + QStringLiteral("/home");
        QDir().mkpath(home);
        // HOME and XDG_CONFIG_HOME point at an empty folder, so "git config --global" writes the
        // test's own file and user identities come only from what each test sets.
        qputenv("HOME", home.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", home.toLocal8Bit());
        // Ignores the system-wide git configuration.
        qputenv("GIT_CONFIG_NOSYSTEM", "1");
        // The users are the clones' own: nothing from the environment running the tests.
        for (const char* variable : {"GIT_AUTHOR_NAME", "GIT_AUTHOR_EMAIL", "GIT_COMMITTER_NAME",
                                     "GIT_COMMITTER_EMAIL", "GIT_DIR", "GIT_WORK_TREE", "EMAIL"})
            qunsetenv(variable);
        // New and bare repositories start on "main", which the tests' "ls-remote origin main" and
        // "main:Gabarit/..." rely on.
        git(home, {QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("init.defaultBranch"),
                   QStringLiteral("main")});
    }

    // Keeping the team's version: its bytes exactly; editing the result: the user's encoding and endings.
    void syncConflictChoices_data() {
        // aliceText is what the team's side commits, `choice` is the button Bruno uses, and
        // `expected` is the exact bytes both libraries must hold afterwards.
        QTest::addColumn<QByteArray>("aliceText");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QByteArray>("expected");
        // CR+LF endings and a byte above 0x7F. The expected column is raw bytes, so each row
        // checks what is written to disk, not the text shown.
        const QByteArray alice("A\r\nALICE \x80\r\n");
        QTest::newRow("keep the team's version") << alice << QStringLiteral("theirs") << alice;
        // Keeping mine gives back Bruno's committed bytes unchanged.
        QTest::newRow("keep mine") << alice << QStringLiteral("mine") << QByteArray("A\r\nBRUNO \xE9\r\n");
        // The typed result uses "\n" and Unicode characters, yet the expected bytes keep CR+LF and
        // single bytes, so the dialog must write the result in the user's file form.
        QTest::newRow("edit the result")
            << alice << QStringLiteral("edit") << QByteArray("A\r\nALICE \x80 BRUNO \xE9\r\n");
        // When the team deleted the template, keeping theirs means no file at all, which readFile
        // reports as "<missing>".
        QTest::newRow("the team deleted it: keep the deletion")
            << QByteArray("<deleted>") << QStringLiteral("theirs") << QByteArray("<missing>");
        QTest::newRow("the team deleted it: keep mine")
            << QByteArray("<deleted>") << QStringLiteral("mine") << QByteArray("A\r\nBRUNO \xE9\r\n");
    }
    void syncConflictChoices() {
        QFETCH(QByteArray, aliceText);
        QFETCH(QString, choice);
        QFETCH(QByteArray, expected);
        // The base version is "A\r\n"; both sides add a second line, or the team removes the file.
        const auto [alice, bruno] = team("A\r\n");
        bothChange(alice, bruno, aliceText, "A\r\nBRUNO \xE9\r\n");
        platform::GitLibrary history(bruno);
        editor::SyncDialog dialog(history);
        runDialog(dialog, [&] { dialog.start(); });
        // The first pass stops on the conflict with its view shown instead of ending the sync.
        QVERIFY(dialog.conflictView()->isVisibleTo(&dialog));
        // No git conflict markers are left in Bruno's working file while the question is open.
        QVERIFY(!readFile(bruno + u'/' + kPath).contains("<<<<<<<"));
        // The team's side says who and when.
        QVERIFY2(dialog.conflictView()->titles().contains(QStringLiteral("Version de l'équipe (Alice, ")),
                 qPrintable(dialog.conflictView()->titles()));
        // Both versions side by side, the differing line marked on each side; the result starts as mine.
        if (aliceText != "<deleted>") {
            // Only the second line differs between the sides, so index 1 is marked on each; for a
            // deletion the team's side has no lines to mark.
            QCOMPARE(dialog.conflictView()->markedLeft(), QList<int>{1});
            QCOMPARE(dialog.conflictView()->markedRight(), QList<int>{1});
        }
        // The result editor shows Bruno's version decoded, with "\n" endings, although his file
        // holds CR+LF and a single non-ASCII byte.
        QCOMPARE(dialog.resultEdit()->toPlainText(), QStringLiteral("A\nBRUNO \u00e9\n"));
        // keepTheirs and keepMine set the result; the edit case replaces it with typed text.
        if (choice == QStringLiteral("theirs"))
            dialog.keepTheirs();
        else if (choice == QStringLiteral("mine"))
            dialog.keepMine();
        else
            dialog.resultEdit()->setPlainText(QStringLiteral("A\nALICE \u20ac BRUNO \u00e9\n"));
        // Accepting the result finishes the merge; the pass then stops on the sending list instead
        // of sending.
        runDialog(dialog, [&] { dialog.acceptResult(); });
        QCOMPARE(dialog.message(), platform::gitFailureMessage(platform::GitFailure::NotYetSent));
        // The send button is clicked only once the list has been shown, so the push happens in
        // this second pass.
        runDialog(dialog, [&] { dialog.sendButton()->click(); });
        QCOMPARE(dialog.message(), QStringLiteral("Bibliothèque synchronisée."));
        QCOMPARE(readFile(bruno + u'/' + kPath), expected);
        // Empty porcelain output: the merge was committed in full and no conflict state or stray
        // file remains.
        QCOMPARE(git(bruno, {QStringLiteral("status"), QStringLiteral("--porcelain")}), QByteArray());
        platform::GitLibrary aliceHistory(alice);
        // Alice syncs afterwards and must receive exactly the bytes Bruno ended with.
        QVERIFY(store::syncLibrary(aliceHistory).ok());
        QCOMPARE(readFile(alice + u'/' + kPath), expected);
    }

    // A remote that hangs (an ssh that never answers, with a child of its own): the window stays usable while
    // git waits, a real click on "Annuler" ends git, ssh and its child at once, and the library is as it was.
    void cancelEndsGitAndItsChildren() {
        // Only Bruno's library is used; the team setup gives it a real history and remote to start
        // from.
        const auto [alice, bruno] = team("A\r\n");
        Q_UNUSED(alice)
        const QString pids = root_.path() + QStringLiteral("/ssh-pids");
        const QString fakeSsh = root_.path() + QStringLiteral("/hanging-ssh");
        // The fake ssh appends its own pid, starts a background sleep as its child, appends that
        // pid too, and waits on it. Two lines in the file therefore mean git has reached ssh and
        // the hang has begun.
        writeFile(fakeSsh, QStringLiteral("#!/bin/sh\necho $$ >> '%1'\nsleep 600 &\necho $! >> '%1'\nwait\n")
                               .arg(pids)
                               .toUtf8());
        // Owner-only permissions with execute, so git can run the script.
        QFile(fakeSsh).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner);
        // The remote is set on the repository root, the library's parent, to an ssh address under
        // the reserved .invalid domain; with GIT_SSH_COMMAND set below, git runs the script
        // instead of ssh.
        git(bruno + QStringLiteral("/.."),
            {QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"),
             QStringLiteral("ssh://équipe.invalid/lib.git")});
        // The commit checked out before the sync, compared at the end to show that the canceled
        // sync moved nothing.
        const QString headBefore =
            QString::fromUtf8(git(bruno, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}));
        qputenv("GIT_SSH_COMMAND", fakeSsh.toLocal8Bit());
        platform::GitLibrary history(bruno);
        history.setTimeouts(30000, 60000);
        editor::SyncDialog dialog(history);
        // The dialog is shown and exposed, so the mouse click below reaches a real window.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Made before start(), so an end signalled at any point is counted.
        QSignalSpy finished(&dialog, &editor::SyncDialog::syncEnded);
        // start() returns while the sync continues, which is why the test can poll the pid file
        // and then click Cancel.
        dialog.start();
        // git is waiting on the hanging ssh...
        QTRY_COMPARE_WITH_TIMEOUT(readFile(pids).count('\n'), 2, 30000);
        QVERIFY(dialog.running());
        QVERIFY(dialog.cancelButton()->isEnabled());
        // ...and a real click reaches the button meanwhile.
        QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
        QVERIFY(finished.wait(10000) || finished.count() == 1);
        // Later tests must not reach the hanging script.
        qunsetenv("GIT_SSH_COMMAND");
        // The message names the cancel and not some git error caused by killing the process.
        QCOMPARE(dialog.message(), platform::gitFailureMessage(platform::GitFailure::Canceled));
        // The step label ends on the same text as the message.
        QCOMPARE(dialog.stepLabel()->text(), dialog.message());
        // The bar stopped.
        QCOMPARE(dialog.progressBar()->maximum(), 100);
        // A pid counts as alive while /proc has an entry for it that is not a zombie.
        const auto alive = [](const QByteArray& pid) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
            if (!stat.open(QIODevice::ReadOnly))
                return false;
            const QByteArray fields = stat.readAll();
            // /proc/<pid>/stat reads "pid (name) state ...". The name may itself contain
            // parentheses, so the state letter is taken two characters past the last ")". A zombie
            // ('Z') has already exited and counts as ended.
            return !fields.mid(fields.lastIndexOf(')') + 2).startsWith('Z');
        };
        // Both recorded pids, the script's and its sleeping child's, must be gone within 5 s each.
        for (const QByteArray& pid : readFile(pids).trimmed().split('\n'))
            QTRY_VERIFY2_WITH_TIMEOUT(!alive(pid), pid.constData(), 5000);
        // As it was: the same commit and bytes, nothing changed, no lock left.
        QCOMPARE(readFile(bruno + u'/' + kPath), QByteArray("A\r\n"));
        // An index.lock at the repository root would mean an interrupted git left the index
        // locked.
        QVERIFY(!QFileInfo::exists(bruno + QStringLiteral("/../.git/index.lock")));
        QCOMPARE(QString::fromUtf8(git(bruno, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")})),
                 headBefore);
        QCOMPARE(git(bruno, {QStringLiteral("status"), QStringLiteral("--porcelain")}), QByteArray());
    }

    // Final states, never commit by commit; nothing lost; only the library sent; a refusal said. Each case
    // through the dialog and through `quipstack sync`.
    void syncCases_data() {
        // Every scenario runs twice, once through the dialog and once through the command, under
        // row names such as "remote refuses, dialog".
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("through");
        for (const char* scenario :
             {"my later save", "both moved it", "moved there, edited here", "deleted there, edited here",
              "one sort key twice", "one title twice", "one key and one title twice",
              "one sort key twice, made here alone", "remote refuses", "outside the library",
              "what goes is listed first", "a new empty category and language", "no free key"})
            for (const char* through : {"dialog", "command"})
                QTest::addRow("%s, %s", scenario, through)
                    << QString::fromLatin1(scenario) << QString::fromLatin1(through);
    }
    // Each row builds a fresh team, arranges one situation between the two clones, syncs Bruno's
    // library and checks the state both libraries end in.
    void syncCases() {
        QFETCH(QString, scenario);
        QFETCH(QString, through);
        // Both clones start with the template holding "A\r\n".
        const auto [alice, bruno] = team("A\r\n");
        const QString aliceFile = alice + u'/' + kPath;
        const QString brunoFile = bruno + u'/' + kPath;
        platform::GitLibrary aliceHistory(alice);
        // Commits Alice's whole Cobol folder and sends it, so the team's branch is ahead of
        // Bruno's before his sync.
        const auto aliceSends = [&] {
            commitAll(alice, QStringLiteral("Alice"));
            QVERIFY(store::syncLibrary(aliceHistory).ok());
        };
        // Asks the bare remote, through Bruno's clone, for main's id; comparing it before and
        // after shows whether anything was sent.
        const auto remoteHead = [&] {
            return git(bruno,
                       {QStringLiteral("ls-remote"), QStringLiteral("origin"), QStringLiteral("main")});
        };
        if (scenario == QStringLiteral("my later save")) {
            // Two separate local saves, so the question must offer the later one (B2) as mine and
            // not the first.
            writeFile(brunoFile, "B1\r\n");
            commitAll(bruno, QStringLiteral("Premier"));
            writeFile(brunoFile, "B2\r\n");
            commitAll(bruno, QStringLiteral("Second"));
            writeFile(aliceFile, "ALICE\r\n");
            aliceSends();
            // Used only on the dialog path; the command path keeps both versions without asking.
            const Synced synced = syncThrough(through, bruno, [](editor::SyncDialog& dialog) {
                // Mine is my latest save, beside the base and the team's, the differing lines marked.
                QCOMPARE(dialog.resultEdit()->toPlainText(), QStringLiteral("B2\n"));
                QCOMPARE(dialog.conflictView()->markedLeft(), QList<int>{0});
                QCOMPARE(dialog.conflictView()->markedRight(), QList<int>{0});
                QCOMPARE(dialog.conflictView()->markedBase(), QList<int>{0});
                dialog.keepMine();
                dialog.acceptResult();
            });
            QVERIFY2(synced.ok, qPrintable(synced.said));
            // The two paths end differently: the dialog keeps Bruno's text under the name, while
            // the command keeps the team's text there and Bruno's beside it.
            if (through == QStringLiteral("dialog")) {
                QCOMPARE(synced.questions, 1);
                QCOMPARE(readFile(brunoFile), QByteArray("B2\r\n"));
            } else {
                // Kept twice: the team's text under the name, mine beside it.
                QCOMPARE(readFile(brunoFile), QByteArray("ALICE\r\n"));
                // F011 is the next key after the template's F010, and the suffix says whose
                // version the copy is.
                const QString beside = QStringLiteral("F011-Paragraphe (version de Bruno).txt");
                QCOMPARE(readFile(bruno + QStringLiteral("/Cobol/Batch/") + beside), QByteArray("B2\r\n"));
                QVERIFY2(synced.said.contains(QStringLiteral(
                             "gardé en double : Cobol/Batch/F010-Paragraphe et Cobol/Batch/F011-Paragraphe "
                             "(version de Bruno)")),
                         qPrintable(synced.said));
            }
            // After Alice's own sync, both libraries must list the same files with the same bytes.
            QVERIFY(store::syncLibrary(aliceHistory).ok());
            QCOMPARE(batch(alice), batch(bruno));
            QCOMPARE(readFile(aliceFile), readFile(brunoFile));
            // Both saves are in the team's history.
            const QByteArray log = git(alice, {QStringLiteral("log"), QStringLiteral("--format=%an|%s")});
            QVERIFY2(log.contains("Bruno|Second") && log.contains("Bruno|Premier"), log.constData());
        } else if (scenario == QStringLiteral("both moved it") ||
                   scenario == QStringLiteral("moved there, edited here")) {
            // Alice moves the template to key 020 on disk; commitAll records it as a deletion plus
            // an addition.
            QVERIFY(QFile::rename(aliceFile, alice + QStringLiteral("/Cobol/Batch/F020-Paragraphe.txt")));
            aliceSends();
            // In "both moved it" Bruno gives the same file a new title; otherwise he edits it
            // where it was.
            if (scenario == QStringLiteral("both moved it"))
                QVERIFY(QFile::rename(brunoFile, bruno + QStringLiteral("/Cobol/Batch/F010-Ouverture.txt")));
            else
                writeFile(brunoFile, "A\r\nBRUNO\r\n");
            commitAll(bruno, QStringLiteral("Bruno"));
            const Synced synced = syncThrough(through, bruno);
            QVERIFY2(synced.ok, qPrintable(synced.said));
            // On the command path questions are never counted; on the dialog path a move met by a
            // move or by an edit asks nothing.
            QCOMPARE(synced.questions, 0);
            // One object, in one place (the team's), never deleted nor doubled; an edit kept.
            QCOMPARE(batch(bruno), QStringList{QStringLiteral("F020-Paragraphe.txt")});
            QCOMPARE(readFile(bruno + QStringLiteral("/Cobol/Batch/F020-Paragraphe.txt")),
                     scenario == QStringLiteral("both moved it") ? QByteArray("A\r\n")
                                                                 : QByteArray("A\r\nBRUNO\r\n"));
            QVERIFY(store::syncLibrary(aliceHistory).ok());
            QCOMPARE(batch(alice), batch(bruno));
        } else if (scenario == QStringLiteral("deleted there, edited here")) {
            // The team deletes the template while Bruno edits it, a delete-against-edit conflict.
            QVERIFY(QFile::remove(aliceFile));
            aliceSends();
            writeFile(brunoFile, "A\r\nBRUNO\r\n");
            commitAll(bruno, QStringLiteral("Bruno"));
            // The dialog's first offer is mine, accepted as is; the command keeps both, that is mine.
            const Synced synced =
                syncThrough(through, bruno, [](editor::SyncDialog& dialog) { dialog.acceptResult(); });
            // On the dialog path the first offer accepted as is keeps Bruno's edit, matching what
            // the command keeps.
            QVERIFY2(synced.ok, qPrintable(synced.said));
            QCOMPARE(readFile(brunoFile), QByteArray("A\r\nBRUNO\r\n"));
            QVERIFY(store::syncLibrary(aliceHistory).ok());
            QCOMPARE(readFile(aliceFile), QByteArray("A\r\nBRUNO\r\n"));
            // Alice's newest commit after her sync must not be a deletion, so Bruno's kept edit
            // has reached the team.
            QVERIFY(!git(alice, {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s")})
                         .startsWith("Supprime"));
        } else if (scenario.startsWith(QStringLiteral("one "))) {
            // Each side adds an object the other's clashes with; mine gives way in a commit of its own.
            struct Clash {
                // Per scenario: `alices` is the file Alice sends first (empty when she sends
                // nothing), `brunos` is the file Bruno commits, `brunosAfter` is its name after
                // the sync, and `subject` is the renaming commit's message.
                const char* scenario;
                const char* alices;
                const char* brunos;
                const char* brunosAfter;
                const char* subject;
            };
            // In the first row both sides use key 030 with different titles, so Bruno's file moves
            // to 031. In the second the titles match under different keys, so his gets " (2)". The
            // third row gives way on both.
            static const Clash clashes[] = {
                {"one sort key twice", "F030-Lecture.txt", "F030-Ecriture.txt", "F031-Ecriture.txt",
                 "Renumérote Cobol/Batch/F030-Ecriture en Cobol/Batch/F031-Ecriture (la clé était prise)"},
                {"one title twice", "F030-Lecture.txt", "F040-Lecture.txt", "F040-Lecture (2).txt",
                 "Renomme Cobol/Batch/F040-Lecture en Cobol/Batch/F040-Lecture (2) (le titre était pris)"},
                {"one key and one title twice", "F030-Lecture.txt", "F030-LECTURE.txt",
                 "F031-LECTURE (2).txt",
                 "Renomme Cobol/Batch/F030-LECTURE en Cobol/Batch/F031-LECTURE (2) (le titre était pris)"},
                // Nothing from the team: a commit of mine made outside the editor (which refuses it).
                {"one sort key twice, made here alone", "", "F010-Autre.txt", "F011-Autre.txt",
                 "Renumérote Cobol/Batch/F010-Autre en Cobol/Batch/F011-Autre (la clé était prise)"},
            };
            // A scenario name without a row in the table fails the test at the next check instead
            // of using an undefined row.
            const Clash* clash = std::find_if(std::begin(clashes), std::end(clashes), [&](const Clash& c) {
                return scenario == QLatin1String(c.scenario);
            });
            QVERIFY(clash != std::end(clashes));
            const QString batchFolder = QStringLiteral("/Cobol/Batch/");
            // With no file from Alice, the clash lies inside Bruno's own commit, which sits beside
            // the library's existing F010-Paragraphe.
            const bool alone = QLatin1String(clash->alices).isEmpty();
            if (!alone) {
                writeFile(alice + batchFolder + QLatin1String(clash->alices), "LECTURE\r\n");
                aliceSends();
            }
            // Bruno commits his clashing file locally and does not sync yet.
            writeFile(bruno + batchFolder + QLatin1String(clash->brunos), "BRUNO\r\n");
            commitAll(bruno, QStringLiteral("Bruno"));
            const Synced synced = syncThrough(through, bruno);
            QVERIFY2(synced.ok, qPrintable(synced.said));
            // Mine gives way to the team's; the library passes the check.
            QStringList expected = {QStringLiteral("F010-Paragraphe.txt"),
                                    QString::fromUtf8(clash->brunosAfter)};
            // The sorted expected listing is the starting template, Bruno's renamed file and, when
            // she sent one, Alice's file unchanged.
            if (!alone)
                expected << QLatin1String(clash->alices);
            expected.sort();
            QStringList found = batch(bruno);
            found.sort();
            QCOMPARE(found, expected);
            QCOMPARE(readFile(bruno + batchFolder + QString::fromUtf8(clash->brunosAfter)),
                     QByteArray("BRUNO\r\n"));
            if (!alone)
                QCOMPARE(readFile(bruno + batchFolder + QLatin1String(clash->alices)),
                         QByteArray("LECTURE\r\n"));
            // The sync's output names the new place without ".txt", e.g. " en
            // Cobol/Batch/F031-Ecriture".
            QVERIFY2(synced.said.contains(QStringLiteral(" en Cobol/Batch/") +
                                          withoutTxt(QString::fromUtf8(clash->brunosAfter))),
                     qPrintable(synced.said));
            // The library passes the check: the executable prints nothing and exits with 0.
            QProcess check;
            check.start(QStringLiteral(QUIPSTACK_EXECUTABLE),
                        {QStringLiteral("check"), QStringLiteral("--library"), bruno});
            QVERIFY(check.waitForFinished(60000));
            QCOMPARE(check.readAllStandardOutput(), QByteArray());
            QCOMPARE(check.exitCode(), 0);
            // The renaming is a commit of its own (on the merge, when there is one), and it went to the team.
            QCOMPARE(QString::fromUtf8(git(bruno, {QStringLiteral("log"), QStringLiteral("-1"),
                                                   QStringLiteral("--format=%s")})
                                           .trimmed()),
                     QString::fromUtf8(clash->subject));
            // rev-list --parents prints a commit followed by its parents. Three ids mean HEAD~1 is
            // the merge with the team's work; two mean an ordinary commit when nothing came from
            // the team.
            QCOMPARE(git(bruno, {QStringLiteral("rev-list"), QStringLiteral("--parents"),
                                 QStringLiteral("-1"), QStringLiteral("HEAD~1")})
                         .trimmed()
                         .split(' ')
                         .size(),
                     alone ? 2 : 3);
            // HEAD~1 still holds Bruno's file under its old name, so the renaming exists only in
            // HEAD.
            QVERIFY(git(bruno, {QStringLiteral("ls-tree"), QStringLiteral("--name-only"),
                                QStringLiteral("HEAD~1"), QStringLiteral("Cobol/Batch/")})
                        .contains(clash->brunos));
            // ls-remote prints the id first; the first 40 characters of each output are the commit
            // id in a SHA-1 repository, so the renaming commit is the one on the remote.
            QCOMPARE(remoteHead().left(40),
                     git(bruno, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).left(40));
            QVERIFY(store::syncLibrary(aliceHistory).ok());
            QCOMPARE(batch(alice), batch(bruno));
        } else if (scenario == QStringLiteral("remote refuses")) {
            // clones_ still holds the id of this case's team() call, so this is its bare remote.
            const QString hook =
                root_.path() + QStringLiteral("/remote%1.git/hooks/pre-receive").arg(clones_);
            // A pre-receive hook runs in the bare remote on each push. Exit 1 refuses the push,
            // and its standard error goes back to the pushing side.
            writeFile(hook,
                      "#!/bin/sh\necho 'modifications refusees par la regle de l equipe' >&2\nexit 1\n");
            QFile(hook).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ExeOwner);
            // The remote's id before the attempt; a refused push must leave it as it was.
            const QByteArray before = remoteHead();
            writeFile(brunoFile, "A\r\nBRUNO\r\n");
            commitAll(bruno, QStringLiteral("Bruno"));
            const Synced synced = syncThrough(through, bruno);
            // The refusal must not be reported as a success, and the hook's own words must reach
            // the user.
            QVERIFY(!synced.ok);
            QVERIFY2(!synced.said.contains(QStringLiteral("synchronisée")), qPrintable(synced.said));
            QVERIFY2(synced.said.contains(platform::gitFailureMessage(platform::GitFailure::RemoteRefused)),
                     qPrintable(synced.said));
            QVERIFY2(synced.said.contains(QStringLiteral("regle de l equipe")), qPrintable(synced.said));
            QCOMPARE(remoteHead(), before);
        } else if (scenario == QStringLiteral("what goes is listed first")) {
            // Alice adds a new template and sends it, so Bruno's sync must merge before sending.
            writeFile(alice + QStringLiteral("/Cobol/Batch/F030-Lecture.txt"), "LECTURE\r\n");
            aliceSends();
            const QByteArray before = remoteHead();
            writeFile(brunoFile, "A\r\nBRUNO\r\n");
            commitAll(bruno, QStringLiteral("Bruno"));
            // A colleague's commit on Bruno's branch (a shared machine, a cherry-pick): listed by its author.
            writeFile(bruno + QStringLiteral("/Cobol/Batch/F020-Nouveau.txt"), "CAROLE\r\n");
            // The commit is made with plain git and another author; the committer is still Bruno's
            // configured identity.
            git(bruno, {QStringLiteral("add"), QStringLiteral("Cobol")});
            git(bruno, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("--author"),
                        QStringLiteral("Carole <carole@example.org>"), QStringLiteral("-m"),
                        QStringLiteral("Carole")});
            // Another save by Bruno after the colleague's commit: his two commits are not next to
            // each other in the history.
            writeFile(brunoFile, "A\r\nBRUNO 2\r\n");
            commitAll(bruno, QStringLiteral("Bruno encore"));
            // On the command path the list is read from the "à envoyer : " lines; on the dialog
            // path it is read from the list widget.
            const Synced synced = syncThrough(through, bruno);
            QVERIFY2(synced.ok, qPrintable(synced.said));
            // Commits by author (the latest first), the objects they touch, then the sync's own commit.
            QCOMPARE(synced.sending,
                     QStringList({QStringLiteral("Bruno, 2 enregistrement(s) : Cobol/Batch/F010-Paragraphe"),
                                  QStringLiteral("Carole, 1 enregistrement(s) : Cobol/Batch/F020-Nouveau"),
                                  QStringLiteral("Bruno, « Réunit mes modifications et celles de l'équipe » "
                                                 "(fait par la synchronisation)")}));
            // remoteAtList and filesAtList are filled only on the dialog path.
            if (through == QStringLiteral("dialog")) {
                // Shown before anything went or came.
                QCOMPARE(synced.remoteAtList, before);
                // Alice's F030-Lecture.txt is not yet in Bruno's folder, so nothing had been
                // fetched into the working files while the list was shown.
                QCOMPARE(synced.filesAtList, QStringList({QStringLiteral("F010-Paragraphe.txt"),
                                                          QStringLiteral("F020-Nouveau.txt")}));
            } else {
                // Said before what the sync then did.
                QVERIFY2(synced.said.indexOf(QStringLiteral("à envoyer : ")) <
                             synced.said.indexOf(QStringLiteral("envoyé : ")),
                         qPrintable(synced.said));
            }
            // After "Envoyer" the remote's branch has moved.
            QVERIFY(remoteHead() != before);
            QVERIFY(store::syncLibrary(aliceHistory).ok());
            QCOMPARE(readFile(aliceFile), QByteArray("A\r\nBRUNO 2\r\n"));
            QCOMPARE(batch(alice), batch(bruno));
        } else if (scenario == QStringLiteral("a new empty category and language")) {
            // Made by the editor's plans, shared by a sync, shown empty at the teammate's.
            const store::Library aliceLibrary(alice);
            // Plans describe changes. carryOut applies their steps to disk and returns an empty
            // string when every step succeeded.
            const store::LibraryPlans plans(aliceLibrary);
            for (store::Plan plan : {plans.newCategory(QStringLiteral("Tests")),
                                     plans.newLanguage(QStringLiteral("Cobol"), QStringLiteral("Ecrans"))}) {
                QVERIFY2(plan.ok(), qPrintable(plan.refusal));
                QCOMPARE(store::carryOut(plan.steps, store::diskOperations()), QString());
                // Plan paths are absolute, so they are made relative to the library for
                // commitPaths.
                QStringList paths;
                for (const QString& path : std::as_const(plan.paths))
                    paths << QDir(alice).relativeFilePath(path);
                QVERIFY(aliceHistory.commitPaths(paths, plan.message).ok());
            }
            // One sync sends both plan commits.
            QVERIFY(store::syncLibrary(aliceHistory).ok());
            // Bruno syncs with nothing of his own, so he only receives the empty category and
            // language.
            const Synced synced = syncThrough(through, bruno);
            QVERIFY2(synced.ok, qPrintable(synced.said));
            // A new Library reads Bruno's folder as it is after the sync.
            const store::Library library(bruno);
            QVERIFY2(library.categories().names.contains(QStringLiteral("Tests")),
                     qPrintable(library.categories().names.join(u',')));
            // The new category has no languages, and the new language under Cobol exists without
            // any templates.
            QVERIFY(library.languages(QStringLiteral("Tests")).names.isEmpty());
            QVERIFY2(library.languages(QStringLiteral("Cobol")).names.contains(QStringLiteral("Ecrans")),
                     qPrintable(library.languages(QStringLiteral("Cobol")).names.join(u',')));
            // Nothing listed in it, not even dimmed (the editor's tree lists the hidden entries).
            const store::ObjectListing listing =
                library.objects(QStringLiteral("Cobol"), QStringLiteral("Ecrans"));
            // The language is listed, with neither visible nor hidden rows.
            QVERIFY(listing.listed);
            QVERIFY(listing.rows.isEmpty());
            QVERIFY(listing.hidden.isEmpty());
            QProcess check;
            check.start(QStringLiteral(QUIPSTACK_EXECUTABLE),
                        {QStringLiteral("check"), QStringLiteral("--library"), bruno});
            QVERIFY(check.waitForFinished(60000));
            QCOMPARE(check.readAllStandardOutput(), QByteArray());
            QCOMPARE(check.exitCode(), 0);
        } else if (scenario == QStringLiteral("no free key")) {
            // The team filled every key of the language; mine cannot give way: the sync stops, says so, and
            // nothing went nor changed here.
            for (int key = 0; key <= 999; ++key)
                if (key != 10)
                    writeFile(alice + QStringLiteral("/Cobol/Batch/F%1-T%1.txt").arg(key, 3, 10, QChar(u'0')),
                              "T\r\n");
            // Keys 000 to 999 are now all taken on the team's side: 010 by the starting template
            // and the rest by files such as F007-T007.txt, since both %1 take the same padded key.
            // Alice sends them all.
            aliceSends();
            const QByteArray before = remoteHead();
            // Key 500 belongs to the team's F500-T500.txt and no key is free, so Bruno's template
            // cannot move.
            writeFile(bruno + QStringLiteral("/Cobol/Batch/F500-Ecriture.txt"), "ECRITURE\r\n");
            commitAll(bruno, QStringLiteral("Bruno"));
            // Bruno's commit before the sync; the stopped sync must neither merge nor rename.
            const QByteArray brunoHead = git(bruno, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")});
            const Synced synced = syncThrough(through, bruno);
            QVERIFY(!synced.ok);
            QVERIFY2(synced.said.contains(QStringLiteral("plus aucune clé libre dans Cobol/Batch pour "
                                                         "« Ecriture »")),
                     qPrintable(synced.said));
            // Nothing was sent, Bruno's history did not move, and his folder holds just his two
            // files.
            QCOMPARE(remoteHead(), before);
            QCOMPARE(git(bruno, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}), brunoHead);
            QCOMPARE(batch(bruno), QStringList({QStringLiteral("F010-Paragraphe.txt"),
                                                QStringLiteral("F500-Ecriture.txt")}));
        } else if (scenario == QStringLiteral("outside the library")) {
            // The remote's id before the attempt.
            const QByteArray before = remoteHead();
            // The file lies in the repository root, outside the Gabarit library, and is committed
            // with plain git.
            writeFile(bruno + QStringLiteral("/../travail-en-cours.txt"), "pas pour l'équipe\n");
            git(bruno + QStringLiteral("/.."),
                {QStringLiteral("add"), QStringLiteral("travail-en-cours.txt")});
            git(bruno + QStringLiteral("/.."), {QStringLiteral("commit"), QStringLiteral("-q"),
                                                QStringLiteral("-m"), QStringLiteral("WIP")});
            // Bruno also has a normal library change, so the sync has something legitimate to send
            // alongside the outside commit.
            writeFile(brunoFile, "A\r\nBRUNO\r\n");
            commitAll(bruno, QStringLiteral("Bruno"));
            const Synced synced = syncThrough(through, bruno);
            // The sync is refused as a whole: the outside file is named, and even the library
            // change stays unsent.
            QVERIFY(!synced.ok);
            QVERIFY2(synced.said.contains(QStringLiteral("travail-en-cours.txt")), qPrintable(synced.said));
            QVERIFY2(synced.said.contains(platform::gitFailureMessage(platform::GitFailure::OutsideLibrary)),
                     qPrintable(synced.said));
            QCOMPARE(remoteHead(), before);
        }
    }

    // A library inside a bigger repository whose .gitattributes says "* text=auto": its CR+LF would be
    // stored as LF. `check` says so; a sync (the dialog's or the command's) gives the library its own rule,
    // stores the saved text again as it is, and the teammate gets the bytes.
    void bytesKeptInARepositorySayingTextAuto_data() {
        // The same setup runs once with the dialog and once with the command.
        QTest::addColumn<QString>("through");
        QTest::newRow("dialog") << QStringLiteral("dialog");
        QTest::newRow("command") << QStringLiteral("command");
    }
    void bytesKeptInARepositorySayingTextAuto() {
        QFETCH(QString, through);
        // The team is built by hand here instead of through team(), because the first commit must
        // be made by git alone, without the library's own rules.
        const QString id = QString::number(++clones_);
        const QString remote = root_.path() + QStringLiteral("/remote") + id + QStringLiteral(".git");
        git(root_.path(), {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare"), remote});
        QStringList libraries;
        for (const QString& user : {QStringLiteral("Alice"), QStringLiteral("Bruno")}) {
            const QString work = root_.path() + u'/' + user + id;
            git(root_.path(), {QStringLiteral("clone"), QStringLiteral("-q"), remote, work});
            git(work, {QStringLiteral("config"), QStringLiteral("user.name"), user});
            git(work, {QStringLiteral("config"), QStringLiteral("user.email"),
                       user + QStringLiteral("@example.org")});
            libraries << work + QStringLiteral("/Gabarit");
            if (user == QStringLiteral("Alice")) { // the repository as the team made it, with git alone
                // A .gitattributes at the repository root applies text=auto to Gabarit too, so git
                // would store CR+LF text with LF endings.
                writeFile(work + QStringLiteral("/.gitattributes"), "* text=auto\n");
                // The starting template uses LF, so storing it under text=auto changes nothing
                // yet.
                writeFile(libraries.constLast() + u'/' + kPath, "A\n");
                git(work, {QStringLiteral("add"), QStringLiteral(".")});
                git(work, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"),
                           QStringLiteral("Début")});
                // A plain git push of HEAD to the remote's main, with no editor involvement.
                git(work, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"),
                           QStringLiteral("HEAD:main")});
            }
        }
        const QString alice = libraries[0];
        const QString bruno = libraries[1];
        // Only the check's standard output is returned; an empty string means no finding.
        const auto check = [](const QString& library) {
            QProcess process;
            process.start(QStringLiteral(QUIPSTACK_EXECUTABLE),
                          {QStringLiteral("check"), QStringLiteral("--library"), library});
            process.waitForFinished(60000);
            return QString::fromUtf8(process.readAllStandardOutput());
        };
        // Before any sync, the check's first finding is about the repository's .gitattributes.
        QVERIFY2(check(bruno).startsWith(QStringLiteral(".gitattributes: ")), qPrintable(check(bruno)));
        // Bruno saves CR+LF, the bytes that text=auto would turn into LF when stored.
        writeFile(bruno + u'/' + kPath, "BRUNO\r\n");
        platform::GitLibrary history(bruno);
        QVERIFY(history.commitPaths({kPath}, QStringLiteral("Modifie")).ok());
        const Synced synced = syncThrough(through, bruno);
        QVERIFY2(synced.ok, qPrintable(synced.said));
        // After the sync, the check finds nothing in Bruno's library.
        QCOMPARE(check(bruno), QString());
        // The team's copy holds the bytes as saved, and so does the teammate's file after a sync.
        QCOMPARE(git(remote, {QStringLiteral("cat-file"), QStringLiteral("blob"),
                              QStringLiteral("main:Gabarit/") + kPath}),
                 QByteArray("BRUNO\r\n"));
        // Alice's clone was made before Bruno's change; her sync must write his bytes unchanged.
        platform::GitLibrary aliceHistory(alice);
        const store::SyncReport aliceSync = store::syncLibrary(aliceHistory);
        QVERIFY2(aliceSync.ok(), qPrintable(aliceSync.message()));
        QCOMPARE(readFile(alice + u'/' + kPath), QByteArray("BRUNO\r\n"));
        // Clean status in Bruno's clone: the re-stored file matches what is on disk.
        QCOMPARE(git(bruno, {QStringLiteral("status"), QStringLiteral("--porcelain")}), QByteArray());
    }

    void historyComparesAndRestores() {
        // team() gives Alice's library its first commit of "un\r\n"; two further commits make
        // three versions of the template.
        const auto [alice, bruno] = team("un\r\n");
        Q_UNUSED(bruno)
        platform::GitLibrary history(alice);
        writeFile(alice + u'/' + kPath, "un\r\ndeux\r\n");
        QVERIFY(history.commitPaths({kPath}, QStringLiteral("Modifie Cobol/Batch/Paragraphe")).ok());
        writeFile(alice + u'/' + kPath, "trois\r\n");
        QVERIFY(history.commitPaths({kPath}, QStringLiteral("Modifie Cobol/Batch/Paragraphe")).ok());
        // The dialog shows the history of kPath under its display name, without the key or ".txt".
        editor::HistoryDialog dialog(history, kPath, QStringLiteral("Cobol/Batch/Paragraphe"));
        // The dialog loads versions on git's thread; settle lets the rows arrive.
        settle(history);
        // Rows are newest first, so item 2 is team()'s first commit, "Ajoute" by Alice.
        QCOMPARE(dialog.versions()->count(), 3);
        // A row's text holds the author and the subject separated by two spaces.
        QVERIFY(dialog.versions()->item(2)->text().contains(QStringLiteral("Alice  Ajoute")));
        // Newest and oldest: "un" kept, "trois" in place of nothing.
        dialog.versions()->clearSelection();
        // Two selected rows are compared side by side: here the newest ("trois") against the
        // oldest ("un").
        dialog.versions()->item(0)->setSelected(true);
        dialog.versions()->item(2)->setSelected(true);
        settle(history);
        QCOMPARE(dialog.comparison()->markedLeft(), QList<int>{0});
        QCOMPARE(dialog.comparison()->markedRight(), QList<int>{0});
        dialog.versions()->clearSelection();
        // One current row, the middle version "un\r\ndeux\r\n", which differs from the file on
        // disk.
        dialog.versions()->setCurrentRow(1);
        QVERIFY(dialog.restoreButton()->isEnabled());
        QSignalSpy restored(&dialog, &editor::HistoryDialog::restored);
        // The restore runs through git; settle waits for its commit and for the refreshed rows.
        dialog.restoreButton()->click();
        settle(history);
        QCOMPARE(restored.count(), 1);
        // The file holds the middle version's bytes again, CR+LF included.
        QCOMPARE(readFile(alice + u'/' + kPath), QByteArray("un\r\ndeux\r\n"));
        // A restore adds a fourth version instead of rewriting history.
        QCOMPARE(dialog.versions()->count(), 4);
        QVERIFY(
            dialog.versions()->item(0)->text().endsWith(QStringLiteral("Restaure Cobol/Batch/Paragraphe")));
        QVERIFY(!dialog.restoreButton()->isEnabled()); // the newest is what is there
    }

    void checkReportOpensEntries() {
        // A report used without a window: the lines are given, not produced by a check.
        editor::CheckReport report;
        report.setLines(
            {QStringLiteral(
                 "Cobol/Batch/F020Section.txt: non listé : le cinquième caractère n'est pas un tiret"),
             QStringLiteral(
                 "Cobol/Batch/F050-Large.txt: ligne 12 : dépasse la colonne 72 (finit en colonne 75)")});
        QSignalSpy open(&report, &editor::CheckReport::openEntry);
        // The signal is emitted directly, as activating a row by double click or Enter would.
        emit report.list()->itemActivated(report.list()->item(1));
        QCOMPARE(open.count(), 1);
        // The entry opened is the text before the first ": " of the activated row.
        QCOMPARE(open.at(0).at(0).toString(), QStringLiteral("Cobol/Batch/F050-Large.txt"));
    }

    // The commands in the editor's "Bibliothèque" menu: greyed out with the reason, history created, the
    // report's row opening its template.
    void editorMenuCommands() {
        // A library with no git repository anywhere above it, under root_.
        const QString library = root_.path() + QStringLiteral("/menu/Gabarit");
        writeFile(library + u'/' + kPath, "       PARAGRAPHE.\r\n");
        // The check reports this name because its fifth character is not a dash.
        writeFile(library + QStringLiteral("/Cobol/Batch/F020Section.txt"), "x\r\n");
        editor::EditorWindow window(library);
        // TeamCommands is built on the window and lives for the whole test; showCheckReport is
        // called on it below.
        editor::TeamCommands commands(window);
        QAction* sync = window.action(QStringLiteral("MnSynchroniser"));
        QAction* create = window.action(QStringLiteral("MnCreerHistorique"));
        QVERIFY(sync && create && window.action(QStringLiteral("MnVerifier")) &&
                window.action(QStringLiteral("MnHistorique")));
        // Outside a repository, sync is disabled, and its tooltip gives the reason.
        QVERIFY(!sync->isEnabled());
        QCOMPARE(sync->toolTip(), platform::gitFailureMessage(platform::GitFailure::NotAWorkTree));
        // Known without running git: the menu opens at once.
        QVERIFY(!window.history()->git().busy());
        // Creating a history is offered because the library has none.
        QVERIFY(create->isEnabled());
        // A global identity, written to the test's own HOME, lets "Créer l'historique" commit.
        git(root_.path(), {QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("user.name"),
                           QStringLiteral("Chef")});
        git(root_.path(), {QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("user.email"),
                           QStringLiteral("chef@example.org")});
        // The open template's lock, a shared folder's until then, goes with the history.
        QVERIFY(window.openTemplate(
            {QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F010-Paragraphe.txt")}));
        // Without git, an open template holds a lock file next to it.
        const QString lock = platform::TemplateLocks::lockPath(library + u'/' + kPath);
        QVERIFY(QFileInfo::exists(lock));
        // Creating the history runs through git's thread; settle waits for it.
        create->trigger();
        settle(window.history()->git());
        // Once the library has a history, the open template's lock file is gone.
        QVERIFY(!QFileInfo::exists(lock));
        // The identity is unset again, so later tests have none unless they set one.
        git(root_.path(), {QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("--unset"),
                           QStringLiteral("user.name")});
        git(root_.path(), {QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("--unset"),
                           QStringLiteral("user.email")});
        // The new history holds one commit by the global identity, with the editor's message.
        QCOMPARE(git(library, {QStringLiteral("log"), QStringLiteral("--format=%an %s")}),
                 QByteArray("Chef Crée l'historique de la bibliothèque\n"));
        QVERIFY(!create->isEnabled());
        settle(window.history()->git());
        // With a history but no remote, sync's tooltip now gives that reason.
        QCOMPARE(sync->toolTip(), platform::gitFailureMessage(platform::GitFailure::NoRemote));

        // The report is built from a real check of the library; only F020Section.txt is reported.
        commands.showCheckReport();
        auto* report = window.findChild<editor::CheckReport*>();
        QVERIFY(report);
        QCOMPARE(report->list()->count(), 1);
        QCOMPARE(report->list()->item(0)->text(),
                 QStringLiteral(
                     "Cobol/Batch/F020Section.txt: non listé : le cinquième caractère n'est pas un tiret"));
        // setLines replaces the rows; activating the new one must open kPath in the editor.
        report->setLines({kPath + QStringLiteral(": ligne 1 : dépasse la colonne 72 (finit en colonne 75)")});
        emit report->list()->itemActivated(report->list()->item(0));
        QVERIFY(window.hasTemplate());
        QCOMPARE(window.openPlace().fileName, QStringLiteral("F010-Paragraphe.txt"));
    }

    // Each change the editor makes is one commit of just its paths, in the user's name, with a French
    // message naming it; a teammate's unsaved work elsewhere in the folder stays out of it. Undo is a new
    // commit, never a rewrite.
    void editorChangesAreCommits() {
        // The template's text is a COBOL paragraph line; the second clone is not used.
        const auto [alice, bruno] = team("       PARAGRAPHE.\r\n");
        Q_UNUSED(bruno)
        const QString batch = alice + QStringLiteral("/Cobol/Batch/");
        // A committed template that is later edited outside the editor.
        writeFile(batch + QStringLiteral("F050-Fin.txt"), "STOP RUN.\r\n");
        // An untracked file that the editor's commits must leave untouched.
        writeFile(batch + QStringLiteral("F090-Brouillon.txt"), "ne pas enregistrer\r\n");
        QVERIFY(platform::GitLibrary(alice)
                    .commitPaths({QStringLiteral("Cobol/Batch/F050-Fin.txt")}, QStringLiteral("Ajoute Fin"))
                    .ok());
        // An uncommitted change that no editor commit may pick up.
        writeFile(batch + QStringLiteral("F050-Fin.txt"), "STOP RUN. *> pas fini\r\n"); // edited outside
        // Latest commit as "author|subject" followed by one "status path" line per file.
        // --no-renames shows a rename as an addition and a deletion, and tabs become spaces.
        const auto lastCommit = [&] {
            return QString::fromUtf8(
                       git(alice,
                           {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%an|%s"),
                            QStringLiteral("--name-status"), QStringLiteral("--no-renames")}))
                .trimmed()
                .replace(u'\t', u' ')
                .split(u'\n', Qt::SkipEmptyParts);
        };
        // git status lines, paths relative to the repository root, so under "Gabarit/".
        const auto outside = [&] {
            return QString::fromUtf8(git(alice, {QStringLiteral("status"), QStringLiteral("--porcelain")}))
                .split(u'\n', Qt::SkipEmptyParts);
        };
        // The outside edit and the untracked draft, as git status must keep listing them after
        // each editor commit.
        const QStringList untouched{QStringLiteral(" M Gabarit/Cobol/Batch/F050-Fin.txt"),
                                    QStringLiteral("?? Gabarit/Cobol/Batch/F090-Brouillon.txt")};

        // The window finds the git history of the clone the library lives in.
        editor::EditorWindow window(alice);
        QVERIFY(window.history()->tracked());
        QVERIFY(window.openTemplate(
            {QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F010-Paragraphe.txt")}));
        // One character inserted and saved must become one commit of that single file.
        window.editor()->insertAtCursor(QStringLiteral("X"));
        QVERIFY(window.save());
        settle(window.history()->git());
        QCOMPARE(lastCommit(), QStringList({QStringLiteral("Alice|Modifie Cobol/Batch/Paragraphe"),
                                            QStringLiteral("M Gabarit/Cobol/Batch/F010-Paragraphe.txt")}));
        QCOMPARE(outside(), untouched);

        // The new object's key is chosen by the editor, so only the name's prefix and suffix are
        // checked.
        QVERIFY(window.newObject(QStringLiteral("Lecture")));
        settle(window.history()->git());
        const QStringList added = lastCommit();
        QCOMPARE(added.value(0), QStringLiteral("Alice|Ajoute Cobol/Batch/Lecture"));
        QCOMPARE(added.size(), 2);
        QVERIFY2(added.value(1).startsWith(QStringLiteral("A Gabarit/Cobol/Batch/F")) &&
                     added.value(1).endsWith(QStringLiteral("-Lecture.txt")),
                 qPrintable(added.join(u';')));
        QCOMPARE(outside(), untouched);

        // Selects the template in the tree; renameChosen and deleteChosen act on the selection.
        window.choose(
            {QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F010-Paragraphe.txt")});
        // A new title under the same key: the commit names the old and new object, with the file
        // added and removed.
        QVERIFY(window.renameChosen(QStringLiteral("Ouverture")));
        settle(window.history()->git());
        QCOMPARE(lastCommit(), QStringList({QStringLiteral("Alice|Renomme Cobol/Batch/Paragraphe en "
                                                           "Cobol/Batch/Ouverture"),
                                            QStringLiteral("A Gabarit/Cobol/Batch/F010-Ouverture.txt"),
                                            QStringLiteral("D Gabarit/Cobol/Batch/F010-Paragraphe.txt")}));

        // Deletion is committed with the file's removal alone.
        QVERIFY(window.deleteChosen());
        settle(window.history()->git());
        QCOMPARE(lastCommit(), QStringList({QStringLiteral("Alice|Supprime Cobol/Batch/Ouverture"),
                                            QStringLiteral("D Gabarit/Cobol/Batch/F010-Ouverture.txt")}));
        // Undoing the deletion brings the file back in a new commit whose subject names the undone
        // change.
        window.undoStack()->undo();
        settle(window.history()->git());
        QCOMPARE(lastCommit(), QStringList({QStringLiteral("Alice|Annule « Supprime Cobol/Batch/Ouverture »"),
                                            QStringLiteral("A Gabarit/Cobol/Batch/F010-Ouverture.txt")}));
        QCOMPARE(outside(), untouched);
        QCOMPARE(git(alice, {QStringLiteral("rev-list"), QStringLiteral("--count"), QStringLiteral("HEAD")}),
                 QByteArray("8\n")); // the team's first and its .gitattributes, Fin, then one a change
    }

    // No identity: the change is made, and the user is told at each change that it is not in the history
    // (said once, a cause left every later save out without a word).
    void changeWithoutIdentityIsSaidEachTime() {
        // The repository root is the library itself, with no identity configured in it or in the
        // test's global config.
        const QString library = root_.path() + QStringLiteral("/anonyme/Gabarit");
        writeFile(library + u'/' + kPath, "A\r\n");
        // A repository with no commits.
        git(library, {QStringLiteral("init"), QStringLiteral("-q")});
        editor::EditorWindow window(library);
        // The window sees the repository even though it has no commits.
        QVERIFY(window.history()->tracked());
        QStringList said;
        // Collects every failure the history reports, one message per change.
        connect(window.history(), &editor::LibraryHistory::failed, this,
                [&said](const QString& message) { said.append(message); });
        window.choose(
            {QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F010-Paragraphe.txt")});
        // Both changes are made on disk although git cannot commit them.
        QVERIFY(window.newObject(QStringLiteral("Un")));
        QVERIFY(window.newObject(QStringLiteral("Deux")));
        settle(window.history()->git());
        // One message per change, not one for the first failure only.
        QCOMPARE(said.size(), 2);
        for (const QString& sentence : std::as_const(said))
            QVERIFY2(sentence.contains(platform::gitFailureMessage(platform::GitFailure::NoIdentity)) &&
                         sentence.contains(QStringLiteral("Modifications hors historique")),
                     qPrintable(sentence));
        // Both new objects exist on disk with editor-chosen keys.
        const QDir batch(library + QStringLiteral("/Cobol/Batch"));
        QCOMPARE(batch.entryList({QStringLiteral("*-Un.txt"), QStringLiteral("*-Deux.txt")}).size(), 2);
        // With no identity no commit was ever made, so no ref holds any commit.
        QCOMPARE(git(library, {QStringLiteral("rev-list"), QStringLiteral("--all")}), QByteArray());
    }

    // Saves git could not record are no dead end: listed in "Modifications hors historique", recorded by
    // "Enregistrer dans l'historique" once the cause is gone, the cause said at every attempt (a hook's
    // words as written), never a lock file in the work tree, and a message whenever git is missing.
    void leftOutSavesAreNoDeadEnd_data() {
        // Each row leaves saves out of the history for a different reason.
        QTest::addColumn<QString>("cause");
        QTest::newRow("no identity") << QStringLiteral("identity");
        QTest::newRow("a hook that refuses") << QStringLiteral("hook");
        QTest::newRow("git missing") << QStringLiteral("missing");
    }
    void leftOutSavesAreNoDeadEnd() {
        QFETCH(QString, cause);
        // One library folder per row, such as "hors-hook", and it is its own repository root.
        const QString library = root_.path() + QStringLiteral("/hors-") + cause;
        writeFile(library + u'/' + kPath, "       PARAGRAPHE.\r\n");
        git(library, {QStringLiteral("init"), QStringLiteral("-q")});
        git(library, {QStringLiteral("add"), QStringLiteral("-A")});
        // The first commit passes its identity with -c, so the repository's config keeps none.
        git(library, {QStringLiteral("-c"), QStringLiteral("user.name=Chef"), QStringLiteral("-c"),
                      QStringLiteral("user.email=chef@example.org"), QStringLiteral("commit"),
                      QStringLiteral("-qm"), QStringLiteral("Début")});
        // Gives the repository an identity, removing the "identity" cause or preparing the other
        // rows.
        const auto identify = [&] {
            git(library, {QStringLiteral("config"), QStringLiteral("user.name"), QStringLiteral("Alice")});
            git(library, {QStringLiteral("config"), QStringLiteral("user.email"),
                          QStringLiteral("alice@example.org")});
        };
        // A pre-commit hook runs before every commit in this repository and can refuse it.
        const QString hook = library + QStringLiteral("/.git/hooks/pre-commit");
        // Markup in the hook's output, used to check that it is shown as plain text and never
        // rendered.
        const QString hookWords = QStringLiteral("<b>Refusé</b> par <a href=\"x\">la règle</a>");
        QString expected = platform::gitFailureMessage(platform::GitFailure::NoIdentity);
        // The real PATH, restored by the guard below and, for the "missing" row, part way through
        // the test.
        const QByteArray path = qgetenv("PATH");
        const QString noGit = root_.path() + QStringLiteral("/sans-git");
        QDir().mkpath(noGit);
        if (cause == QStringLiteral("hook")) {
            identify();
            // The hook prints its words on standard error and exits 1, refusing every commit.
            writeFile(hook, "#!/bin/sh\necho '" + hookWords.toUtf8() + "' >&2\nexit 1\n");
            QVERIFY(QFile::setPermissions(hook, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            // The expected message is the refusal text, then a line break and the hook's own
            // words.
            expected = platform::gitFailureMessage(platform::GitFailure::HookRefused) + u'\n' + hookWords;
        } else if (cause == QStringLiteral("missing")) {
            identify();
            // PATH holding only an empty folder, so git cannot be found.
            qputenv("PATH", noGit.toLocal8Bit());
            expected = platform::gitFailureMessage(platform::GitFailure::NotInstalled);
        }
        // Restores PATH however the test ends, so later tests find git again.
        const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });
        QStringList shown;
        // Message boxes are captured as text instead of shown, so repeated notices can be counted.
        platform::setMessageHook([&shown](const QString& text) { shown.append(text); });
        const auto noHook = qScopeGuard([] { platform::setMessageHook({}); });

        // The window is opened after the cause is in place, so its first attempt already meets it.
        editor::EditorWindow window(library);
        editor::TeamCommands commands(window);
        QVERIFY(window.history()->tracked());
        QStringList said;
        connect(window.history(), &editor::LibraryHistory::failed, this,
                [&said](const QString& message) { said.append(message); });
        QVERIFY(window.openTemplate(
            {QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F010-Paragraphe.txt")}));
        // Two changes, a save and a new object; each must fail with the cause and stay on disk.
        window.editor()->insertAtCursor(QStringLiteral("*> "));
        QVERIFY(window.save());
        QVERIFY(window.newObject(QStringLiteral("Lecture")));
        settle(window.history()->git());
        // Each change said, with its cause; and no lock file in the work tree, git or none.
        QCOMPARE(said.size(), 2);
        for (const QString& sentence : std::as_const(said))
            QVERIFY2(sentence.contains(expected), qPrintable(sentence));
        // Looks for any ".~lock*" file, hidden ones included, anywhere in the library.
        QDirIterator locks(library, {QStringLiteral(".~lock*")}, QDir::Files | QDir::Hidden,
                           QDirIterator::Subdirectories);
        QVERIFY2(!locks.hasNext(), qPrintable(locks.next()));
        // After newObject the open place is the new template, whose key the editor chose.
        const QString newName = window.openPlace().fileName;
        QVERIFY(newName.endsWith(QStringLiteral("-Lecture.txt")));

        // The list of saves made outside the history, offered from the Bibliothèque menu.
        QAction* list = window.action(QStringLiteral("MnHorsHistorique"));
        QAction* sync = window.action(QStringLiteral("MnSynchroniser"));
        QVERIFY(list);
        // Emitted as opening the menu would, so the actions refresh their enabled state.
        window.menu(QStringLiteral("BibliothequeMenu"))->aboutToShow();
        QVERIFY(list->isEnabled());
        if (cause == QStringLiteral("missing")) {
            // A command that needs git says so each time it is chosen, not once and never again.
            QVERIFY(sync->isEnabled());
            // Three choices in a row, each of which needs git.
            list->trigger();
            sync->trigger();
            list->trigger();
            // Each choice shows the same message again, three in all.
            QCOMPARE(shown, QStringList(3, expected));
            // Without git, the dialog of left-out saves is not opened.
            QVERIFY(!window.findChild<editor::LeftOutDialog*>());
            qputenv("PATH", path); // git installed meanwhile: found without a restart
        }
        // The dialog lists the changes git does not hold, read through git once it is found.
        list->trigger();
        auto* dialog = window.findChild<editor::LeftOutDialog*>();
        QVERIFY(dialog);
        settle(window.history()->git());
        QStringList rows;
        for (int row = 0; row < dialog->changes()->count(); ++row)
            rows << dialog->changes()->item(row)->text();
        // Sorted, because the dialog's row order is not what this checks.
        rows.sort();
        QCOMPARE(rows, QStringList({QStringLiteral("modifié — ") + kPath,
                                    QStringLiteral("nouveau — Cobol/Batch/") + newName}));
        // The spy counts each recording attempt; its first argument tells whether the attempt
        // succeeded.
        QSignalSpy ended(dialog, &editor::LeftOutDialog::recordEnded);
        if (cause != QStringLiteral("missing")) {
            // Two attempts while the cause is still there: each one fails and says why.
            for (int attempt = 1; attempt <= 2; ++attempt) {
                QVERIFY(dialog->recordButton()->isEnabled());
                QTest::mouseClick(dialog->recordButton(), Qt::LeftButton);
                // Each attempt adds exactly one end, so after attempt n the spy holds n.
                QVERIFY(ended.wait(30000) || ended.count() == attempt);
                QCOMPARE(ended.last().at(0).toBool(), false);
                QVERIFY2(dialog->lastMessage().contains(expected), qPrintable(dialog->lastMessage()));
            }
            // Any label showing the hook's words shows them as plain text, not interpreted as
            // markup.
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                if (label->text().contains(hookWords))
                    QCOMPARE(label->textFormat(), Qt::PlainText);
            // Failed attempts leave both changes listed.
            QCOMPARE(dialog->changes()->count(), 2);
            // The cause is removed: an identity is set, or the refusing hook is deleted.
            if (cause == QStringLiteral("identity"))
                identify();
            else
                QVERIFY(QFile::remove(hook));
        }
        // Only the next attempt's end is examined.
        ended.clear();
        QTest::mouseClick(dialog->recordButton(), Qt::LeftButton);
        QVERIFY(ended.wait(30000) || !ended.isEmpty());
        // This attempt succeeds once the cause is gone; for the "missing" row, once PATH is
        // restored.
        QCOMPARE(ended.last().at(0).toBool(), true);
        settle(window.history()->git());
        // Every listed change is recorded, so nothing is left to record.
        QCOMPARE(dialog->changes()->count(), 0);
        QVERIFY(!dialog->recordButton()->isEnabled());
        // One commit by the identity now set, holding both the changed and the new template; the
        // paths have no "Gabarit/" prefix because the library is the repository's root.
        QCOMPARE(git(library, {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%an|%s"),
                               QStringLiteral("--name-status")})
                     .trimmed()
                     .split('\n'),
                 QByteArrayList({"Alice|Enregistre les modifications hors historique", "",
                                 "M\t" + kPath.toUtf8(), "A\tCobol/Batch/" + newName.toUtf8()}));
        // Nothing is left uncommitted.
        QCOMPARE(git(library, {QStringLiteral("status"), QStringLiteral("--porcelain")}), QByteArray());
    }

    // The README's pre-commit hook, as written there, run by git at each of the editor's commits: a clean
    // change goes in, a change that breaks the library is refused with the check's words, in a library
    // made by "Créer l'historique" (the repository's root) and in a "Gabarit" folder of a bigger one.
    void readmeHookGuardsTheLibrary_data() {
        QTest::addColumn<QString>("repository"); // relative to the library
        QTest::newRow("made by Créer l'historique") << QStringLiteral(".");
        QTest::newRow("Gabarit in a bigger repository") << QStringLiteral("..");
    }
    void readmeHookGuardsTheLibrary() {
        QFETCH(QString, repository);
        // The README is found relative to the test's source or build folder.
        QFile readme(QFINDTESTDATA("../README.md"));
        QVERIFY(readme.open(QIODevice::ReadOnly));
        const QByteArray text = readme.readAll();
        // The hook is the README's shell block that begins with "#!/bin/sh" followed by a "top="
        // line.
        const qsizetype start = text.indexOf("```sh\n#!/bin/sh\ntop=");
        QVERIFY(start >= 0);
        // Skips the 6 characters of "```sh\n" and stops before the closing fence, leaving exactly
        // the script.
        const QByteArray hookText = text.mid(start + 6, text.indexOf("```", start + 6) - start - 6);
        QVERIFY(hookText.contains("quipstack check"));

        // The first letter of the row's tag, "m" or "G", gives each row its own folder.
        const QString folder =
            root_.path() + QStringLiteral("/crochet-") + QString::number(QTest::currentDataTag()[0]);
        const QString library = folder + QStringLiteral("/Gabarit");
        writeFile(library + u'/' + kPath, "       PARAGRAPHE.\r\n");
        // The repository root: the library itself for ".", its parent for "..".
        const QString top = QDir(library).filePath(repository);
        if (repository == QStringLiteral(".")) {
            git(root_.path(), {QStringLiteral("config"), QStringLiteral("--global"),
                               QStringLiteral("user.name"), QStringLiteral("Chef")});
            git(root_.path(), {QStringLiteral("config"), QStringLiteral("--global"),
                               QStringLiteral("user.email"), QStringLiteral("chef@example.org")});
            // The editor's own history creation needs an identity, so one is set globally just for
            // this call and unset right after.
            const platform::GitOutcome made = platform::GitLibrary(library).init(QStringLiteral("Crée"));
            git(root_.path(), {QStringLiteral("config"), QStringLiteral("--global"),
                               QStringLiteral("--unset"), QStringLiteral("user.name")});
            git(root_.path(), {QStringLiteral("config"), QStringLiteral("--global"),
                               QStringLiteral("--unset"), QStringLiteral("user.email")});
            QVERIFY2(made.ok(), qPrintable(made.message()));
        } else {
            // Non-library content in the larger repository, outside Gabarit.
            writeFile(folder + QStringLiteral("/src/programme.cbl"), "       IDENTIFICATION DIVISION.\n");
            // The library's own attributes file keeps git from touching its line endings.
            writeFile(library + QStringLiteral("/.gitattributes"), "* -text\n"); // as the README asks
            git(top, {QStringLiteral("init"), QStringLiteral("-q")});
        }
        git(top, {QStringLiteral("config"), QStringLiteral("user.name"), QStringLiteral("Alice")});
        git(top,
            {QStringLiteral("config"), QStringLiteral("user.email"), QStringLiteral("alice@example.org")});
        // Asks git where this repository's pre-commit hook lives; the answer may be relative to
        // `top`.
        const QString hook =
            QString::fromUtf8(git(top, {QStringLiteral("rev-parse"), QStringLiteral("--git-path"),
                                        QStringLiteral("hooks/pre-commit")})
                                  .trimmed());
        // The README's script, installed as the hook and made executable.
        writeFile(QDir(top).filePath(hook), hookText);
        QVERIFY(QFile::setPermissions(QDir(top).filePath(hook),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        // The hook calls the check by name, so the executable's folder goes first in PATH for git
        // and the hook to find.
        qputenv("PATH", QFileInfo(QStringLiteral(QUIPSTACK_EXECUTABLE)).path().toLocal8Bit() + ':' + path);
        const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });

        // The same wrapper serves both layouts, whether the repository root is the library or its
        // parent.
        platform::GitLibrary history(library);
        // Committing "." adds everything in the library, and the hook lets a passing library
        // through.
        QVERIFY2(history.commitPaths({QStringLiteral(".")}, QStringLiteral("Ajoute")).ok(),
                 qPrintable(history.commitPaths({QStringLiteral(".")}, QStringLiteral("Ajoute")).message()));
        // Still CR+LF on every line, so the check passes and the commit goes in.
        writeFile(library + u'/' + kPath, "       PARAGRAPHE.\r\n       EXIT.\r\n");
        const platform::GitOutcome clean = history.commitPaths({kPath}, QStringLiteral("Modifie"));
        QVERIFY2(clean.ok(), qPrintable(clean.message()));
        // The second line now ends in LF while the first ends in CR+LF, which the check refuses.
        writeFile(library + u'/' + kPath, "       PARAGRAPHE.\r\n       EXIT.\n");
        const platform::GitOutcome broken = history.commitPaths({kPath}, QStringLiteral("Modifie"));
        // The hook's refusal is reported as such, with the check's words in the message.
        QCOMPARE(broken.failure, platform::GitFailure::HookRefused);
        QVERIFY2(broken.message().contains(QStringLiteral("fins de ligne mêlées")),
                 qPrintable(broken.message()));
        // The refused commit was not made: the clean "Modifie" is still the latest.
        QCOMPARE(git(library, {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s")}),
                 QByteArray("Modifie\n"));
    }

    // A team's repository whose root is the library (as "Créer l'historique" makes one), on a bare remote.
    QString teamRepository(const QString& name, const QByteArray& text) {
        // The library sits at the root of this repository, the layout "Créer l'historique" makes.
        const QString source = root_.path() + QStringLiteral("/source-") + name;
        writeFile(source + u'/' + kPath, text);
        git(source, {QStringLiteral("init"), QStringLiteral("-q")});
        git(source, {QStringLiteral("add"), QStringLiteral("-A")});
        // The identity is given with -c only, so the repository keeps none.
        git(source, {QStringLiteral("-c"), QStringLiteral("user.name=Chef"), QStringLiteral("-c"),
                     QStringLiteral("user.email=chef@example.org"), QStringLiteral("commit"),
                     QStringLiteral("-qm"), QStringLiteral("Début")});
        // A bare clone at root_/<name>.git, usable as a team's remote.
        const QString bare = root_.path() + u'/' + name + QStringLiteral(".git");
        git(root_.path(),
            {QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("--bare"), source, bare});
        return bare;
    }

    // Entries of a folder and of its parent, to see that a failed share changed nothing and left nothing.
    static QStringList around(const QString& library) {
        // Recursive listing of the library's parent folder, hidden entries included, sorted so two
        // calls can be compared.
        QStringList seen;
        QDirIterator all(QFileInfo(library).path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
        while (all.hasNext())
            seen << all.next();
        seen.sort();
        return seen;
    }

    // Every failure of "Partager…" says its true cause in French (never "Git a échoué." with the tail of
    // git's English), stops the progress bar, and leaves the library and its folder as they were, whether
    // the team's library was to be cloned or added as the remote.
    void shareFailuresSayTheirCause_data() {
        QTest::addColumn<QString>("address"); // "@ROOT@" is the test's folder, "@HTTP@" a server with nothing
        QTest::addColumn<bool>("tracked");
        QTest::addColumn<QString>("expected");
        // Unreachable or absent repositories are expected to give the same "not found" message,
        // whatever the form of the address.
        const QString nowhere = platform::gitFailureMessage(platform::GitFailure::RemoteNotFound);
        const QString refused = platform::gitFailureMessage(platform::GitFailure::AuthenticationFailed);
        // Each address is tried on an untracked library (cloned into place) and on a tracked one
        // (added as remote).
        for (const bool tracked : {false, true}) {
            const char* mode = tracked ? "remote" : "clone";
            QTest::addRow("%s: a path where nothing is", mode)
                << QStringLiteral("@ROOT@/nulle-part/equipe.git") << tracked << nowhere;
            QTest::addRow("%s: a folder that is no repository", mode)
                << QStringLiteral("@ROOT@/pas-un-depot") << tracked << nowhere;
            QTest::addRow("%s: a file URL where nothing is", mode)
                << QStringLiteral("file://@ROOT@/absent.git") << tracked << nowhere;
            QTest::addRow("%s: a web server without the repository", mode)
                << QStringLiteral("@HTTP@") << tracked << nowhere;
            QTest::addRow("%s: an ssh key refused", mode)
                << QStringLiteral("ssh://equipe@serveur.invalid/bibliotheque.git") << tracked << refused;
            // An address starting with "--" must be taken as an address, not as a git option; the
            // file it would create must never appear.
            QTest::addRow("%s: an address that looks like an option", mode)
                << QStringLiteral("--upload-pack=touch @ROOT@/injecte") << tracked << nowhere;
            // An empty address is refused before git runs, with its own message.
            QTest::addRow("%s: no address", mode)
                << QString() << tracked
                << QStringLiteral("Indiquez l'adresse du dépôt de l'équipe : une URL ou un chemin.");
        }
    }
    void shareFailuresSayTheirCause() {
        QFETCH(QString, address);
        QFETCH(bool, tracked);
        QFETCH(QString, expected);
        // A plain folder holding no repository, for the "pas-un-depot" row.
        QDir().mkpath(root_.path() + QStringLiteral("/pas-un-depot"));
        // A new server on a fresh port for each row, stopped when the row ends.
        NoRepositoryServer server;
        // The placeholders become the test's folder and the local server's address.
        address.replace(QStringLiteral("@ROOT@"), root_.path())
            .replace(QStringLiteral("@HTTP@"), server.url());
        // This script answers any ssh address as a server refusing the key, exiting 255.
        const QString refusingSsh = root_.path() + QStringLiteral("/refusing-ssh");
        writeFile(refusingSsh,
                  "#!/bin/sh\necho 'equipe@serveur.invalid: Permission denied (publickey).' >&2\n"
                  "exit 255\n");
        QFile(refusingSsh)
            .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // git runs the refusing script for ssh addresses; the guard unsets it however the row
        // ends.
        qputenv("GIT_SSH_COMMAND", refusingSsh.toLocal8Bit());
        const auto noSsh = qScopeGuard([] { qunsetenv("GIT_SSH_COMMAND"); });

        // The hash of the row's tag gives every row a fresh library folder.
        const QString library = root_.path() + QStringLiteral("/partage-") +
                                QString::number(qHash(QString::fromUtf8(QTest::currentDataTag()))) +
                                QStringLiteral("/Gabarit");
        writeFile(library + u'/' + kPath, "       PARAGRAPHE.\r\n");
        // The tracked rows give the library its own repository with one commit, so sharing adds a
        // remote instead of cloning.
        if (tracked) {
            git(library, {QStringLiteral("init"), QStringLiteral("-q")});
            git(library, {QStringLiteral("add"), QStringLiteral("-A")});
            git(library, {QStringLiteral("-c"), QStringLiteral("user.name=Alice"), QStringLiteral("-c"),
                          QStringLiteral("user.email=alice@example.org"), QStringLiteral("commit"),
                          QStringLiteral("-qm"), QStringLiteral("Début")});
        }
        // The whole folder before the attempt; a failed share must leave exactly this.
        const QStringList before = around(library);
        editor::EditorWindow window(library);
        editor::TeamCommands commands(window);
        // The dialog is returned once its end is signalled, or at once when the empty address is
        // refused during the click.
        editor::ShareDialog* dialog = shareThroughWindow(window, address);
        QVERIFY(dialog);
        // The share ended and its message starts with the cause expected for the row.
        QVERIFY(!dialog->running());
        QVERIFY2(dialog->message().startsWith(expected), qPrintable(dialog->message()));
        // Neither git's wording in English nor the general failure text may show through.
        for (const char* wrong : {"Git a échoué", "and the repository exists", "fatal:"})
            QVERIFY2(!dialog->message().contains(QString::fromUtf8(wrong)), qPrintable(dialog->message()));
        // The bar stopped, empty; the button offered again.
        QCOMPARE(dialog->progressBar()->maximum(), 100);
        // Back to an empty, determinate bar.
        QCOMPARE(dialog->progressBar()->value(), 0);
        QVERIFY(dialog->shareButton()->isEnabled());
        QVERIFY(!dialog->cancelButton()->isEnabled());
        // Nothing was created, moved or left behind around the library.
        QCOMPARE(around(library), before);
        // The option-like address was never passed to git as an option.
        QVERIFY(!QFileInfo::exists(root_.path() + QStringLiteral("/injecte")));
        // A tracked library gets no remote from a failed share.
        if (tracked)
            QCOMPARE(git(library, {QStringLiteral("remote")}), QByteArray());
    }

    // "Partager…" in the window: the team's library cloned in place of one that held templates (kept
    // beside, without the lock of the template that was open), or the team's remote added to a history; the
    // sync then works; "Annuler" ends a clone at once and leaves nothing.
    void shareClonesOrAddsTheRemote() {
        // The team's bare repository holds only kPath, with its own text.
        const QString remote = teamRepository(QStringLiteral("equipe"), "       EQUIPE.\r\n");
        const QString library = root_.path() + QStringLiteral("/nouveau/Gabarit");
        const QString mine = QStringLiteral("Cobol/Batch/F030-Ancien.txt");
        // The library to be replaced holds one template of its own and no history.
        writeFile(library + u'/' + mine, "       ANCIEN.\r\n");
        {
            editor::EditorWindow window(library);
            editor::TeamCommands commands(window);
            // Opening the template makes its lock file, which must not follow the library into its
            // kept copy.
            QVERIFY(window.openTemplate(
                {QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F030-Ancien.txt")}));
            QVERIFY(QFileInfo::exists(platform::TemplateLocks::lockPath(library + u'/' + mine)));
            // Without a history here, sharing clones the team's library in place of this folder.
            editor::ShareDialog* dialog = shareThroughWindow(window, remote);
            QVERIFY(dialog);
            QVERIFY2(dialog->message().startsWith(
                         QStringLiteral("La bibliothèque de l'équipe est maintenant la vôtre.")),
                     qPrintable(dialog->message()));
            // A successful share leaves the bar full.
            QCOMPARE(dialog->progressBar()->value(), 100);
            QCOMPARE(readFile(library + u'/' + kPath), QByteArray("       EQUIPE.\r\n"));
            QVERIFY(!QFileInfo::exists(library + u'/' + mine));
            // The old library is kept beside the new one, under its name followed by " (avant
            // partage)", and the message gives that path.
            const QString aside = library + QStringLiteral(" (avant partage)");
            QVERIFY(dialog->message().contains(aside));
            QCOMPARE(readFile(aside + u'/' + mine), QByteArray("       ANCIEN.\r\n"));
            // Hidden files are listed too, so a lock file left in the kept copy would show up
            // here.
            QCOMPARE(QDir(aside + QStringLiteral("/Cobol/Batch")).entryList(QDir::Files | QDir::Hidden),
                     QStringList{QStringLiteral("F030-Ancien.txt")});
            // The window follows: the history seen, the vanished template closed, the sync offered.
            QVERIFY(window.history()->tracked());
            // The template that was open no longer exists in the new library, so the window closes
            // it.
            QVERIFY(!window.hasTemplate());
            settle(window.history()->git());
            // After the menu's refresh, sync is enabled; the tooltip gives the reason if it is
            // not.
            window.menu(QStringLiteral("BibliothequeMenu"))->aboutToShow();
            settle(window.history()->git());
            QVERIFY2(window.action(QStringLiteral("MnSynchroniser"))->isEnabled(),
                     qPrintable(window.action(QStringLiteral("MnSynchroniser"))->toolTip()));
        }

        // A library with a history of its own: the team's (empty) remote added, then a sync sends it.
        const QString empty = root_.path() + QStringLiteral("/vide.git");
        // An empty bare repository to receive a library that already has its own history.
        git(root_.path(), {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare"), empty});
        const QString own = root_.path() + QStringLiteral("/a-soi/Gabarit");
        writeFile(own + u'/' + kPath, "       A SOI.\r\n");
        git(own, {QStringLiteral("init"), QStringLiteral("-q")});
        git(own, {QStringLiteral("config"), QStringLiteral("user.name"), QStringLiteral("Alice")});
        git(own,
            {QStringLiteral("config"), QStringLiteral("user.email"), QStringLiteral("alice@example.org")});
        git(own, {QStringLiteral("add"), QStringLiteral("-A")});
        git(own, {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("Début")});
        {
            editor::EditorWindow window(own);
            editor::TeamCommands commands(window);
            // A library with its own history has the address added as its "origin" remote instead
            // of being cloned over.
            editor::ShareDialog* dialog = shareThroughWindow(window, empty);
            QVERIFY(dialog);
            QVERIFY2(dialog->message().startsWith(QStringLiteral("Dépôt distant ajouté")),
                     qPrintable(dialog->message()));
            // The remote's address is stored exactly as typed.
            QCOMPARE(
                git(own, {QStringLiteral("remote"), QStringLiteral("get-url"), QStringLiteral("origin")}),
                empty.toUtf8() + '\n');
            // Once more: the remote is there, and the dialog says so with its address.
            editor::ShareDialog* again = shareThroughWindow(window, remote);
            // A second share fails because a remote exists, and the message gives the address
            // already set.
            QVERIFY(again);
            QVERIFY2(again->message().startsWith(
                         platform::gitFailureMessage(platform::GitFailure::RemoteExists)) &&
                         again->message().contains(empty),
                     qPrintable(again->message()));
        }
        // The first sync sends Alice's history to the empty remote.
        QVERIFY(syncThrough(QStringLiteral("dialog"), own).ok);
        // The history made by hand had no rule keeping the templates' bytes: the first sync adds it.
        QCOMPARE(git(empty, {QStringLiteral("log"), QStringLiteral("--all"), QStringLiteral("--format=%s")}),
                 QByteArray("Garde les octets des gabarits tels quels (.gitattributes)\nDébut\n"));

        // A clone that hangs (ssh that never answers): a real click on "Annuler" ends it, nothing is left.
        const QString pids = root_.path() + QStringLiteral("/share-ssh-pids");
        // Same hanging script as in cancelEndsGitAndItsChildren, with its own pid file.
        const QString fakeSsh = root_.path() + QStringLiteral("/share-hanging-ssh");
        writeFile(fakeSsh, QStringLiteral("#!/bin/sh\necho $$ >> '%1'\nsleep 600 &\necho $! >> '%1'\nwait\n")
                               .arg(pids)
                               .toUtf8());
        QFile(fakeSsh).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner);
        // Set before the share starts, so the clone reaches the hanging script; the guard unsets
        // it afterwards.
        qputenv("GIT_SSH_COMMAND", fakeSsh.toLocal8Bit());
        const auto noSsh = qScopeGuard([] { qunsetenv("GIT_SSH_COMMAND"); });
        // An empty library folder, so sharing clones into it.
        const QString later = root_.path() + QStringLiteral("/plus-tard/Gabarit");
        QDir().mkpath(later);
        // The folder before the clone begins; a canceled clone must leave exactly this.
        const QStringList before = around(later);
        editor::EditorWindow window(later);
        editor::TeamCommands commands(window);
        // wait is false because the clone hangs; the dialog is returned right after the click.
        editor::ShareDialog* dialog =
            shareThroughWindow(window, QStringLiteral("ssh://equipe.invalid/bibliotheque.git"), false);
        QVERIFY(dialog);
        // Two pids recorded: git is now waiting on the hanging ssh.
        QTRY_COMPARE_WITH_TIMEOUT(readFile(pids).count('\n'), 2, 30000);
        QVERIFY(dialog->running());
        // Made after the click on Share, so it counts only the end that Cancel causes.
        QSignalSpy ended(dialog, &editor::ShareDialog::ended);
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QVERIFY(ended.wait(10000) || !ended.isEmpty());
        QCOMPARE(dialog->message(), platform::gitFailureMessage(platform::GitFailure::Canceled));
        QCOMPARE(dialog->progressBar()->maximum(), 100);
        QCOMPARE(dialog->progressBar()->value(), 0);
        // The canceled clone left no partial folder or files.
        QCOMPARE(around(later), before);
    }

    // Bibliothèque › Historique : gabarits supprimés: what the history holds and the folder no longer does,
    // deleted by the editor or by a teammate, brought back byte for byte by a click as a plan that Edition
    // names and takes back: under its own name, last under a new key when its key is another's now, its
    // language made again when it went too.
    void deletedTemplatesComeBack() {
        // The library is its own repository root, so git paths need no "Gabarit/" prefix.
        const QString library = root_.path() + QStringLiteral("/supprimes/Gabarit");
        // Non-ASCII bytes and CR+LF, to check a restore byte for byte.
        const QByteArray paragraphe("       PARAGRAPHE.\r\n      * \xC9T\xC9\r\n");
        writeFile(library + u'/' + kPath, paragraphe);
        writeFile(library + QStringLiteral("/Cobol/Batch/F020-Section.txt"), "       SECTION.\r\n");
        // A second language whose only template uses LF endings.
        writeFile(library + QStringLiteral("/Cobol/Ecran/F010-Saisie.txt"), "       SAISIE.\n");
        git(library, {QStringLiteral("init"), QStringLiteral("-q")});
        git(library, {QStringLiteral("config"), QStringLiteral("user.name"), QStringLiteral("Alice")});
        git(library,
            {QStringLiteral("config"), QStringLiteral("user.email"), QStringLiteral("alice@example.org")});
        git(library, {QStringLiteral("add"), QStringLiteral("-A")});
        git(library, {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("Début")});
        // A teammate's deletions: a whole language, and a template whose key another took since.
        git(library, {QStringLiteral("rm"), QStringLiteral("-rq"), QStringLiteral("Cobol/Ecran"),
                      QStringLiteral("Cobol/Batch/F020-Section.txt")});
        // Committed with plain git, as a teammate's deletions would arrive.
        git(library,
            {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("Supprime Ecran et Section")});
        // A new template takes key 020, the key of the deleted Section.
        writeFile(library + QStringLiteral("/Cobol/Batch/F020-Autre.txt"), "       AUTRE.\r\n");
        git(library, {QStringLiteral("add"), QStringLiteral("-A")});
        git(library, {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("Ajoute Autre")});

        // The window opens on a library whose last three commits are a start, a deletion and an
        // addition.
        editor::EditorWindow window(library);
        editor::TeamCommands commands(window);
        // The editor's own deletion.
        window.choose(
            {QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F010-Paragraphe.txt")});
        // Every question the editor asks is answered with its first choice while the hook is set.
        platform::setQuestionHook([](const QString&, const QStringList&) { return 0; });
        const auto noQuestions = qScopeGuard([] { platform::setQuestionHook({}); });
        // The editor's own deletion, committed through git's thread.
        QVERIFY(window.deleteChosen());
        settle(window.history()->git());
        QVERIFY(!QFileInfo::exists(library + u'/' + kPath));

        // The menu refresh enables the deleted-templates action now that the history holds
        // deletions.
        window.menu(QStringLiteral("BibliothequeMenu"))->aboutToShow();
        QAction* deleted = window.action(QStringLiteral("MnGabaritsSupprimes"));
        QVERIFY(deleted && deleted->isEnabled());
        deleted->trigger();
        auto* dialog = window.findChild<editor::DeletedDialog*>();
        QVERIFY(dialog);
        settle(window.history()->git());
        // Each row's text before its first double space: the object's place without key or ".txt".
        const auto rows = [dialog] {
            QStringList texts;
            for (int row = 0; row < dialog->templates()->count(); ++row)
                texts << dialog->templates()->item(row)->text().section(QStringLiteral("  "), 0, 0);
            return texts;
        };
        // All three deleted templates, however they were deleted, sorted by place.
        QCOMPARE(rows(),
                 QStringList({QStringLiteral("Cobol/Batch/Paragraphe"), QStringLiteral("Cobol/Batch/Section"),
                              QStringLiteral("Cobol/Ecran/Saisie")}));
        // Selects the row, waits for the dialog to load it, then clicks the button as the user
        // would and waits for the commit.
        const auto bringBack = [&](const QString& row) {
            dialog->templates()->setCurrentRow(int(rows().indexOf(row)));
            settle(window.history()->git());
            QVERIFY(dialog->bringBackButton()->isEnabled());
            QTest::mouseClick(dialog->bringBackButton(), Qt::LeftButton);
            settle(window.history()->git());
        };
        // Latest commit's subject, then one "status path" line per file, tabs replaced by spaces.
        const auto lastCommit = [&] {
            return QString::fromUtf8(
                       git(library, {QStringLiteral("log"), QStringLiteral("-1"),
                                     QStringLiteral("--format=%s"), QStringLiteral("--name-status")}))
                .trimmed()
                .replace(u'\t', u' ')
                .split(u'\n', Qt::SkipEmptyParts);
        };
        // The Edition menu's undo action, whose text names the change it would take back.
        QAction* undo = window.action(QStringLiteral("MnAnnuler"));

        // The key it had is still free, so it returns under its old name.
        bringBack(QStringLiteral("Cobol/Batch/Paragraphe"));
        QCOMPARE(readFile(library + u'/' + kPath), paragraphe);
        // Bringing back is an undoable change named after the object.
        QCOMPARE(undo->text(), QStringLiteral("Annuler « Ramener « Paragraphe » »"));
        QCOMPARE(lastCommit(), QStringList({QStringLiteral("Ramène Cobol/Batch/Paragraphe"),
                                            QStringLiteral("A ") + kPath}));
        QCOMPARE(rows(),
                 QStringList({QStringLiteral("Cobol/Batch/Section"), QStringLiteral("Cobol/Ecran/Saisie")}));

        // Its old key 020 now belongs to F020-Autre, so it needs another key.
        bringBack(QStringLiteral("Cobol/Batch/Section"));
        QCOMPARE(readFile(library + QStringLiteral("/Cobol/Batch/F020-Autre.txt")),
                 QByteArray("       AUTRE.\r\n"));
        const QStringList batch =
            QDir(library + QStringLiteral("/Cobol/Batch")).entryList(QDir::Files, QDir::Name);
        // The sorted listing has Paragraphe, Autre and the returned Section last, under a key
        // after 020.
        QCOMPARE(batch.size(), 3);
        QVERIFY2(batch.last().endsWith(QStringLiteral("-Section.txt")) &&
                     batch.last() != QStringLiteral("F020-Section.txt"),
                 qPrintable(batch.join(u',')));
        QCOMPARE(readFile(library + QStringLiteral("/Cobol/Batch/") + batch.last()),
                 QByteArray("       SECTION.\r\n"));

        // Its language folder Ecran was deleted with it and is made again.
        bringBack(QStringLiteral("Cobol/Ecran/Saisie"));
        QCOMPARE(readFile(library + QStringLiteral("/Cobol/Ecran/F010-Saisie.txt")),
                 QByteArray("       SAISIE.\n"));
        // Nothing deleted remains in the list.
        QCOMPARE(rows(), QStringList());

        // Taken back from Edition: the language goes again, and so does the template's history entry.
        window.undo();
        // Undoing the last bring-back is a new git commit made through git's thread.
        settle(window.history()->git());
        // The language made again goes with the undo.
        QVERIFY(!QFileInfo::exists(library + QStringLiteral("/Cobol/Ecran")));
        QCOMPARE(lastCommit().value(0), QStringLiteral("Annule « Ramène Cobol/Ecran/Saisie »"));
        // The undo action now names the previous bring-back.
        QCOMPARE(undo->text(), QStringLiteral("Annuler « Ramener « Section » »"));
        QCOMPARE(git(library, {QStringLiteral("status"), QStringLiteral("--porcelain")}), QByteArray());
    }

    // `text` is what the editor holds, `model` the file's current bytes, and `expected` what
    // templateBytesLike must produce.
    void bytesInTheUsersForm_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("model");
        QTest::addColumn<QByteArray>("expected");
        // A model with a single-byte non-ASCII character and CR+LF; the text's "\n" becomes CR+LF,
        // and the unterminated last line stays unterminated.
        QTest::newRow("Windows-1252, CR+LF") << QStringLiteral("caf\u00e9 \u20ac\nfin")
                                             << QByteArray("x\xE9\r\n") << QByteArray("caf\xE9 \x80\r\nfin");
        // When the model's encoding cannot hold a character, the result is UTF-8 with the
        // byte-order mark, keeping the model's CR+LF.
        QTest::newRow("a character Windows-1252 lacks: UTF-8 with its mark")
            << QStringLiteral("\u2713\n") << QByteArray("x\r\n")
            << QByteArray("\xEF\xBB\xBF\xE2\x9C\x93\r\n");
        // A UTF-8 model without a mark and with LF is followed exactly.
        QTest::newRow("UTF-8 without mark, LF")
            << QStringLiteral("\u00e9\n") << QByteArray("\xC3\xA9\n") << QByteArray("\xC3\xA9\n");
        // A model using lone CR endings turns each "\n" into CR.
        QTest::newRow("CR") << QStringLiteral("a\nb") << QByteArray("a\rb") << QByteArray("a\rb");
    }
    // Pure conversion, with no window or git involved.
    void bytesInTheUsersForm() {
        QFETCH(QString, text);
        QFETCH(QByteArray, model);
        QFETCH(QByteArray, expected);
        QCOMPARE(editor::templateBytesLike(text, model), expected);
    }
};

// QTEST_MAIN builds the application object the widgets need and runs every private slot in
// declaration order, feeding each test from its _data slot's rows.
QTEST_MAIN(TestTeamDialogs)
#include "tst_team_dialogs.moc"
