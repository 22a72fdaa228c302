#include <cerrno>
#include <csignal>
#include <cstring>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QtTest>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/WColler.h"
#include "platform/AppFolder.h"
#include "platform/ConfigFolder.h"
#include "platform/TextFiles.h"
#include "settings/Preferences.h"
#include "settings/ShellPath.h"
#include "settings/WindowState.h"
#include "support/Sandbox.h"
#include "ui/Controls.h"
#include "ui/TextDisplay.h"
#include "Version.h"

// The preferences file and the launcher location file, on disk.
class SettingsFiles : public QObject {
    Q_OBJECT
private slots:
    void roundTripThroughCloseAndOpen();
    void selectorWithNothingSelectedWritesEmpty();
    void selectorWithNothingSelectedKeepsWhatTheFileHeld();
    void windowStateComesBackBesideThePreferences();
    void placeOffEveryScreenIsNotRestored();
    void missingFileKeepsDefaults();
    void unreadableFileKeepsDefaults();
    void unwritableConfigFolderIsSilent();
    void writeNeverLeavesATruncatedFile();
    void launcherFileHoldsTheShellFormOnly();
    void launcherPathComesBackThroughAShell_data();
    void launcherPathComesBackThroughAShell();
    void launcherNamesTheCopyStartedLast();
    void launcherFileIsWrittenOnlyWhenItChanges_data();
    void launcherFileIsWrittenOnlyWhenItChanges();
    void linkToASpecialFileIsLeftAlone_data();
    void linkToASpecialFileIsLeftAlone();
    void preferencesOverTheBoundReadAsMissing_data();
    void preferencesOverTheBoundReadAsMissing();
    void missingHomeFolderCreatesNothing_data();
    void missingHomeFolderCreatesNothing();
};

void SettingsFiles::roundTripThroughCloseAndOpen() {
    Sandbox s;
    for (const char* folder : {"Gabarit/Première/Zéro", "Gabarit/Première/Élan", "Gabarit/Autre/Un"})
        s.makeFolders(folder);
    auto w = s.open();
    const int row = w->BtCategorie()->findText("Première");
    w->BtCategorie()->setListIndex(row);
    w->BtLangage()->setListIndex(w->BtLangage()->findText("Élan"));
    w->ChPrefCar()->setText(" *> ");
    w->close();
    QCOMPARE(s.readConfig(settings::kPreferencesFileName),
             QString("==(Categorie)==>Première<==\n==(SousCategorie)==>Élan<==\n==(PrefixeCar)==> *> <==\n")
                 .toUtf8());
    w.reset();

    auto again = s.open();
    QCOMPARE(again->pCategorie, QStringLiteral("Première"));
    QCOMPARE(again->pLangage, QStringLiteral("Élan"));
    QCOMPARE(again->ChPrefCar()->text(), QStringLiteral(" *> "));
    QCOMPARE(again->pInitCar, QStringLiteral(" *> "));
}

void SettingsFiles::selectorWithNothingSelectedWritesEmpty() {
    Sandbox s;
    auto w = s.open();
    w->close();
    QCOMPARE(s.readConfig(settings::kPreferencesFileName),
             QByteArray("==(Categorie)==><==\n==(SousCategorie)==><==\n==(PrefixeCar)==>)<==\n"));
}

void SettingsFiles::selectorWithNothingSelectedKeepsWhatTheFileHeld() {
    Sandbox s;
    const QByteArray remembered(
        "==(Categorie)==>Cobol<==\n==(SousCategorie)==>Batch<==\n==(PrefixeCar)==>*<==\n");
    // The library out of reach (a share not mounted): both popups empty at closing.
    QVERIFY(QFile::link(s.appFolder() + "/nowhere", s.library()));
    s.writeConfig(settings::kPreferencesFileName, remembered);
    s.open()->close();
    QCOMPARE(s.readConfig(settings::kPreferencesFileName), remembered);

    // A category without languages: only the language popup is empty; the category chosen is written.
    QFile::remove(s.library());
    s.makeFolders("Gabarit/Vide");
    s.open()->close();
    QCOMPARE(s.readConfig(settings::kPreferencesFileName),
             QByteArray("==(Categorie)==>Vide<==\n==(SousCategorie)==>Batch<==\n==(PrefixeCar)==>*<==\n"));
}

