// Lock files on a shared folder: two holders in this process (their identities given), and real holder
// processes (this test started again as "--hold-lock PATH") ended by SIGTERM or killed.
#include <csignal>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "library/ObjectNames.h"
#include "platform/TemplateLocks.h"
#include "platform/TerminationSignals.h"

using platform::TemplateLocks;

namespace {

const QDateTime kNoon = QDateTime(QDate(2026, 12, 15), QTime(12, 0), Qt::UTC);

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

    // Stale: the process is gone on the same host, or the lock is older than 12 hours. Another host's
    // process cannot be asked, so only the age counts there.
    void staleRules_data() {
        QTest::addColumn<QString>("holderHost");
        QTest::addColumn<bool>("holderAlive");
        QTest::addColumn<int>("ageMinutes");
        QTest::addColumn<bool>("stale");
        QTest::newRow("same host, running") << QStringLiteral("poste-1") << true << 60 << false;
        QTest::newRow("same host, process gone") << QStringLiteral("poste-1") << false << 1 << true;
        QTest::newRow("other host, 11h59") << QStringLiteral("poste-9") << false << 11 * 60 + 59 << false;
        QTest::newRow("other host, 12h01") << QStringLiteral("poste-9") << false << 12 * 60 + 1 << true;
        QTest::newRow("same host, running, 13h") << QStringLiteral("poste-1") << true << 13 * 60 << true;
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
