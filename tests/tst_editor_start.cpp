// How the library editor starts: the library it finds, the template it opens on, one editor per user and
// display.
#include <QtTest>

#include <memory>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "editor/EditorLife.h"
#include "editor/EditorWindow.h"
#include "editor/HandOver.h"
#include "editor/KeptEdits.h"
#include "editor/LibraryLocation.h"
#include "editor/SingleInstance.h"
#include "editor/TemplateEditor.h"
#include "platform/MessageBox.h"
#include "platform/Question.h"
#include "platform/TemplateLocks.h"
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
    void handOverDuringQuestion();
    void handOverOfAPlace_data();
    void handOverOfAPlace();
    void squattedSocketIsNeverSpokenTo_data();
    void squattedSocketIsNeverSpokenTo();
    void helpAndVersionWithoutDisplay_data();
    void helpAndVersionWithoutDisplay();
    void keptEditsReadBack();
    void editsAreKeptUntilSavedOrDiscarded();
    void terminationDuringAQuestionKeepsTheEdits();
};

namespace {
using Start = editor::SingleInstance::Start;

// A later start of the editor in a process of its own, as a user's second click or command does.
struct SecondStart {
    SecondStart(const QString& library, const QString& place) {
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("secondStart"), library, place});
    }
    ~SecondStart() {
        process.kill();
        process.waitForFinished();
    }
    bool ended() const { return process.state() == QProcess::NotRunning; }
    QProcess process;
};

// A private runtime folder and a display of the test's own for one single-instance test.
struct PrivateDisplay {
    explicit PrivateDisplay(const char* display) {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        qputenv("DISPLAY", display);
    }
    QTemporaryDir runtime; // made 0700
};

void writeLibrary(const Sandbox& box) {
    box.writeFile(QStringLiteral("Gabarit/Cobol/Batch/F010-Lecture.txt"), "       READ F.\r\n");
    box.writeFile(QStringLiteral("Gabarit/Cobol/Batch/F020-Ecriture.txt"), "       WRITE R.\r\n");
}

// The connections a running editor takes from later starts, followed from outside: a slot of ours connected
// to each connection's readyRead after the editor's own runs once the editor's slot has returned (Qt calls
// the slots of one signal in the order they were connected), so a connection whose count is still 0 has its
// signal on the stack.
struct ConnectionWatch {
    explicit ConnectionWatch(const editor::SingleInstance& instance)
        : server(instance.findChild<QLocalServer*>()) {
        if (!server)
            return;
        QObject::connect(server, &QLocalServer::newConnection, &context, [this] {
            for (QLocalSocket* socket : server->findChildren<QLocalSocket*>()) {
                if (returned.contains(socket))
                    continue;
                returned.insert(socket, 0);
                connections.append(socket);
                QObject::connect(socket, &QLocalSocket::readyRead, &context,
                                 [this, socket] { ++returned[socket]; });
            }
        });
    }
    // What is wrong with acting on a start now: a connection whose signal is still being delivered (the
    // user's answer may take a nested event loop, in which the connection ends and is deleted under it),
    // or that is still open.
    QStringList faultsNow() const {
        QStringList faults;
        for (const QPointer<QLocalSocket>& socket : connections) {
            if (!socket)
                continue;
            if (returned.value(socket.data()) == 0)
                faults.append(QStringLiteral("acted upon inside the connection's readyRead"));
            if (socket->state() == QLocalSocket::ConnectedState)
                faults.append(QStringLiteral("acted upon while the connection is still open"));
        }
        return faults;
    }
    QLocalServer* server;
    QObject context;
    QList<QPointer<QLocalSocket>> connections;
    QHash<const QLocalSocket*, int> returned;
};

// Runs an event loop until `done` holds or 20 s have passed, as a dialog waiting for the user does.
void loopUntil(const std::function<bool()>& done) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(20);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
}
} // namespace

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
    QCOMPARE(first.handOver({QStringLiteral("/lib"), QString()}), Start::First);
    QSignalSpy arrived(&first, &editor::SingleInstance::arrived);
    // The second start runs in a process of its own, as a user's second click does, with the activation
    // token its launcher got for it: the first editor needs it to come to the front on Wayland.
    qunsetenv("XDG_ACTIVATION_TOKEN");
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("token-of-the-second-start"));
    second.setProcessEnvironment(env);
    second.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("secondStart"), QStringLiteral("/lib2"), QStringLiteral("Cobol/Batch/X")});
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
    QCOMPARE(otherDisplay.handOver({}), Start::First);
}