void SettingsFiles::windowStateComesBackBesideThePreferences() {
    Sandbox s;
    s.makeFolders("Gabarit/Cobol/Batch");
    auto w = s.open();
    // A first start: the platform's own line ending, not CR.
    QVERIFY(w->BtLF()->isChecked());
    QVERIFY(!w->BtCR()->isChecked());
    w->BtCRLF()->click();
    w->ChDisplay()->zoomBy(3);
    w->resize(w->size() + QSize(40, 30));
    const QSize size = w->size();
    w->close();
    w.reset();
    const QByteArray state = s.readConfig(settings::kWindowStateFileName);
    QVERIFY2(state.contains("eol=crlf\n") && state.contains("zoom=3\n"), state.constData());
    // The preferences file keeps exactly its three entries.
    const QByteArray prefs = s.readConfig(settings::kPreferencesFileName);
    QCOMPARE(prefs.count('\n'), 3);
    QCOMPARE(prefs.count("==("), 3);

    auto again = s.open();
    QVERIFY(again->BtCRLF()->isChecked());
    QVERIFY(!again->BtLF()->isChecked() && !again->BtCR()->isChecked());
    QCOMPARE(again->ChDisplay()->zoom(), 3);
    QCOMPARE(again->size(), size);
    again->BtCR()->click();
    again->close();
    QVERIFY(s.readConfig(settings::kWindowStateFileName).contains("eol=cr\n"));
    QVERIFY(s.open()->BtCR()->isChecked());
}

// A native Wayland run once saved -3,-30: the next start put the title bar above the screen. The size
// still comes back; the place only where the title bar can be grabbed.
void SettingsFiles::placeOffEveryScreenIsNotRestored() {
    Sandbox s;
    s.makeFolders("Gabarit/Cobol/Batch");
    s.writeConfig(settings::kWindowStateFileName, "window=-3,-30,760,500\n");
    auto w = s.open();
    QCOMPARE(w->size(), QSize(760, 500));
    QVERIFY2(w->pos().y() >= 0,
             qPrintable(QStringLiteral("put at %1,%2").arg(w->pos().x()).arg(w->pos().y())));
    w->close();
    w.reset();

    s.writeConfig(settings::kWindowStateFileName, "window=30,40,760,500\n");
    QCOMPARE(s.open()->pos(), QPoint(30, 40));
}

void SettingsFiles::missingFileKeepsDefaults() {
    Sandbox s;
    s.makeFolders("Gabarit/A/B");
    auto w = s.open();
    QCOMPARE(w->ChPrefCar()->text(), QStringLiteral(")"));
    QVERIFY(w->pInitCat.isEmpty());
    QVERIFY(w->pInitLang.isEmpty());
    QVERIFY(w->pInitCar.isEmpty());
    QCOMPARE(w->BtCategorie()->listIndex(), 0);
}

void SettingsFiles::unreadableFileKeepsDefaults() {
    Sandbox s;
    QDir().mkpath(s.configFile(settings::kPreferencesFileName)); // a folder where the file should be
    auto w = s.open();
    QCOMPARE(w->ChPrefCar()->text(), QStringLiteral(")"));
    w->close();
    QVERIFY(QFileInfo(s.configFile(settings::kPreferencesFileName)).isDir());
    QVERIFY(s.messages.isEmpty());
}

void SettingsFiles::unwritableConfigFolderIsSilent() {
    Sandbox s;
    // The config folder's parent is a file: the folder can never be created.
    s.writeFile("blocker", "x");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(s.appFolder() + "/blocker/config"));
    auto w = s.open();
    QCOMPARE(w->windowTitle(), QString::fromUtf8(app::kLongVersion));
    w->close();
    QVERIFY(!QFileInfo::exists(s.appFolder() + "/blocker/config"));
    QVERIFY(s.messages.isEmpty());
}

void SettingsFiles::writeNeverLeavesATruncatedFile() {
    Sandbox s;
    const QByteArray previous = "==(PrefixeCar)==>previous<==\n";
    s.writeConfig(settings::kPreferencesFileName, previous);
    const QString path = s.configFile(settings::kPreferencesFileName);
    // A writer killed in the middle of a long write: the file is the previous one or the new one, whole.
    const QByteArray large(256 * 1024 * 1024, 'x');
    const pid_t writer = fork();
    QVERIFY(writer >= 0);
    if (writer == 0) {
        platform::writeWholeFile(path, large);
        _exit(0);
    }
    QTest::qWait(30);
    ::kill(writer, SIGKILL);
    int status = 0;
    ::waitpid(writer, &status, 0);
    const QByteArray after = s.readConfig(settings::kPreferencesFileName);
    QVERIFY2(after == previous || after == large,
             qPrintable(QStringLiteral("%1 bytes left").arg(after.size())));
}

void SettingsFiles::launcherFileHoldsTheShellFormOnly() {
    Sandbox s;
    auto w = s.open();
    QCOMPARE(platform::applicationFolder(), s.appFolder());
    // A plain path is written plain, as a shell path usually is: no quotes for a reader to take literally.
    QCOMPARE(s.readConfig(settings::kLauncherFileName), QFile::encodeName(s.appFolder()));
    QVERIFY(!s.readConfig(settings::kLauncherFileName).endsWith('\n'));
}

