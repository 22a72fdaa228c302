/*
 * A Qt test suite that plants hostile files in a fresh sandbox and checks that the template window
 * copes with them: binary or huge templates, unreadable files, pipes, link loops, undecodable
 * names, read-only folders and broken preferences files. Each test writes its files, opens the
 * window through the sandbox, selects objects and checks the held text, the shown text and the
 * copy button. Nearly every test ends by requiring the sandbox's messages to be empty. A final
 * pair of tests checks that outside text reaches message boxes, questions and tips as plain text,
 * never as markup.
 */
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTextDocument>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

#include "app/WColler.h"
#include "platform/MessageBox.h"
#include "platform/Question.h"
#include "settings/Preferences.h"
#include "support/Sandbox.h"
#include "support/WindowHelpers.h"
#include "ui/Controls.h"
#include "ui/TextDisplay.h"

// What anyone may have put beside the program: whatever it finds, the window keeps working, shows no
// message beyond its own, and loses nothing of the user's.
class HostileInputs : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void templateThatIsABinaryFile();
    void largeTemplateShowsQuickly();
    void templateWithoutReadPermission();
    void templateThatIsANamedPipe();
    void linkLoopsAndDanglingLinks();
    void namesNotValidInTheFileSystemEncoding();
    void libraryOnAReadOnlyFolder();
    void preferencesFile_data();
    void preferencesFile();
    void theProgramNeverWritesInsideTheLibrary();
    void textFromOthersIsShownAsWritten_data();
    void textFromOthersIsShownAsWritten();

private:
    // Owns the sandbox for one test; init makes a new one before each test and cleanup drops it
    // after.
    std::unique_ptr<Sandbox> s;
    // The window under test; it is created by the sandbox's open() and must be released before the
    // sandbox.
    std::unique_ptr<app::WColler> w;
    // Relative to the application folder; the trailing slash lets file names be appended directly.
    const QString lang = QStringLiteral("Gabarit/Cobol/Batch/");
};

void HostileInputs::init() {
    s = std::make_unique<Sandbox>();
    s->makeFolders(lang);
}

void HostileInputs::cleanup() {
    // The window goes first so it never outlives the folders it was opened on.
    w.reset();
    s.reset();
}

void HostileInputs::templateThatIsABinaryFile() {
    // 64 KiB of seeded random bytes; seed 7 gives the same bytes on every run, so a failure
    // repeats.
    QByteArray binary(64 * 1024, '\0');
    QRandomGenerator generator(7);
    for (char& byte : binary)
        byte = char(generator.bounded(256));
    s->writeFile(lang + "F010-Binaire.txt", binary);
    w = s->open();
    QVERIFY(selectObject(*w, "F010-Binaire.txt"));
    QVERIFY(!QString::fromUtf8(w->pTEXTEACOLLER).isEmpty());
    // At 1 in 256 per byte, about 256 of the 65536 bytes are newlines, so more than one line is
    // expected.
    QVERIFY(w->ChDisplay()->lineCount() > 1);
    w->BtCopier()->click();
    QCOMPARE(QGuiApplication::clipboard()->text().size() > 0, true);
    QVERIFY(s->messages.isEmpty());
}

void HostileInputs::largeTemplateShowsQuickly() {
    QByteArray large;
    // The loop below overshoots 30 MiB by less than one line of about 51 bytes, so 100 spare bytes
    // avoid a reallocation.
    large.reserve(30 * 1024 * 1024 + 100); // under the size limit of a template
    // The lone byte \xe9 is not valid UTF-8; the check below expects 'é', and <User> is expected
    // to come out as U19xxx.
    const QByteArray line = "           DISPLAY 'R\xe9sultat : ' <Recup /> <User>\r\n";
    while (large.size() < 30 * 1024 * 1024)
        large += line;
    s->writeFile(lang + "F010-Grand.txt", large);
    w = s->open();
    QElapsedTimer timer;
    timer.start();
    QVERIFY(selectObject(*w, "F010-Grand.txt"));
    const qint64 shownAfter = timer.elapsed();
    // Only logged: no time limit is asserted.
    qInfo("30 MB template: selection to shown text in %lld ms", shownAfter);
    // Every line ends in \r\n, so the text after the last newline is an empty final line, giving
    // newlines plus one.
    QCOMPARE(w->ChDisplay()->lineCount(), large.count('\n') + 1);
    QVERIFY(QString::fromUtf8(w->pTEXTEACOLLER)
                .startsWith("           DISPLAY 'Résultat : ' <Recup /> U19xxx\r"));
    w->BtCopier()->click();
    // The copied text is expected to be 9 characters shorter per newline than the held text.
    QCOMPARE(QGuiApplication::clipboard()->text().size(),
             QString::fromUtf8(w->pTEXTEACOLLER).size() - 9 * large.count('\n'));
}

