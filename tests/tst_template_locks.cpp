// Lock files on a shared folder: two holders in this process (their identities given), and real holder
// processes (this test started again as "--hold-lock PATH") ended by SIGTERM or killed.
#include <csignal>
#include <grp.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "library/ObjectNames.h"
#include "platform/TemplateLocks.h"
#include "platform/TerminationSignals.h"

using platform::TemplateLocks;

namespace {

const QDateTime kNoon = QDateTime(QDate(2026, 12, 15), QTime(12, 0), Qt::UTC);

QByteArray readLockFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The editor's side of a holder process: takes the lock, says so, and waits to be ended.
int holdLock(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::closeAllWindowsOnTermination();
    TemplateLocks locks;
    if (locks.acquire(QString::fromLocal8Bit(argv[2])) != TemplateLocks::Acquire::Taken)
        return 2;
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 3;
    out.write("held\n");
    out.flush();
    return QApplication::exec();
}

// Git run in `folder`, quietly; true when it succeeded.
bool runGit(const QString& folder, const QStringList& arguments) {
    QProcess git;
    git.setWorkingDirectory(folder);
    git.start(QStringLiteral("git"), arguments);
    return git.waitForFinished(30000) && git.exitStatus() == QProcess::NormalExit && git.exitCode() == 0;
}

} // namespace

class TestTemplateLocks : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    QString templatePath(const QString& name) const {
        const QString path = root_.path() + QStringLiteral("/Cobol/Batch/") + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("       PARAGRAPHE.\r\n");
        return path;
    }