void SettingsFiles::launcherPathComesBackThroughAShell_data() {
    QTest::addColumn<QString>("folderName");
    QTest::newRow("spaces") << "my apps";
    QTest::newRow("quotes") << "it's \"here\"";
    QTest::newRow("command substitution") << "$(touch pwned)";
    QTest::newRow("backquotes") << "`touch pwned`";
    QTest::newRow("backslashes") << "a\\b\\\\c";
    QTest::newRow("accents") << "Éléments à copier";
    QTest::newRow("dash first") << "-n";
    QTest::newRow("glob and semicolon") << "* ; touch pwned";
}

void SettingsFiles::launcherPathComesBackThroughAShell() {
    QFETCH(QString, folderName);
    Sandbox s;
    const QString folder = s.appFolder() + "/" + folderName;
    QVERIFY(QDir().mkpath(folder));
    platform::setApplicationFolderOverride(folder);
    auto w = s.open();
    QProcess shell;
    shell.setWorkingDirectory(s.appFolder());
    shell.start("/bin/sh", {"-c", "eval \"cd -- $(cat \"$1\")\" && pwd -P", "sh",
                            s.configFile(settings::kLauncherFileName)});
    QVERIFY(shell.waitForFinished());
    QCOMPARE(shell.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()).chopped(1), QDir(folder).canonicalPath());
    QVERIFY(!QFileInfo::exists(s.appFolder() + "/pwned"));
    QVERIFY(!QFileInfo::exists(folder + "/pwned"));
}

void SettingsFiles::launcherNamesTheCopyStartedLast() {
    Sandbox s;
    s.makeFolders("one");
    s.makeFolders("two");
    platform::setApplicationFolderOverride(s.appFolder() + "/one");
    s.open();
    platform::setApplicationFolderOverride(s.appFolder() + "/two");
    s.open();
    QCOMPARE(s.readConfig(settings::kLauncherFileName),
             QFile::encodeName(settings::shellWord(s.appFolder() + "/two")));
}

void SettingsFiles::launcherFileIsWrittenOnlyWhenItChanges_data() {
    QTest::addColumn<QByteArray>("before"); // empty: the right content
    QTest::addColumn<bool>("written");
    QTest::newRow("already right") << QByteArray() << false;
    QTest::newRow("right, then a line break") << QByteArray("\n") << true;
    QTest::newRow("another copy") << QByteArray("/opt/other") << true;
}

// The file is rewritten at every start only where it says something else: a start that finds it right
// leaves it as it is (same file, same time), since a write waits for the disk before the first frame.
void SettingsFiles::launcherFileIsWrittenOnlyWhenItChanges() {
    QFETCH(QByteArray, before);
    QFETCH(bool, written);
    Sandbox s;
    const QByteArray right = QFile::encodeName(settings::shellWord(s.appFolder()));
    s.writeConfig(settings::kLauncherFileName, before.startsWith('/') ? before : right + before);
    const QString path = s.configFile(settings::kLauncherFileName);
    const QDateTime past = QDateTime::currentDateTime().addDays(-3);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(past, QFileDevice::FileModificationTime));
    }
    struct stat old {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &old), 0);
    s.open();
    struct stat now {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &now), 0);
    QCOMPARE(s.readConfig(settings::kLauncherFileName), right);
    const bool touched = now.st_ino != old.st_ino || QFileInfo(path).lastModified() != past;
    QCOMPARE(touched, written);
}

