#include <csignal>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/WColler.h"
#include "library/TemplateText.h"
#include "platform/AppFolder.h"
#include "platform/FileProblem.h"
#include "platform/TextFiles.h"
#include "settings/Preferences.h"
#include "settings/ShellPath.h"
#include "support/Sandbox.h"
#include "ui/Controls.h"
#include "ui/TextDisplay.h"
#include "Version.h"

// Files a real desktop produces now and then: huge or sparse templates, an application folder that cannot
// be named, temporary files of a write that was cut short.
class UnusualFiles : public QObject {
    Q_OBJECT
private slots:
    void readStopsAtTheSizeLimit_data();
    void readStopsAtTheSizeLimit();
    void templateOverTheLimitIsAnUnreadableEntry_data();
    void templateOverTheLimitIsAnUnreadableEntry();
    void applicationFolderThatCannotBeNamed();
    void staleTemporaryFilesAreRemovedAtStartUp();
    void swappedInFifoNeverBlocks();
};

void UnusualFiles::readStopsAtTheSizeLimit_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("read");
    QTest::newRow("empty") << qint64(0) << true;
    QTest::newRow("at the limit") << qint64(100) << true;
    QTest::newRow("one byte over") << qint64(101) << false;
    QTest::newRow("sparse, 64 GB") << qint64(64) * 1024 * 1024 * 1024 << false;
}

void UnusualFiles::readStopsAtTheSizeLimit() {
    QFETCH(qint64, size);
    QFETCH(bool, read);
    QTemporaryDir dir;
    QFile file(dir.filePath("t"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(size)); // sparse: no block written
    file.close();
    const std::optional<QByteArray> content = platform::readWholeFile(file.fileName(), 100);
    QCOMPARE(content.has_value(), read);
    if (read)
        QCOMPARE(content->size(), size);
}

void UnusualFiles::templateOverTheLimitIsAnUnreadableEntry_data() {
    QTest::addColumn<qint64>("size");
    QTest::newRow("one byte over 32 MiB") << library::kTemplateSizeLimit + 1;
    QTest::newRow("sparse, 64 GB") << qint64(64) * 1024 * 1024 * 1024;
}

void UnusualFiles::templateOverTheLimitIsAnUnreadableEntry() {
    QFETCH(qint64, size);
    Sandbox s;
    const QString lang = QStringLiteral("Gabarit/Cobol/Batch/");
    s.writeFile(lang + "F010-Bon.txt", "bon");
    s.writeFile(lang + "F005-Creux.txt", "");
    QVERIFY(QFile::resize(s.appFolder() + "/" + lang + "F005-Creux.txt", size));
    auto w = s.open();
    w->ChPrefCar()->setText("*> ");
    w->LbObjet()->setListIndex(1);
    QCOMPARE(QString::fromUtf8(w->pTEXTEACOLLER), QStringLiteral("bon"));
    QVERIFY(w->windowTitle().endsWith(" : Bon"));

    w->LbObjet()->setListIndex(0); // the huge entry
    QCOMPARE(w->LbObjet()->rowFileName(0), QStringLiteral("F005-Creux.txt"));
    QCOMPARE(w->windowTitle(), QString::fromUtf8(app::kLongVersion));
    QVERIFY(QString::fromUtf8(w->pTEXTEACOLLER).isEmpty());
    QCOMPARE(w->ChDisplay()->text(), QStringLiteral("Non lu : ce gabarit dépasse 32 Mio."));
    QVERIFY(!w->BtCopier()->isEnabled());
    w->BtPrefCar()->setChecked(true); // a reshape reads it again
    QVERIFY(QString::fromUtf8(w->pTEXTEACOLLER).isEmpty());
    QVERIFY(!w->BtCopier()->isEnabled());
    w->LbObjet()->setListIndex(1);
    QCOMPARE(QString::fromUtf8(w->pTEXTEACOLLER), QStringLiteral("*> bon"));
    QVERIFY(w->BtCopier()->isEnabled());
    QVERIFY(s.messages.isEmpty());
    w->close();
    QVERIFY(s.readConfig(settings::kPreferencesFileName).contains("==(PrefixeCar)==>*> <=="));
}

void UnusualFiles::applicationFolderThatCannotBeNamed() {
    Sandbox s;
    // A real folder named with a byte that is not UTF-8: Qt decodes its name into one that does not exist.
    const QByteArray bytes = QFile::encodeName(s.appFolder()) + "/bin\xff";
    QVERIFY(::mkdir(bytes.constData(), 0700) == 0);
    QVERIFY(::mkdir(bytes + "/Gabarit", 0700) == 0);
    QVERIFY(::mkdir(bytes + "/Gabarit/Cobol", 0700) == 0);
    platform::setApplicationFolderOverride(QFile::decodeName(bytes));
    // What a relative path would find instead: the current folder, with a library and a companion.
    const QString current = s.appFolder() + "/current";
    QVERIFY(QDir().mkpath(current + "/Gabarit/Leurre/Faux"));
    QVERIFY(QDir().mkpath(current + "/Quipstack Param.app"));
    const QString previousCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(current));

    QCOMPARE(platform::applicationFolder(), QString());
    // Left by a copy that could be named: it would send the companion to that copy's library.
    s.writeConfig(settings::kLauncherFileName, QFile::encodeName(current));
    auto w = s.open();
    QDir::setCurrent(previousCurrent);
    QCOMPARE(w->BtCategorie()->rowCount(), 0);
    QCOMPARE(w->BtLangage()->rowCount(), 0);
    QCOMPARE(w->LbObjet()->rowCount(), 0);
    QVERIFY(!w->pTopParamOK);
    QVERIFY(!w->MnParam()->isEnabled());
    QVERIFY(!QFileInfo::exists(s.configFile(settings::kLauncherFileName)));
    QCOMPARE(QDir(current).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList({"Gabarit", "Quipstack Param.app"}));
    QVERIFY(s.messages.isEmpty());
    w->close();
    QVERIFY(QFileInfo::exists(s.configFile(settings::kPreferencesFileName)));
    QCOMPARE(::rmdir(bytes + "/Gabarit/Cobol"), 0);
    QCOMPARE(::rmdir(bytes + "/Gabarit"), 0);
    QCOMPARE(::rmdir(bytes.constData()), 0);
}