private slots:
    // In a git work tree each user edits a clone of their own and the history is the coordination: no lock
    // file is made (git would see it), another's is neither obeyed nor removed, and a lock held when the
    // folder became a work tree is removed at the next heartbeat, without a word of a lost lock.
    void noLockFileInAGitWorkTree_data() {
        QTest::addColumn<QString>("repository"); // where `git init` runs, relative to the case's folder
        QTest::addColumn<QStringList>("initOptions");
        QTest::newRow("the library is the repository") << QStringLiteral(".") << QStringList();
        QTest::newRow("the library in a bigger repository") << QStringLiteral("..") << QStringList();
        QTest::newRow("a .git file naming the repository elsewhere")
            << QStringLiteral(".") << QStringList{QStringLiteral("--separate-git-dir=../elsewhere.git")};
    }
    void noLockFileInAGitWorkTree() {
        QFETCH(QString, repository);
        QFETCH(QStringList, initOptions);
        const QString library = root_.path() + u'/' +
                                QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'-') +
                                QStringLiteral("/Gabarit");
        const QString path = library + QStringLiteral("/Cobol/Batch/F010-Paragraphe.txt");
        const QString other = library + QStringLiteral("/Cobol/Batch/F020-Section.txt");
        for (const QString& file : {path, other}) {
            QDir().mkpath(QFileInfo(file).path());
            QFile text(file);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("       PARAGRAPHE.\r\n");
        }
        const auto alive = [](qint64) { return true; };
        const auto clock = [] { return kNoon; };
        TemplateLocks alice({QStringLiteral("alice"), QStringLiteral("poste-1"), 100}, alive, clock);
        TemplateLocks bruno({QStringLiteral("bruno"), QStringLiteral("poste-2"), 200}, alive, clock);
        // Held before the folder is a work tree: a shared folder's lock, as before.
        QCOMPARE(alice.acquire(path), TemplateLocks::Acquire::Taken);
        QCOMPARE(bruno.acquire(other), TemplateLocks::Acquire::Taken);
        QVERIFY(QFileInfo::exists(TemplateLocks::lockPath(path)));
        QVERIFY(runGit(QDir(library).filePath(repository),
                       QStringList{QStringLiteral("init"), QStringLiteral("-q")} + initOptions));
        QVERIFY(TemplateLocks::inWorkTree(path));

        QSignalSpy lost(&alice, &TemplateLocks::lockLost);
        alice.beat();
        QVERIFY(!QFileInfo::exists(TemplateLocks::lockPath(path)));
        QCOMPARE(lost.count(), 0);
        // Bruno's lock, still there: not in Alice's way, and not hers to remove.
        QCOMPARE(alice.acquire(other), TemplateLocks::Acquire::Taken);
        QVERIFY(readLockFile(TemplateLocks::lockPath(other)).startsWith("bruno\n"));
        // Taken again in the work tree: editable, and no file beside the template.
        QCOMPARE(alice.acquire(path), TemplateLocks::Acquire::Taken);
        QVERIFY(!QFileInfo::exists(TemplateLocks::lockPath(path)));
        QCOMPARE(
            QDir(QFileInfo(path).path()).entryList({QStringLiteral(".~lock.*")}, QDir::Hidden | QDir::Files),
            QStringList{TemplateLocks::lockPath(other).section(u'/', -1)});
        alice.releaseAll();
        QVERIFY(readLockFile(TemplateLocks::lockPath(other)).startsWith("bruno\n"));
    }

    // The lock file lies beside the template under a name the window never lists.
    void lockFileIsNeverListed() {
        const QString path = templatePath(QStringLiteral("0010-Paragraphe.txt"));
        const QFileInfo lock(TemplateLocks::lockPath(path));
        QCOMPARE(lock.path(), QFileInfo(path).path());
        QVERIFY(lock.fileName().startsWith(u'.'));
        QVERIFY(!library::isListedName(lock.fileName()));
        QVERIFY(library::objectRows({lock.fileName(), QStringLiteral("0010-Paragraphe.txt")}).size() == 1);
    }

    // Two editors, one folder: the second sees who edits since when, and gets the template once released.
    void secondHolderSeesTheFirst() {
        const QString path = templatePath(QStringLiteral("0020-Section.txt"));
        const auto alive = [](qint64) { return true; };
        const auto clock = [] { return kNoon; };
        TemplateLocks alice({QStringLiteral("alice"), QStringLiteral("poste-1"), 100}, alive, clock);
        TemplateLocks bruno({QStringLiteral("bruno"), QStringLiteral("poste-2"), 200}, alive, clock);
        QCOMPARE(alice.acquire(path), TemplateLocks::Acquire::Taken);
        QCOMPARE(alice.acquire(path), TemplateLocks::Acquire::Taken); // again: still hers
        QCOMPARE(bruno.acquire(path), TemplateLocks::Acquire::HeldByOther);
        const platform::LockState seen = bruno.state(path);
        QVERIFY(seen.holder);
        QVERIFY(!seen.mine);
        QVERIFY(!seen.stale);
        QCOMPARE(seen.holder->user, QStringLiteral("alice"));
        QCOMPARE(seen.holder->host, QStringLiteral("poste-1"));
        QCOMPARE(seen.holder->pid, 100);
        QCOMPARE(seen.holder->since, kNoon);
        QVERIFY(alice.state(path).mine);
        const QString message = TemplateLocks::heldMessage(*seen.holder);
        QVERIFY2(message.startsWith(QStringLiteral("en cours de modification par alice (poste-1), depuis ")),
                 qPrintable(message));
        QVERIFY(message.endsWith(kNoon.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"))));
        QVERIFY(!bruno.takeOver(path)); // live: no take-over
        bruno.release(path);            // not his: nothing happens
        QVERIFY(QFile::exists(TemplateLocks::lockPath(path)));

        alice.release(path);
        QVERIFY(!QFile::exists(TemplateLocks::lockPath(path)));
        QCOMPARE(bruno.acquire(path), TemplateLocks::Acquire::Taken);
        QCOMPARE(alice.acquire(path), TemplateLocks::Acquire::HeldByOther);
    }

    // Stale: the process is gone on the same host, or the heartbeat is more than 5 minutes old (or as far
    // in the future). Another host's process cannot be asked, so only the heartbeat counts there.
    void staleRules_data() {
        QTest::addColumn<QString>("holderHost");
        QTest::addColumn<bool>("holderAlive");
        QTest::addColumn<int>("ageMinutes");
        QTest::addColumn<bool>("stale");
        QTest::newRow("same host, running") << QStringLiteral("poste-1") << true << 2 << false;
        QTest::newRow("same host, process gone") << QStringLiteral("poste-1") << false << 1 << true;
        QTest::newRow("other host, heartbeat 4 min old") << QStringLiteral("poste-9") << false << 4 << false;
        QTest::newRow("other host, heartbeat 6 min old") << QStringLiteral("poste-9") << false << 6 << true;
        QTest::newRow("same host, running, heartbeat 6 min old (hung)")
            << QStringLiteral("poste-1") << true << 6 << true;
        QTest::newRow("other host, heartbeat 10 min ahead")
            << QStringLiteral("poste-9") << false << -10 << true;
    }
    void staleRules() {
        QFETCH(QString, holderHost);
        QFETCH(bool, holderAlive);
        QFETCH(int, ageMinutes);
        QFETCH(bool, stale);
        const QString path = templatePath(
            QStringLiteral("0030-%1.txt").arg(QString::fromLatin1(QTest::currentDataTag()).size()));
        QDateTime now = kNoon;
        {
            TemplateLocks holder(
                {QStringLiteral("alice"), holderHost, 100}, [](qint64) { return true; },
                [&now] { return now; });
            QCOMPARE(holder.acquire(path), TemplateLocks::Acquire::Taken);
            // A crash: the object never releases (its record is dropped with the file left behind).
            QFile::copy(TemplateLocks::lockPath(path),
                        TemplateLocks::lockPath(path) + QStringLiteral(".keep"));
        }
        QFile::rename(TemplateLocks::lockPath(path) + QStringLiteral(".keep"), TemplateLocks::lockPath(path));
        now = kNoon.addSecs(qint64(ageMinutes) * 60);
        TemplateLocks other(
            {QStringLiteral("bruno"), QStringLiteral("poste-1"), 200},
            [holderAlive](qint64 pid) { return pid == 100 && holderAlive; }, [&now] { return now; });
        QCOMPARE(other.state(path).stale, stale);
        QCOMPARE(other.acquire(path), TemplateLocks::Acquire::HeldByOther);
        QCOMPARE(other.takeOver(path), stale);
        QCOMPARE(other.state(path).mine, stale);
        QCOMPARE(other.state(path).holder->user, stale ? QStringLiteral("bruno") : QStringLiteral("alice"));
        other.releaseAll();
        QCOMPARE(QFile::exists(TemplateLocks::lockPath(path)), !stale);
        QFile::remove(TemplateLocks::lockPath(path));
    }

    // A held lock's heartbeat keeps it live for as long as its editor runs; one whose heartbeat stopped is
    // taken over within minutes, and its former holder is told at its next beat, never deleting the new
    // holder's lock when it lets go.
    void heartbeatAndTakeOver() {
        const QString path = templatePath(QStringLiteral("0060-Battement.txt"));
        const QString lock = TemplateLocks::lockPath(path);
        QDateTime now = kNoon;
        const auto clock = [&now] { return now; };
        const auto alive = [](qint64) { return true; };
        TemplateLocks alice({QStringLiteral("alice"), QStringLiteral("poste-1"), 100}, alive, clock);
        TemplateLocks bruno({QStringLiteral("bruno"), QStringLiteral("poste-2"), 200}, alive, clock);
        QSignalSpy lost(&alice, &TemplateLocks::lockLost);
        QCOMPARE(alice.acquire(path), TemplateLocks::Acquire::Taken);
        for (int beat = 0; beat < 10; ++beat) { // 40 minutes of editing
            now = now.addSecs(4 * 60);
            alice.beat();
            QVERIFY(!bruno.state(path).stale);
        }
        QCOMPARE(bruno.state(path).holder->since, kNoon);
        QVERIFY(lost.isEmpty());
        now = now.addSecs(6 * 60); // alice's editor hangs: no beat
        QVERIFY(bruno.state(path).stale);
        QVERIFY(bruno.takeOver(path));
        alice.release(path); // the former holder lets go: bruno's lock stays
        QVERIFY(readLockFile(lock).startsWith("bruno\n"));
        QVERIFY(bruno.state(path).mine);

        // The same, told at the former holder's next beat.
        const QString second = templatePath(QStringLiteral("0061-Battement.txt"));
        QCOMPARE(alice.acquire(second), TemplateLocks::Acquire::Taken);
        now = now.addSecs(6 * 60);
        bruno.beat();
        QVERIFY(bruno.takeOver(second));
        alice.beat();
        QCOMPARE(lost.size(), 1);
        QCOMPARE(lost.first().first().toString(), second);
        QVERIFY(!alice.state(second).mine);
        alice.releaseAll();
        QVERIFY(readLockFile(TemplateLocks::lockPath(second)).startsWith("bruno\n"));
        bruno.releaseAll();
        QVERIFY(!QFile::exists(lock));
    }

    // Entries that are no lock file still block the template, with why and who may remove them; never
    // followed, never waited on, never taken over.
    void entriesThatAreNoLockFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said");
        QTest::newRow("dangling link") << "dangling"
                                       << "est un lien symbolique ; supprimez-le";
        QTest::newRow("link to a lock file") << "link"
                                             << "est un lien symbolique ; supprimez-le";
        QTest::newRow("FIFO") << "fifo"
                              << "n'est pas un fichier ordinaire ; supprimez-le";
        QTest::newRow("folder") << "folder"
                                << "est un dossier ; supprimez-le";
        QTest::newRow("over 4 KiB") << "large"
                                    << "est trop grand pour être un verrou ; supprimez-le";
    }
    void entriesThatAreNoLockFile() {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        const QString path = templatePath(QStringLiteral("0070-%1.txt").arg(kind));
        const QString lock = TemplateLocks::lockPath(path);
        const QByteArray name = QFile::encodeName(lock);
        const QString real = root_.path() + QStringLiteral("/lock-") + kind;
        if (kind == QLatin1String("dangling")) {
            QVERIFY(QFile::link(root_.path() + QStringLiteral("/nowhere"), lock));
        } else if (kind == QLatin1String("link")) {
            QFile target(real);
            QVERIFY(target.open(QIODevice::WriteOnly));
            target.write("alice\nposte-1\n100\n2026-12-15T12:00:00Z\n");
            target.close();
            QVERIFY(QFile::link(real, lock));
        } else if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(lock));
        } else {
            QFile large(lock);
            QVERIFY(large.open(QIODevice::WriteOnly));
            large.write("alice\nposte-1\n100\n2026-12-15T12:00:00Z\n" + QByteArray(5000, ' '));
        }
        TemplateLocks locks({QStringLiteral("bruno"), QStringLiteral("poste-1"), 200},
                            [](qint64) { return false; });
        QCOMPARE(locks.acquire(path), TemplateLocks::Acquire::HeldByOther);
        const platform::LockState state = locks.state(path);
        QVERIFY(state.holder);
        QVERIFY2(state.problem.contains(QFileInfo(lock).fileName() + QStringLiteral(" » ") + said),
                 qPrintable(state.problem));
        QVERIFY(!locks.takeOver(path));
        QVERIFY(QFileInfo(lock).isSymLink() || QFileInfo::exists(lock));
        locks.releaseAll();
        QVERIFY(QFileInfo(lock).isSymLink() || QFileInfo::exists(lock));
        if (kind == QLatin1String("folder"))
            QDir().rmdir(lock);
        else
            QFile::remove(lock);
    }

    // A stale lock of another user in a sticky folder cannot be removed by the one who sees it: it says
    // who can. The one looking is a second uid (the tests run as root).
    void staleLockOnlyItsOwnerCanRemove() {
        if (::geteuid() != 0)
            QSKIP("another user's lock needs a second uid: run as root");
        QTemporaryDir shared;
        QVERIFY(::chmod(QFile::encodeName(shared.path()).constData(), 01777) == 0);
        const QString path = shared.path() + QStringLiteral("/0080-Partage.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0666) == 0);
        QFile lock(TemplateLocks::lockPath(path));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write("root\nposte-9\n100\n2026-12-15T08:00:00Z\n2026-12-15T08:00:00Z\n"); // root's, gone
        lock.close();
        int channel[2];
        QCOMPARE(::pipe(channel), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(channel[0]);
            if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                ::setresuid(65534, 65534, 65534) != 0)
                ::_exit(2);
            TemplateLocks nobody(
                {QStringLiteral("nobody"), QStringLiteral("poste-1"), 300}, [](qint64) { return false; },
                [] { return kNoon; });
            const QByteArray said =
                (nobody.takeOver(path) ? "taken:" : "kept:") + nobody.state(path).problem.toUtf8();
            [[maybe_unused]] const ssize_t n =
                ::write(channel[1], said.constData(), std::size_t(said.size()));
            ::_exit(0);
        }
        ::close(channel[1]);
        QByteArray said;
        char buffer[512];
        for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
            said.append(buffer, int(n));
        ::close(channel[0]);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QCOMPARE(QString::fromUtf8(said), QStringLiteral("kept:ce verrou semble abandonné, mais seul root "
                                                         "peut supprimer « .~lock.0080-Partage.txt# »"));
        QVERIFY(readLockFile(lock.fileName()).startsWith("root\n"));
    }

    // A lock file nobody can read still blocks the template until it is old.
    void unreadableLockBlocks() {
        const QString path = templatePath(QStringLiteral("0040-Illisible.txt"));
        QFile garbage(TemplateLocks::lockPath(path));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("?");
        garbage.close();
        TemplateLocks locks;
        QCOMPARE(locks.acquire(path), TemplateLocks::Acquire::HeldByOther);
        QVERIFY(!locks.state(path).stale);
        QVERIFY(
            TemplateLocks::heldMessage(*locks.state(path).holder)
                .startsWith(QStringLiteral("en cours de modification par un autre utilisateur, depuis ")));
        QFile::remove(TemplateLocks::lockPath(path));
    }

    // Real editors: SIGTERM removes the lock as quitting does; a killed editor leaves a stale lock that the
    // next one takes over, never a blocked template.
    void holderProcessEndings_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGKILL (a crash)") << int(SIGKILL);
    }
    void holderProcessEndings() {
        QFETCH(int, signal);
        const QString path = templatePath(QStringLiteral("0050-Signal%1.txt").arg(signal));
        QProcess holder;
        holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-lock"), path});
        QVERIFY(holder.waitForReadyRead(20000));
        QCOMPARE(holder.readLine(), QByteArray("held\n"));

        TemplateLocks mine;
        const platform::LockState held = mine.state(path);
        QVERIFY(held.holder);
        QCOMPARE(held.holder->pid, holder.processId());
        QVERIFY(!held.stale);
        QCOMPARE(mine.acquire(path), TemplateLocks::Acquire::HeldByOther);
        QVERIFY(!mine.takeOver(path));

        ::kill(pid_t(holder.processId()), signal);
        QVERIFY(holder.waitForFinished(20000));
        if (signal == SIGTERM) {
            QCOMPARE(holder.exitStatus(), QProcess::NormalExit);
            QVERIFY(!QFile::exists(TemplateLocks::lockPath(path)));
            QCOMPARE(mine.acquire(path), TemplateLocks::Acquire::Taken);
        } else {
            QVERIFY(QFile::exists(TemplateLocks::lockPath(path)));
            QVERIFY(mine.state(path).stale);
            QCOMPARE(mine.acquire(path), TemplateLocks::Acquire::HeldByOther);
            QVERIFY(mine.takeOver(path));
        }
        QVERIFY(mine.state(path).mine);
        mine.releaseAll();
        QVERIFY(!QFile::exists(TemplateLocks::lockPath(path)));
    }
};

int main(int argc, char** argv) {
    if (argc == 3 && qstrcmp(argv[1], "--hold-lock") == 0)
        return holdLock(argc, argv);
    QApplication app(argc, argv);
    TestTemplateLocks test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_template_locks.moc"