void HostileInputs::templateWithoutReadPermission() {
    s->writeFile(lang + "F010-Lisible.txt", "lisible");
    s->writeFile(lang + "F020-Ferme.txt", "secret");
    const QString closed = s->appFolder() + "/" + lang + "F020-Ferme.txt";
    // Mode 0 removes every permission; the check ensures the chmod itself succeeded.
    QVERIFY(::chmod(QFile::encodeName(closed), 0) == 0);
    w = s->open();
    // A readable template is selected first, so the next checks also prove its text is not left
    // behind.
    QVERIFY(selectObject(*w, "F010-Lisible.txt"));
    QVERIFY(selectObject(*w, "F020-Ferme.txt"));
    // Whoever can read it anyway (the superuser) sees it; anyone else is told why and gets nothing to paste.
    const bool readable = QFileInfo(closed).isReadable() && QFile(closed).open(QIODevice::ReadOnly);
    QCOMPARE(QString::fromUtf8(w->pTEXTEACOLLER), readable ? QStringLiteral("secret") : QString());
    if (!readable)
        QCOMPARE(shownText(*w), QStringLiteral("Non lu : la lecture de ce gabarit n'est pas permise."));
    // The copy button must be enabled exactly when the closed file could be read.
    QCOMPARE(w->BtCopier()->isEnabled(), readable);
    QVERIFY(s->messages.isEmpty());
}

void HostileInputs::templateThatIsANamedPipe() {
    s->writeFile(lang + "F010-Lisible.txt", "lisible");
    // A named pipe with a .txt name, so it is listed like any template.
    QVERIFY(::mkfifo(QFile::encodeName(s->appFolder() + "/" + lang + "F020-Tube.txt"), 0600) == 0);
    w = s->open();
    QVERIFY(selectObject(*w, "F010-Lisible.txt"));
    QVERIFY(selectObject(*w, "F020-Tube.txt")); // would wait forever for a writer if opened
    QVERIFY(QString::fromUtf8(w->pTEXTEACOLLER).isEmpty());
    QCOMPARE(shownText(*w), QStringLiteral("Non lu : ce gabarit n'est pas un fichier."));
    QVERIFY(s->messages.isEmpty());
}

void HostileInputs::linkLoopsAndDanglingLinks() {
    const QString root = s->library();
    // QFile::link takes the target first and the link name second; this link points to itself.
    QVERIFY(QFile::link(root + "/Boucle", root + "/Boucle"));
    // A dangling link: Perdu points to Absent, which never exists.
    QVERIFY(QFile::link(root + "/Absent", root + "/Perdu"));
    QVERIFY(QFile::link(root + "/Cobol/Boucle", root + "/Cobol/Boucle"));
    QVERIFY(QFile::link(s->appFolder() + "/" + lang + "F020-Boucle.txt",
                        s->appFolder() + "/" + lang + "F020-Boucle.txt"));
    QVERIFY(
        QFile::link(s->appFolder() + "/" + lang + "absent", s->appFolder() + "/" + lang + "F030-Perdu.txt"));
    s->writeFile(lang + "F010-Bon.txt", "bon");
    w = s->open();
    // One category, one language and three objects: F010-Bon, the looping F020-Boucle and the
    // dangling F030-Perdu, all listed by name.
    QCOMPARE(w->BtCategorie()->rowCount(), 1);
    QCOMPARE(w->BtLangage()->rowCount(), 1);
    QCOMPARE(w->LbObjet()->rowCount(), 3);
    QVERIFY(selectObject(*w, "F010-Bon.txt"));
    QVERIFY(selectObject(*w, "F020-Boucle.txt"));
    QVERIFY(QString::fromUtf8(w->pTEXTEACOLLER).isEmpty());
    QVERIFY(!w->BtCopier()->isEnabled());
    QCOMPARE(shownText(*w),
             QStringLiteral("Non lu : ce gabarit est un lien qui mène à lui-même (une boucle de liens)."));
    QVERIFY(selectObject(*w, "F030-Perdu.txt"));
    QVERIFY(QString::fromUtf8(w->pTEXTEACOLLER).isEmpty());
    QCOMPARE(shownText(*w),
             QStringLiteral("Non lu : ce gabarit est un lien vers un fichier qui n'existe pas."));
    QVERIFY(s->messages.isEmpty());
}