namespace {
enum class Special { Device, Fifo, Socket, Folder, Regular, Nothing };

// Makes `kind` at `path`; an empty text when done, otherwise why it cannot be made here.
QString makeSpecial(Special kind, const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case Special::Device: // a private node with /dev/null's numbers, never the system's own
        if (::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            return QStringLiteral("mknod is not permitted here (%1)")
                .arg(QString::fromLocal8Bit(strerror(errno)));
        return {};
    case Special::Fifo:
        return ::mkfifo(name.constData(), 0600) == 0 ? QString() : QStringLiteral("mkfifo failed");
    case Special::Socket: {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        if (fd < 0 || std::size_t(name.size()) >= sizeof address.sun_path)
            return QStringLiteral("no socket");
        std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
        const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        ::close(fd); // the socket file stays
        return bound == 0 ? QString() : QStringLiteral("bind failed");
    }
    case Special::Folder:
        return QDir().mkpath(path) ? QString() : QStringLiteral("mkdir failed");
    case Special::Regular: {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("==(PrefixeCar)==>kept<==\n") > 0
                   ? QString()
                   : QStringLiteral("cannot write");
    }
    case Special::Nothing:
        return {};
    }
    return {};
}

mode_t typeOf(const QString& path) {
    struct stat status = {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? (status.st_mode & S_IFMT) : 0;
}
} // namespace
Q_DECLARE_METATYPE(Special)

void SettingsFiles::linkToASpecialFileIsLeftAlone_data() {
    QTest::addColumn<Special>("kind");
    QTest::addColumn<bool>("written"); // through the link, which stays a link
    QTest::newRow("device") << Special::Device << false;
    QTest::newRow("FIFO") << Special::Fifo << false;
    QTest::newRow("socket") << Special::Socket << false;
    QTest::newRow("folder") << Special::Folder << false;
    QTest::newRow("regular file") << Special::Regular << true;
    QTest::newRow("nothing yet") << Special::Nothing << true;
}

// `ln -s /dev/null "Velmo Quipstack.pref"` keeps a file from being kept: as root too, the device must stay
// a device. A link to a regular file (a dotfiles folder) is written through.
void SettingsFiles::linkToASpecialFileIsLeftAlone() {
    QFETCH(Special, kind);
    QFETCH(bool, written);
    for (const QString& fileName : {settings::kPreferencesFileName, settings::kLauncherFileName}) {
        Sandbox s;
        const QString targetFolder = s.appFolder() + "/elsewhere";
        QVERIFY(QDir().mkpath(targetFolder));
        QVERIFY(QDir().mkpath(s.configFolder()));
        const QString target = targetFolder + "/target";
        const QString why = makeSpecial(kind, target);
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
        const mode_t before = typeOf(target);
        QVERIFY(QFile::link(target, s.configFile(fileName)));
        auto w = s.open();
        w->close();
        w.reset();
        QCOMPARE(typeOf(s.configFile(fileName)), mode_t(S_IFLNK));
        if (written) {
            QCOMPARE(typeOf(target), mode_t(S_IFREG));
            QFile file(target);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray content = file.readAll();
            QVERIFY2(fileName == settings::kLauncherFileName ? content == QFile::encodeName(s.appFolder())
                                                             : content.startsWith("==(Categorie)==>"),
                     content.constData());
        } else {
            QCOMPARE(typeOf(target), before);
        }
        // Nothing of ours is left beside the link or the target.
        const QStringList around =
            QDir(targetFolder)
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System) +
            QDir(s.configFolder())
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        QVERIFY2(around.filter(".tmp").isEmpty(), qPrintable(around.join(", ")));
    }
}

void SettingsFiles::preferencesOverTheBoundReadAsMissing_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("prefix"); // as the window starts with it
    QTest::newRow("at the bound") << settings::kPreferencesSizeLimit << "*>";
    QTest::newRow("one byte over") << settings::kPreferencesSizeLimit + 1 << ")";
    QTest::newRow("sparse, 8 GB") << (qint64(8) << 30) << ")";
}

// Three short entries make the file: a huge one is no file of ours, and must cost neither time nor memory.
void SettingsFiles::preferencesOverTheBoundReadAsMissing() {
    QFETCH(qint64, size);
    QFETCH(QString, prefix);
    Sandbox s;
    s.writeConfig(settings::kPreferencesFileName, "==(PrefixeCar)==>*><==\n");
    QVERIFY(QFile::resize(s.configFile(settings::kPreferencesFileName), size)); // sparse
    auto w = s.open();
    QCOMPARE(w->ChPrefCar()->text(), prefix);
    w->close();
    QCOMPARE(s.readConfig(settings::kPreferencesFileName),
             QByteArray("==(Categorie)==><==\n==(SousCategorie)==><==\n==(PrefixeCar)==>") + prefix.toUtf8() +
                 "<==\n");
}

void SettingsFiles::missingHomeFolderCreatesNothing_data() {
    QTest::addColumn<bool>("homeSet");
    QTest::newRow("HOME names a missing folder") << true;
    QTest::newRow("HOME unset") << false;
}

// Root in a service or a container: no folder of settings is made outside a home that exists; the program
// goes on without keeping its settings.
void SettingsFiles::missingHomeFolderCreatesNothing() {
    QFETCH(bool, homeSet);
    Sandbox s;
    s.makeFolders("Gabarit/Cobol/Batch");
    const QByteArray home = qgetenv("HOME");
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    const QString missing = s.appFolder() + "/missing/home";
    qunsetenv("XDG_CONFIG_HOME");
    if (homeSet)
        qputenv("HOME", QFile::encodeName(missing));
    else
        qunsetenv("HOME");
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", home);
        qputenv("XDG_CONFIG_HOME", configHome);
    });
    // Checked before the window opens: as root, an older build would make "/.config" here.
    QCOMPARE(platform::configFolder(), QString());
    auto w = s.open();
    QCOMPARE(w->BtCategorie()->rowCount(), 1);
    w->close();
    w.reset();
    QVERIFY(!QFileInfo::exists(s.appFolder() + "/missing"));
    QVERIFY(s.messages.isEmpty());
}

QTEST_MAIN(SettingsFiles)
#include "tst_settings_files.moc"