void EditorStart::handOverDuringQuestion() {
    // The running editor has unsaved edits; a later start names another template. The user takes time to
    // answer "Enregistrer les modifications ?": meanwhile the starting process has its answer and is gone,
    // and its connection ends while the question is open. The start is acted upon only once the signal
    // that brought it has returned and its connection is let go (else the connection is deleted under its
    // own signal in the question's loop: a crash). "Annuler" keeps the edits.
    const PrivateDisplay display(":4244");
    Sandbox box;
    writeLibrary(box);
    editor::EditorWindow window(box.library());
    QVERIFY(window.openPlace({QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("Lecture")}));
    window.editor()->insertAtCursor(QStringLiteral("      * "));
    const QString edited = window.editor()->text();
    editor::SingleInstance first;
    QCOMPARE(first.handOver({box.library(), QString()}), Start::First);
    editor::followHandOvers(first, window);
    const ConnectionWatch watch(first);
    QVERIFY(watch.server);

    const SecondStart second(box.library(), QStringLiteral("Cobol/Batch/Ecriture"));
    QStringList asked;
    QStringList faults;
    platform::setQuestionHook([&](const QString& text, const QStringList&) {
        asked.append(text);
        faults = watch.faultsNow();
        loopUntil([&] { return second.ended(); });
        QTest::qWait(200); // the connection's end, and the deletions it asks for, in the dialog's loop
        return 2;
    });
    QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, 20000);
    platform::setQuestionHook({});
    QVERIFY(asked.at(0).contains(QStringLiteral("Enregistrer les modifications")));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    QVERIFY(!watch.connections.isEmpty());
    QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process.exitCode(), 0);
    QTest::qWait(100);
    QCOMPARE(window.openPlace().fileName, QStringLiteral("F010-Lecture.txt"));
    QCOMPARE(window.editor()->text(), edited);
    QVERIFY(window.editor()->isModified());
}

void EditorStart::handOverOfAPlace_data() {
    QTest::addColumn<QString>("place");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("opened"); // the open template's file afterwards
    QTest::newRow("a template by its title") << "Cobol/Batch/Ecriture" << 0 << "F020-Ecriture.txt";
    QTest::newRow("by its file name") << "Cobol/Batch/f020-ecriture.txt" << 0 << "F020-Ecriture.txt";
    QTest::newRow("no place") << "" << 0 << "F010-Lecture.txt";
    QTest::newRow("an unknown object") << "Cobol/Batch/Absent" << 1 << "F010-Lecture.txt";
    QTest::newRow("an unknown language") << "Cobol/Online/Lecture" << 1 << "F010-Lecture.txt";
    QTest::newRow("an unknown category") << "Shell/Batch/Lecture" << 1 << "F010-Lecture.txt";
    QTest::newRow("no place at all") << "Cobol/Batch" << 1 << "F010-Lecture.txt";
}

void EditorStart::handOverOfAPlace() {
    QFETCH(QString, place);
    QFETCH(int, status);
    QFETCH(QString, opened);
    const PrivateDisplay display(":4246");
    Sandbox box;
    writeLibrary(box);
    editor::EditorWindow window(box.library());
    QVERIFY(window.openPlace({QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("Lecture")}));
    editor::SingleInstance first;
    QCOMPARE(first.handOver({box.library(), QString()}), Start::First);
    editor::followHandOvers(first, window);

    SecondStart second(box.library(), place);
    QTRY_VERIFY_WITH_TIMEOUT(second.ended(), 20000);
    const QString said = QString::fromUtf8(second.process.readAllStandardError());
    QCOMPARE(second.process.exitCode(), status);
    QTRY_COMPARE(window.openPlace().fileName, opened);
    const QString refusal = QStringLiteral("Gabarit non trouvé : %1").arg(place);
    if (status == 0) {
        QCOMPARE(said, QString());
        QTest::qWait(50);
        QCOMPARE(box.messages, QStringList());
    } else {
        // Said by the starting process, for the one who typed the command, and by the editor in sight.
        QCOMPARE(said.trimmed(), refusal);
        QTRY_COMPARE(box.messages, QStringList{refusal});
    }
}

void EditorStart::squattedSocketIsNeverSpokenTo_data() {
    QTest::addColumn<bool>("runtimeGiven");
    // No XDG_RUNTIME_DIR: another user made the fallback folders first and listens in them.
    QTest::newRow("fallback folders taken") << false;
    // An XDG_RUNTIME_DIR that is another user's, open to all, with a listener in it.
    QTest::newRow("runtime folder of another user") << true;
}