void HostileInputs::namesNotValidInTheFileSystemEncoding() {
    const QByteArray root = QFile::encodeName(s->library());
    // Raw POSIX calls are used because these byte names cannot be passed through QString.
    QVERIFY(::mkdir(root + "/Cat\xff", 0700) == 0);
    QVERIFY(::mkdir(root + "/Cobol/Lang\xfe", 0700) == 0);
    const QByteArray badFile = QFile::encodeName(s->appFolder() + "/" + lang) + "F020-\xff.txt";
    FILE* f = ::fopen(badFile.constData(), "w");
    QVERIFY(f);
    ::fclose(f);
    s->writeFile(lang + "F010-Bon.txt", "bon");
    w = s->open();
    // Entries that cannot be named again are left out; nothing is created in their place.
    QCOMPARE(w->BtCategorie()->rowCount(), 1);
    QCOMPARE(w->BtLangage()->rowCount(), 1);
    QCOMPARE(w->LbObjet()->rowCount(), 1);
    QVERIFY(!QFileInfo::exists(s->library() + QStringLiteral("/Cat\uFFFD")));
    QVERIFY(!QFileInfo::exists(s->library() + QStringLiteral("/Cobol/Lang\uFFFD")));
    QVERIFY(s->messages.isEmpty());
    // Qt cannot name these entries either: remove them by their bytes.
    QCOMPARE(::unlink(badFile.constData()), 0);
    QCOMPARE(::rmdir(root + "/Cobol/Lang\xfe"), 0);
    QCOMPARE(::rmdir(root + "/Cat\xff"), 0);
}

void HostileInputs::libraryOnAReadOnlyFolder() {
    s->writeFile(lang + "F010-Bon.txt", "bon");
    // Mode 0555 keeps read and search permission but removes write permission on both folders.
    QVERIFY(::chmod(QFile::encodeName(s->appFolder()), 0555) == 0);
    QVERIFY(::chmod(QFile::encodeName(s->library()), 0555) == 0);
    w = s->open();
    QVERIFY(selectObject(*w, "F010-Bon.txt"));
    QCOMPARE(QString::fromUtf8(w->pTEXTEACOLLER), QStringLiteral("bon"));
    // The window is closed while the folders are still read-only, so anything written on closing
    // meets them.
    w->close();
    ::chmod(QFile::encodeName(s->library()), 0755);
    ::chmod(QFile::encodeName(s->appFolder()), 0755);
    QVERIFY(s->messages.isEmpty());
}

// The four kinds of damaged preferences file fed to preferencesFile through preferencesFile_data.
enum class PreferencesFile { Directory, Empty, Markers, LegacyCodePage };

void HostileInputs::preferencesFile_data() {
    QTest::addColumn<PreferencesFile>("kind");
    QTest::newRow("a directory") << PreferencesFile::Directory;
    QTest::newRow("empty") << PreferencesFile::Empty;
    QTest::newRow("10 MB of markers") << PreferencesFile::Markers;
    QTest::newRow("not valid UTF-8") << PreferencesFile::LegacyCodePage;
}

void HostileInputs::preferencesFile() {
    QFETCH(PreferencesFile, kind);
    const QString path = s->configFile(settings::kPreferencesFileName);
    switch (kind) {
    case PreferencesFile::Directory:
        // A directory takes the place of the preferences file at the same path.
        QDir().mkpath(path);
        break;
    case PreferencesFile::Empty:
        s->writeConfig(settings::kPreferencesFileName, "");
        break;
    case PreferencesFile::Markers: {
        QByteArray markers;
        // The 28-byte chunk is repeated 374492 times, just over 10 MiB (10485760 bytes).
        while (markers.size() < 10 * 1024 * 1024)
            markers += "==(Categorie)==>==>)==<====(";
        s->writeConfig(settings::kPreferencesFileName, markers);
        break;
    }
    case PreferencesFile::LegacyCodePage:
        // The bytes \xe9 and \xff are not valid UTF-8 and sit in the prefix value; the category
        // value is plain ASCII.
        s->writeConfig(settings::kPreferencesFileName,
                       "==(PrefixeCar)==>\xe9\xff*<==\n==(Categorie)==>Cobol<==");
        break;
    }
    w = s->open();
    // Whatever the file held, the first category is selected.
    QCOMPARE(w->BtCategorie()->listIndex(), 0);
    if (kind == PreferencesFile::LegacyCodePage) {
        QCOMPARE(w->ChPrefCar()->text(), QStringLiteral("éÿ*")); // read as the legacy code page
        QCOMPARE(w->pCategorie, QStringLiteral("Cobol"));
    } else if (kind != PreferencesFile::Markers) {
        // For a directory or an empty file the prefix is expected to be ")"; after the markers
        // file it is not checked.
        QCOMPARE(w->ChPrefCar()->text(), QStringLiteral(")"));
    }
    w->close();
    // The preferences of this run are written, except over a directory, which is left alone.
    if (kind == PreferencesFile::Directory)
        QVERIFY(QFileInfo(path).isDir());
    else
        QVERIFY(s->readConfig(settings::kPreferencesFileName).startsWith("==(Categorie)==>Cobol<==\n"));
    QVERIFY(s->messages.isEmpty());
}

