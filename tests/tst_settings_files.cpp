#include <csignal>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QtTest>
#include <sys/wait.h>
#include <unistd.h>

#include "app/WColler.h"
#include "platform/AppFolder.h"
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
    void missingFileKeepsDefaults();
    void unreadableFileKeepsDefaults();
    void unwritableConfigFolderIsSilent();
    void writeNeverLeavesATruncatedFile();
    void launcherFileHoldsTheShellFormOnly();
    void launcherPathComesBackThroughAShell_data();
    void launcherPathComesBackThroughAShell();
    void launcherNamesTheCopyStartedLast();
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
    QCOMPARE(s.readConfig(settings::kLauncherFileName),
             QFile::encodeName(settings::shellQuoted(platform::applicationFolder())));
    QCOMPARE(platform::applicationFolder(), s.appFolder());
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
             QFile::encodeName(settings::shellQuoted(s.appFolder() + "/two")));
}

QTEST_MAIN(SettingsFiles)
#include "tst_settings_files.moc"