void EditorStart::squattedSocketIsNeverSpokenTo() {
    QFETCH(bool, runtimeGiven);
    if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QSKIP("the squatter runs as another user: needs root and setpriv (util-linux)");
    QTemporaryDir temporary;
    ::chmod(QFile::encodeName(temporary.path()).constData(), 01777); // as /tmp
    const QByteArray oldTmp = qgetenv("TMPDIR");
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    qputenv("DISPLAY", ":4245");
    const QString tail = QStringLiteral("quipstack-param-_4245");
    QStringList squatted; // sockets the other user listens on
    QString theirRuntime;
    if (runtimeGiven) {
        theirRuntime = temporary.path() + QStringLiteral("/theirs");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(theirRuntime));
        squatted << theirRuntime + u'/' + tail;
    } else {
        qunsetenv("XDG_RUNTIME_DIR");
        // Qt's own fallback runtime folder, the bare name beside it, and this editor's private folder.
        squatted << temporary.path() + QStringLiteral("/runtime-root/") + tail
                 << temporary.path() + QStringLiteral("/quipstack-param-0-_4245")
                 << temporary.path() + QStringLiteral("/quipstack-0/") + tail;
    }
    const QString heard = temporary.path() + QStringLiteral("/heard");
    QProcess squatter;
    squatter.start(QStringLiteral("setpriv"),
                   QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                               QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(),
                               QStringLiteral("squat"), heard}
                       << squatted);
    QVERIFY(squatter.waitForStarted());
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += squatter.readAllStandardOutput()).contains("listening"), 10000);

    editor::SingleInstance victim;
    QCOMPARE(victim.handOver({QStringLiteral("/home/ana/Gabarit"), QStringLiteral("Cobol/Batch/Paie")}),
             Start::First);
    squatter.kill();
    squatter.waitForFinished();
    QVERIFY2(!QFileInfo::exists(heard), "the other user received the start's arguments");
    const QString name = editor::SingleInstance::socketName();
    if (runtimeGiven) {
        // The other user's folder is passed over for one of the user's own, made for the user alone.
        QCOMPARE(name, temporary.path() + QStringLiteral("/quipstack-0/") + tail);
        QFileInfo own(temporary.path() + QStringLiteral("/quipstack-0"));
        QCOMPARE(own.ownerId(), ::geteuid());
        QCOMPARE(own.permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                       QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::Permissions());
    } else {
        QCOMPARE(name, QString()); // every start is an editor of its own
    }
    qputenv("TMPDIR", oldTmp);
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
    if (oldTmp.isEmpty())
        qunsetenv("TMPDIR");
}

void EditorStart::helpAndVersionWithoutDisplay_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("printed");
    QTest::newRow("--help") << "--help"
                            << "CATEGORY/LANGUAGE/OBJECT";
    QTest::newRow("-h") << "-h"
                        << "--library";
    QTest::newRow("--version") << "--version" << QStringLiteral(QUIPSTACK_VERSION_STRING);
    QTest::newRow("-v") << "-v" << QStringLiteral(QUIPSTACK_VERSION_STRING);
}

void EditorStart::helpAndVersionWithoutDisplay() {
    QFETCH(QString, word);
    QFETCH(QString, printed);
    QProcess editor;
    QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        bare.remove(QString::fromLatin1(name));
    editor.setProcessEnvironment(bare);
    editor.start(QStringLiteral(QUIPSTACK_PARAM_EXECUTABLE), {word});
    QVERIFY(editor.waitForFinished(20000));
    QCOMPARE(editor.exitStatus(), QProcess::NormalExit);
    QCOMPARE(editor.exitCode(), 0);
    QVERIFY2(editor.readAllStandardOutput().contains(printed.toUtf8()), qPrintable(word));
    // And a start for the window says it needs one, without the toolkit's abort.
    editor.start(QStringLiteral(QUIPSTACK_PARAM_EXECUTABLE), {});
    QVERIFY(editor.waitForFinished(20000));
    QCOMPARE(editor.exitStatus(), QProcess::NormalExit);
    QCOMPARE(editor.exitCode(), 7);
}

