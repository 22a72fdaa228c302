#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

#include "app/WColler.h"
#include "library/TemplateText.h"
#include "platform/AppFolder.h"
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
    QCOMPARE(w->pTEXTEACOLLER, QStringLiteral("bon"));
    QVERIFY(w->windowTitle().endsWith(" : Bon"));

    w->LbObjet()->setListIndex(0); // the huge entry
    QCOMPARE(w->LbObjet()->rowFileName(0), QStringLiteral("F005-Creux.txt"));
    QCOMPARE(w->windowTitle(), QString::fromUtf8(app::kLongVersion));
    QVERIFY(w->pTEXTEACOLLER.isEmpty());
    QCOMPARE(w->ChDisplay()->text(), QStringLiteral("Non lu : ce gabarit dépasse 32 Mio."));
    QVERIFY(!w->BtCopier()->isEnabled());
    w->BtPrefCar()->setChecked(true); // a reshape reads it again
    QVERIFY(w->pTEXTEACOLLER.isEmpty());
    QVERIFY(!w->BtCopier()->isEnabled());
    w->LbObjet()->setListIndex(1);
    QCOMPARE(w->pTEXTEACOLLER, QStringLiteral("*> bon"));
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
    // QSaveFile names its temporary file after the final one; on Linux it exists only between the link of
    // the written data and the rename (where a kill leaves it), on file systems without O_TMPFILE throughout.
    const QStringList stale = {"Velmo Quipstack.pref.aB3xYz", "Velmo Quipstack Lanceur.pref.Q9w8E7"};
    const QStringList others = {
        "Velmo Quipstack.pref.bak",
        "Velmo Quipstack.pref.1234567",
        "Velmo Quipstack.pref~",
        "velmo quipstack.pref.aB3xYz",
        "Other.pref.aB3xYz",
        "Velmo Quipstack.pref.aB3x-z",
        "xVelmo Quipstack.pref.aB3xYz",
        "Velmo Quipstack Lanceur.pref.",
        "notes.txt",
    };
    for (const QString& name : stale + others)
        s.writeConfig(name, "x");
    QVERIFY(QDir().mkpath(s.configFile("Velmo Quipstack.pref.Dir123"))); // a folder: not ours
    QVERIFY(QFile::link(s.configFile("notes.txt"), s.configFile("Velmo Quipstack.pref.Lnk123")));
    QStringList all =
        QDir(s.configFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    QCOMPARE(all.size(), stale.size() + others.size() + 2);

    auto w = s.open();
    QStringList expected = others + QStringList{"Velmo Quipstack.pref.Dir123", "Velmo Quipstack.pref.Lnk123",
                                                settings::kLauncherFileName};
    expected.sort();
    all = QDir(s.configFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    all.sort();
    QCOMPARE(all, expected);
}

QTEST_MAIN(UnusualFiles)
#include "tst_unusual_files.moc"