void UnusualFiles::staleTemporaryFilesAreRemovedAtStartUp() {
    Sandbox s;
    s.makeFolders("Gabarit/Cobol/Batch");
    // A writer that is gone: a child that has ended. A writer still at work: the process that runs us.
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0)
        _exit(0);
    QCOMPARE(::waitpid(child, nullptr, 0), child);
    const auto temporary = [](const QString& name, qint64 pid) {
        QString ours = platform::temporaryFileName(name);
        return ours.left(ours.lastIndexOf(u'-') + 1) + QString::number(pid) + QStringLiteral(".tmp");
    };
    const QString prefs = settings::kPreferencesFileName;
    const QString launcher = settings::kLauncherFileName;
    const QStringList stale = {temporary(prefs, child), temporary(launcher, child)};
    const QStringList others = {
        // The user's own files, whatever their last six letters or digits.
        "Velmo Quipstack.pref.backup",
        "Velmo Quipstack.pref.BACKUP",
        "Velmo Quipstack.pref.2024v1",
        "Velmo Quipstack.pref.saved1",
        "Velmo Quipstack.pref.old123",
        "Velmo Quipstack.pref.aB3xYz",
        "Velmo Quipstack Lanceur.pref.Q9w8E7",
        "Velmo Quipstack.pref~",
        "Other.pref.aB3xYz",
        "notes.txt",
        // Another instance saving at this moment: its file is not ours to take.
        temporary(prefs, ::getppid()),
        // Written on another host sharing this folder, or not quite our form.
        prefs + ".quipstack-otherhost.example-" + QString::number(child) + ".tmp",
        temporary(prefs, child).replace(".tmp", ".tmpx"),
        temporary(prefs, child).replace(QString::number(child), "0" + QString::number(child)),
        temporary("velmo quipstack.pref", child),
    };
    for (const QString& name : stale + others)
        s.writeConfig(name, "x");
    QVERIFY(QDir().mkpath(s.configFile(temporary(prefs, child) + "d"))); // a folder: not ours
    QVERIFY(QFile::link(s.configFile("notes.txt"), s.configFile(temporary(launcher, child + 1))));
    QStringList all =
        QDir(s.configFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    QCOMPARE(all.size(), stale.size() + others.size() + 2);

    auto w = s.open();
    QStringList expected = others + QStringList{temporary(prefs, child) + "d", temporary(launcher, child + 1),
                                                settings::kLauncherFileName};
    expected.sort();
    all = QDir(s.configFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    all.sort();
    QCOMPARE(all, expected);
}

// A template swapped for a FIFO between a look at it and its opening: the read, and the look at why it
// failed, must never wait for a writer that does not come. A reader in a child process, so that a read
// that blocks fails the test instead of hanging it.
void UnusualFiles::swappedInFifoNeverBlocks() {
    QTemporaryDir library;
    const QString folder = library.path() + "/Gabarit/Cobol/Batch";
    QVERIFY(QDir().mkpath(folder));
    const QByteArray file = QFile::encodeName(folder + "/F010-Trace.txt");
    const QByteArray regular = QFile::encodeName(library.path() + "/regular");
    const QByteArray fifo = QFile::encodeName(library.path() + "/fifo");
    const QByteArray step = QFile::encodeName(library.path() + "/step");
    {
        QFile f(QFile::decodeName(regular));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("DISPLAY\r\n") > 0);
    }
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    QCOMPARE(::link(regular.constData(), file.constData()), 0);

    const pid_t swapper = fork();
    QVERIFY(swapper >= 0);
    if (swapper == 0) {
        for (bool useFifo = true;; useFifo = !useFifo) {
            if (::link(useFifo ? fifo.constData() : regular.constData(), step.constData()) == 0)
                ::rename(step.constData(), file.constData());
        }
    }
    const pid_t reader = fork();
    QVERIFY(reader >= 0);
    if (reader == 0) {
        ::alarm(20); // a blocked read ends here, killed by the signal
        int regularReads = 0;
        for (int i = 0; i < 20000; ++i) {
            const bool read = platform::readWholeFile(QFile::decodeName(file), 100).has_value();
            regularReads += read;
            // A failed read is asked why, as the store does, and that look never waits either.
            if (!read)
                platform::fileProblem(QFile::decodeName(file), 100);
        }
        _exit(regularReads > 0 ? 0 : 3);
    }
    int status = 0;
    QCOMPARE(::waitpid(reader, &status, 0), reader);
    ::kill(swapper, SIGKILL);
    ::waitpid(swapper, nullptr, 0);
    QVERIFY2(!WIFSIGNALED(status), "a read waited on the FIFO until the alarm ended it");
    QCOMPARE(WEXITSTATUS(status), 0);
}

QTEST_MAIN(UnusualFiles)
#include "tst_unusual_files.moc"