void EditorStart::keptEditsReadBack() {
    editor::KeptEdits edits;
    edits.library = QStringLiteral("/home/ana/Mes gabarits\n/Gabarit");
    edits.category = QStringLiteral("Cobol");
    edits.language = QStringLiteral("Batch");
    edits.fileName = QStringLiteral("F010-Lecture <b>é</b>.txt");
    edits.host = QStringLiteral("poste-12");
    edits.pid = 4321;
    edits.when = QDateTime(QDate(2026, 12, 15), QTime(21, 0), Qt::UTC);
    for (const QByteArray& text :
         {QByteArray(), QByteArray("       READ F.\r\n\r       X\n"), QByteArray("a\0b\xc3\xa9", 5)}) {
        edits.text = text;
        const auto back = editor::decodeKeptEdits(editor::encodeKeptEdits(edits));
        QVERIFY(back);
        QCOMPARE(back->text, text);
        QCOMPARE(back->library, edits.library);
        QCOMPARE(back->fileName, edits.fileName);
        QCOMPARE(back->pid, edits.pid);
        QCOMPARE(back->when, edits.when);
    }
    const QByteArray whole = editor::encodeKeptEdits(edits);
    QCOMPARE(editor::decodeKeptEdits(whole.chopped(1)), std::nullopt); // cut short by a full disk
    QCOMPARE(editor::decodeKeptEdits(whole + 'x'), std::nullopt);
    QCOMPARE(editor::decodeKeptEdits("       READ F.\r\n"), std::nullopt);
    QCOMPARE(edits.templateName(), QStringLiteral("Cobol › Batch › Lecture <b>é</b>"));
}

void EditorStart::editsAreKeptUntilSavedOrDiscarded() {
    QTemporaryDir state;
    qputenv("XDG_STATE_HOME", QFile::encodeName(state.path() + QStringLiteral("/made")));
    const PrivateDisplay display(":4247");
    Sandbox box;
    writeLibrary(box);
    editor::EditorWindow window(box.library());
    editor::SingleInstance instance;
    editor::EditorLife life(window, instance);
    QVERIFY(window.openPlace({QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("Lecture")}));
    const QString kept = editor::keptEditsPath(box.library(), QStringLiteral("Cobol"),
                                               QStringLiteral("Batch"), QStringLiteral("F010-Lecture.txt"));
    QVERIFY(kept.startsWith(state.path() + QStringLiteral("/made/quipstack/")));
    window.editor()->insertAtCursor(QStringLiteral("      * "));
    QTRY_VERIFY(QFileInfo::exists(kept));
    QCOMPARE(QFileInfo(QFileInfo(kept).path()).permissions() &
                 ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                   QFile::WriteUser | QFile::ExeUser),
             QFile::Permissions());
    QFile file(kept);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(editor::decodeKeptEdits(file.readAll())->text, window.editor()->content());
    file.close();
    // Saved: gone.
    QVERIFY(window.save());
    QTRY_VERIFY(!QFileInfo::exists(kept));
    // Typed again, then discarded by opening another template ("Ne pas enregistrer"): gone.
    window.editor()->insertAtCursor(QStringLiteral("X"));
    QTRY_VERIFY(QFileInfo::exists(kept));
    platform::setQuestionHook([](const QString&, const QStringList&) { return 1; });
    QVERIFY(window.openPlace({QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("Ecriture")}));
    platform::setQuestionHook({});
    QTRY_VERIFY(!QFileInfo::exists(kept));
    // Kept edits of a process that is gone are offered at the next start; this editor's own are not.
    window.editor()->insertAtCursor(QStringLiteral("Y"));
    QTRY_VERIFY(QFileInfo::exists(editor::keptEditsPath(box.library(), QStringLiteral("Cobol"),
                                                        QStringLiteral("Batch"),
                                                        QStringLiteral("F020-Ecriture.txt"))));
    QCOMPARE(editor::orphanedKeptEdits(box.library()).size(), 0);
    qunsetenv("XDG_STATE_HOME");
}

