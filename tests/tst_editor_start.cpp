// How the library editor starts: the library it finds, the template it opens on, one editor per user and
// display.
#include <QtTest>

#include "editor/LibraryLocation.h"
#include "editor/SingleInstance.h"
#include "settings/ShellPath.h"
#include "settings/ShellWord.h"
#include "support/Sandbox.h"

using Bytes = std::optional<QByteArray>;
Q_DECLARE_METATYPE(Bytes)
using OptPlace = std::optional<editor::Place>;
Q_DECLARE_METATYPE(OptPlace)

class EditorStart : public QObject {
    Q_OBJECT
private slots:
    void shellWord_data();
    void shellWord();
    void quotedPathsReadBack();
    void libraryFolder();
    void place_data();
    void place();
    void lastPlaceBelongsToItsLibrary();
    void oneEditorPerDisplay();
};

void EditorStart::shellWord_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Bytes>("word");
    const Bytes none;
    QTest::newRow("plain") << QByteArray("/home/ana/Quipstack") << Bytes("/home/ana/Quipstack");
    QTest::newRow("single quotes") << QByteArray("'/home/ana/Mes gabarits'")
                                   << Bytes("/home/ana/Mes gabarits");
    QTest::newRow("quote inside single quotes") << QByteArray("'/tmp/l'\\''app'") << Bytes("/tmp/l'app");
    QTest::newRow("plain with escapes")
        << QByteArray("/home/ana/Mes\\ gabarits\\ \\(2\\)") << Bytes("/home/ana/Mes gabarits (2)");
    QTest::newRow("escaped blank at the end") << QByteArray("/tmp/a\\ ") << Bytes("/tmp/a ");
    QTest::newRow("double quotes") << QByteArray("\"/tmp/a \\\"b\\\" \\\\ \\$c\"")
                                   << Bytes("/tmp/a \"b\" \\ $c");
    QTest::newRow("ANSI-C octal and hex")
        << QByteArray("$'/tmp/\\303\\251t\\xc3\\xa9\\n'") << Bytes("/tmp/\xc3\xa9t\xc3\xa9\n");
    QTest::newRow("accents as they are") << QByteArray("'/tmp/pré fix'") << Bytes("/tmp/pré fix");
    QTest::newRow("a line break after it") << QByteArray("'/tmp/x'\n") << Bytes("/tmp/x");
    QTest::newRow("mixed quoting") << QByteArray("/tmp/'a b'\"c d\"e") << Bytes("/tmp/a bc de");
    QTest::newRow("two words") << QByteArray("/tmp/a /tmp/b") << none;
    QTest::newRow("an expansion") << QByteArray("$HOME/Quipstack") << none;
    QTest::newRow("an expansion in double quotes") << QByteArray("\"$HOME\"") << none;
    QTest::newRow("a command") << QByteArray("`pwd`") << none;
    QTest::newRow("a pattern") << QByteArray("/tmp/*") << none;
    QTest::newRow("a tilde") << QByteArray("~/Quipstack") << none;
    QTest::newRow("an open quote") << QByteArray("'/tmp/a") << none;
    QTest::newRow("nothing") << QByteArray(" \n") << none;
    QTest::newRow("an empty word") << QByteArray("''") << none;
}

void EditorStart::shellWord() {
    QFETCH(QByteArray, text);
    QFETCH(Bytes, word);
    QCOMPARE(settings::readShellWord(text), word);
}

void EditorStart::quotedPathsReadBack() {
    // What the main window writes today reads back as the path it wrote.
    const QStringList paths{QStringLiteral("/home/ana/Mes gabarits"), QStringLiteral("/tmp/l'app/'"),
                            QStringLiteral("/tmp/$HOME `x` \"y\" \\z"), QStringLiteral("/tmp/pré\tfix\nb")};
    for (const QString& path : paths) {
        const QByteArray written = QFile::encodeName(settings::shellWord(path));
        QCOMPARE(editor::launcherFolder(written), std::optional<QString>(path));
    }
    QCOMPARE(editor::launcherFolder("relative/folder"), std::optional<QString>());
}