void HostileInputs::theProgramNeverWritesInsideTheLibrary() {
    s->writeFile(lang + "F010-A.txt", "A <User>\r\n<Recup />");
    s->writeFile(lang + "F020-B.txt", "B");
    // Records path, size and modification time of every entry, hidden ones included, through all
    // subfolders; sorting removes any dependence on iteration order.
    const auto snapshot = [this] {
        QStringList entries;
        QDirIterator it(s->library(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            entries << QStringLiteral("%1 %2 %3")
                           .arg(info.filePath())
                           .arg(info.size())
                           .arg(info.lastModified().toMSecsSinceEpoch());
        }
        entries.sort();
        return entries;
    };
    const QStringList before = snapshot();
    w = s->open();
    // A run of actions covering selection, a tab, the prefix, the option key, copying and
    // double-clicking, any of which could write.
    w->LbObjet()->setListIndex(0);
    w->BtTAB(4)->click();
    w->BtPrefCar()->click();
    w->ChPrefCar()->setText("*>");
    w->followOptionKey(true);
    w->BtCopier()->click();
    w->LbObjet_DoubleClick();
    w->LbObjet()->setListIndex(1);
    w->close();
    // Any created, deleted, resized or touched entry makes the two snapshots differ.
    QCOMPARE(snapshot(), before);
}

// Names, lock holders and git's lines reach the message box, the question and tips as written: markup in them
// is text, never a reason to open a file (an image tag naming a FIFO or /dev/zero).
void HostileInputs::textFromOthersIsShownAsWritten_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("bold") << QStringLiteral("<b>x</b>");
    QTest::newRow("link") << QStringLiteral("Gabarit non trouvé : <a href=\"file:///etc\">ici</a>");
    QTest::newRow("entity") << QStringLiteral("<qt>&lt;F010&gt; &amp; co</qt>");
    QTest::newRow("missing image") << QStringLiteral("<img src=\"/nonexistent/quipstack.png\">");
    QTest::newRow("image of /dev/zero")
        << QStringLiteral("« F010-<img src=\"/dev/zero\">.txt » est verrouillé");
}

void HostileInputs::textFromOthersIsShownAsWritten() {
    QFETCH(QString, text);
    // Empty hooks leave the real platform dialogs in use.
    platform::setMessageHook({});
    platform::setQuestionHook({});
    // The real boxes, looked at from inside their own loop and closed.
    struct Seen {
        bool shown = false;
        Qt::TextFormat format = Qt::AutoText;
        Qt::TextFormat labelFormat = Qt::AutoText;
        QString labelText;
    };
    // The zero-delay timer is queued before the dialog opens and fires inside the dialog's own
    // event loop; done(0) closes it so the blocking call returns.
    const auto lookAtTheBox = [](Seen& seen) {
        QTimer::singleShot(0, [&seen] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // If no message box is the active modal widget, shown stays false and the check after
            // the call fails.
            if (!box)
                return;
            seen.shown = true;
            seen.format = box->textFormat();
            // QMessageBox keeps its text in a child label named qt_msgbox_label; its format is
            // checked as well as the box's.
            if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                seen.labelFormat = label->textFormat();
                seen.labelText = label->text();
            }
            box->done(0);
        });
    };
    Seen message;
    lookAtTheBox(message);
    platform::showMessage(nullptr, text);
    QVERIFY(message.shown);
    QCOMPARE(message.format, Qt::PlainText);
    QCOMPARE(message.labelFormat, Qt::PlainText);
    QCOMPARE(message.labelText, text);
    Seen question;
    lookAtTheBox(question);
    // Two choices with index 1 as the default; the answer is not checked, only how the text was
    // shown.
    platform::askChoice(nullptr, text, {QStringLiteral("Oui"), QStringLiteral("Non")}, 1);
    QVERIFY(question.shown);
    QCOMPARE(question.format, Qt::PlainText);
    QCOMPARE(question.labelFormat, Qt::PlainText);
    QCOMPARE(question.labelText, text);
    // A tip is rich text whenever it looks like it: what the tip shows is the text itself.
    QTextDocument tip;
    // Parsing plainTip's output as HTML must give back the original text exactly, markup included.
    tip.setHtml(platform::plainTip(text));
    QCOMPARE(tip.toPlainText(), text);
    // Text with no markup passes through plainTip unchanged.
    QCOMPARE(platform::plainTip(QStringLiteral("Non lu : le nom ne commence pas par F")),
             QStringLiteral("Non lu : le nom ne commence pas par F"));
}

// QTEST_MAIN provides main and the application object; the moc include is needed because the
// Q_OBJECT class is declared in this file.
QTEST_MAIN(HostileInputs)
#include "tst_hostile_inputs.moc"