void EditorStart::terminationDuringAQuestionKeepsTheEdits() {
    // The editor runs in a process of its own, with unsaved edits, and is sent SIGTERM while it asks (the
    // real, modal question): at Quitter, and at a start-up message.
    QTemporaryDir state;
    qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
    const PrivateDisplay display(":4248");
    Sandbox box;
    writeLibrary(box);
    const QByteArray before = "       READ F.\r\n";
    for (const char* moment : {"quitting", "startUpMessage"}) {
        QProcess editor;
        editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        editor.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("editorProcess"), box.library(), QString::fromLatin1(moment)});
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += editor.readAllStandardOutput()).contains("asking"), 20000);
        QVERIFY(QFileInfo::exists(platform::TemplateLocks::lockPath(
            box.library() + QStringLiteral("/Cobol/Batch/F010-Lecture.txt"))));
        editor.terminate();
        QVERIFY2(editor.waitForFinished(20000), moment);
        QCOMPARE(editor.exitStatus(), QProcess::NormalExit);
        QCOMPARE(editor.exitCode(), 0);
        // The lock is freed, the socket too (a new start is the first), nothing was saved.
        QVERIFY(!QFileInfo::exists(platform::TemplateLocks::lockPath(
            box.library() + QStringLiteral("/Cobol/Batch/F010-Lecture.txt"))));
        {
            editor::SingleInstance next;
            QCOMPARE(next.handOver({box.library(), QString()}), Start::First);
        }
        QFile file(box.library() + QStringLiteral("/Cobol/Batch/F010-Lecture.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        // The next start offers them by the template's name; "Reprendre" gives the exact text, unsaved.
        editor::EditorWindow window(box.library());
        editor::SingleInstance instance;
        editor::EditorLife life(window, instance);
        QStringList asked;
        platform::setQuestionHook([&asked](const QString& text, const QStringList&) {
            asked.append(text);
            return 0;
        });
        life.offerKeptEdits();
        platform::setQuestionHook({});
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.at(0).contains(QStringLiteral("« Cobol › Batch › Lecture »")),
                 qPrintable(asked.at(0)));
        QCOMPARE(window.openPlace().fileName, QStringLiteral("F010-Lecture.txt"));
        QCOMPARE(window.editor()->content(),
                 QByteArray("      * typed before the end\r\n       READ F.\r\n"));
        QVERIFY(window.editor()->isModified());
    }
    qunsetenv("XDG_STATE_HOME");
}

// The editor of terminationDuringAQuestionKeepsTheEdits, set up as the program's start does: unsaved edits
// typed, then a modal question (Quitter's, or a start-up message), "asking" said on standard output.
int editorProcess(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString library = QString::fromLocal8Bit(argv[2]);
    const QByteArray moment(argv[3]);
    editor::SingleInstance instance;
    if (instance.handOver({library, QString()}) != Start::First)
        return 5;
    editor::EditorWindow window(library);
    editor::EditorLife life(window, instance);
    window.show();
    if (!window.openPlace({QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("Lecture")}))
        return 6;
    window.editor()->insertAtCursor(QStringLiteral("      * typed before the end\r\n"));
    QTimer::singleShot(300, &window, [] { QTextStream(stdout) << "asking" << Qt::endl; });
    if (moment == "startUpMessage") {
        platform::showMessage(&window, QStringLiteral("Gabarit non trouvé : Cobol/Batch/Absent"));
        return life.ending() ? 0 : 7;
    }
    QTimer::singleShot(0, &window, &QWidget::close);
    return QApplication::exec();
}

// A squatter for squattedSocketIsNeverSpokenTo, run as another user: makes the folders of the sockets it
// is given and listens on each; what it hears is written to the file `heard`, and it answers as an editor.
int squat(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString heard = QString::fromLocal8Bit(argv[2]);
    std::vector<std::unique_ptr<QLocalServer>> servers;
    for (int i = 3; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        const QByteArray folder = QFile::encodeName(QFileInfo(path).path());
        ::mkdir(folder.constData(), 0700);
        ::chmod(folder.constData(), folder.endsWith("/theirs") ? 0777 : 0700);
        auto server = std::make_unique<QLocalServer>();
        server->setSocketOptions(QLocalServer::WorldAccessOption);
        if (!server->listen(path))
            return 3;
        QObject::connect(server.get(), &QLocalServer::newConnection, server.get(), [heard, s = server.get()] {
            while (QLocalSocket* socket = s->nextPendingConnection()) {
                QObject::connect(socket, &QLocalSocket::readyRead, socket, [heard, socket] {
                    QFile file(heard);
                    if (file.open(QIODevice::Append))
                        file.write(socket->readAll());
                    socket->write("t");
                    socket->flush();
                });
            }
        });
        servers.push_back(std::move(server));
    }
    QTextStream(stdout) << "listening" << Qt::endl;
    return QCoreApplication::exec();
}

int main(int argc, char** argv) {
    // A later start of the editor: hands its library and place over and says what came of it.
    if (argc == 4 && qstrcmp(argv[1], "secondStart") == 0) {
        QCoreApplication app(argc, argv);
        editor::SingleInstance second;
        switch (second.handOver({QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])})) {
        case Start::HandedOver:
            return 0;
        case Start::Refused:
            QTextStream(stderr) << second.refusal() << Qt::endl;
            return 1;
        case Start::First:
            return 2;
        }
    }
    if (argc == 4 && qstrcmp(argv[1], "editorProcess") == 0)
        return editorProcess(argc, argv);
    if (argc >= 3 && qstrcmp(argv[1], "squat") == 0)
        return squat(argc, argv);
    QApplication app(argc, argv);
    EditorStart test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_editor_start.moc"