void EditorStart::libraryFolder() {
    Sandbox box;
    QTemporaryDir other;
    const QString otherLibrary = other.path() + QStringLiteral("/Gabarit");
    // Nothing anywhere.
    QCOMPARE(editor::findLibrary(QString()), QString());
    // Beside the editor.
    box.makeFolders(QStringLiteral("Gabarit"));
    QCOMPARE(editor::findLibrary(QString()), box.library());
    // The launcher file names a folder without a library: beside the editor still.
    box.writeConfig(settings::kLauncherFileName, QFile::encodeName(settings::shellWord(other.path())));
    QCOMPARE(editor::findLibrary(QString()), box.library());
    // With one: the window's library comes first.
    QDir().mkpath(otherLibrary);
    QCOMPARE(editor::findLibrary(QString()), otherLibrary);
    // Written plain with escapes, as well.
    QString escaped = other.path();
    escaped.replace(u' ', QLatin1String("\\ "));
    box.writeConfig(settings::kLauncherFileName, QFile::encodeName(escaped));
    QCOMPARE(editor::findLibrary(QString()), otherLibrary);
    // A file that is no single word is passed over.
    box.writeConfig(settings::kLauncherFileName, "$HOME/x");
    QCOMPARE(editor::findLibrary(QString()), box.library());
    // --library overrides both, relative to the current folder.
    QCOMPARE(editor::findLibrary(otherLibrary), otherLibrary);
    QCOMPARE(editor::findLibrary(QStringLiteral("rel")),
             QDir::current().absoluteFilePath(QStringLiteral("rel")));
}

void EditorStart::place_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<OptPlace>("place");
    const OptPlace none;
    QTest::newRow("by title") << "Cobol/Batch/Lecture"
                              << OptPlace(editor::Place{"Cobol", "Batch", "Lecture"});
    QTest::newRow("by file name") << "Cobol/Batch/A010-Lecture.txt"
                                  << OptPlace(editor::Place{"Cobol", "Batch", "A010-Lecture.txt"});
    QTest::newRow("a slash in the object")
        << "Cobol/Batch/E/S" << OptPlace(editor::Place{"Cobol", "Batch", "E/S"});
    QTest::newRow("two parts") << "Cobol/Batch" << none;
    QTest::newRow("an empty part") << "Cobol//Lecture" << none;
    QTest::newRow("nothing") << "" << none;
}

void EditorStart::place() {
    QFETCH(QString, text);
    QFETCH(OptPlace, place);
    QCOMPARE(editor::parsePlace(text), place);
}

void EditorStart::lastPlaceBelongsToItsLibrary() {
    Sandbox box;
    QCOMPARE(editor::lastPlace(box.library()), OptPlace());
    const editor::Place shown{QStringLiteral("Cobol"), QStringLiteral("Batch"),
                              QStringLiteral("A010-Lu.txt")};
    editor::rememberPlace(box.library(), shown);
    QCOMPARE(editor::lastPlace(box.library()), OptPlace(shown));
    QCOMPARE(editor::lastPlace(box.library() + QStringLiteral("2")), OptPlace());
}

void EditorStart::oneEditorPerDisplay() {
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    qputenv("DISPLAY", ":4242");
    editor::SingleInstance first;
    QVERIFY(!first.handOver({QStringLiteral("/lib"), QString()}));
    QSignalSpy arrived(&first, &editor::SingleInstance::arrived);
    // The second start runs in a process of its own, as a user's second click does, with the activation
    // token its launcher got for it: the first editor needs it to come to the front on Wayland.
    qunsetenv("XDG_ACTIVATION_TOKEN");
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("token-of-the-second-start"));
    second.setProcessEnvironment(env);
    second.start(QCoreApplication::applicationFilePath(), {QStringLiteral("secondStart")});
    QVERIFY(second.waitForStarted());
    QTRY_COMPARE(arrived.size(), 1);
    QCOMPARE(arrived.at(0).at(0).toStringList(),
             QStringList({QStringLiteral("/lib2"), QStringLiteral("Cobol/Batch/X")}));
    QTRY_COMPARE(second.state(), QProcess::NotRunning);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(qgetenv("XDG_ACTIVATION_TOKEN"), QByteArray("token-of-the-second-start"));
    // Another display has an editor of its own.
    qputenv("DISPLAY", ":4243");
    editor::SingleInstance otherDisplay;
    QVERIFY(!otherDisplay.handOver({}));
}

int main(int argc, char** argv) {
    // The second editor of oneEditorPerDisplay: hands its arguments over and says whether it could.
    if (argc == 2 && qstrcmp(argv[1], "secondStart") == 0) {
        QCoreApplication app(argc, argv);
        editor::SingleInstance second;
        return second.handOver({QStringLiteral("/lib2"), QStringLiteral("Cobol/Batch/X")}) ? 0 : 1;
    }
    QApplication app(argc, argv);
    EditorStart test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_editor_start.moc"
