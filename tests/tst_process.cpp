#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include "platform/StartUp.h"

// The built program as a process, started the way a desktop or a terminal starts it: where it may load
// plugins from, and what it does with no display to open its window on.
class Process : public QObject {
    Q_OBJECT
private slots:
    void pluginsBesideTheProgramAreNotLoaded();
    void displayPlatformFollowsTheSession_data();
    void displayPlatformFollowsTheSession();
    void noDisplayIsOneLineAndAStatus_data();
    void noDisplayIsOneLineAndAStatus();
    void unknownFirstWordIsAUsageError_data();
    void unknownFirstWordIsAUsageError();
};

// A library in a plugin folder beside the executable (styles/, platforms/, imageformats/...) must not run:
// whoever can write there would run code in every user's start.
void Process::pluginsBesideTheProgramAreNotLoaded() {
    QTemporaryDir root;
    const QString app = root.path() + "/app";
    QVERIFY(QDir().mkpath(app + "/styles"));
    QVERIFY(QDir().mkpath(app + "/Gabarit/Cobol/Batch"));
    QVERIFY(QFile::copy(QStringLiteral(QUIPSTACK_EXECUTABLE), app + "/quipstack"));
    QFile(app + "/quipstack").setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(QFile::copy(QStringLiteral(QUIPSTACK_MARKER_STYLE), app + "/styles/libquipstackmarker.so"));

    const QString mark = root.path() + "/mark";
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_STYLE_OVERRIDE", "quipstackmarker"); // asks for the style by its key
    env.insert("QUIPSTACK_PLUGIN_MARK", mark);
    env.insert("XDG_CONFIG_HOME", root.path() + "/config");
    program.setProcessEnvironment(env);
    program.start(app + "/quipstack", {});
    QVERIFY(program.waitForStarted());
    // The style is asked for while the window is built; the window is then up and waiting.
    QTest::qWait(1500);
    const bool loaded = QFile::exists(mark);
    program.terminate();
    QVERIFY(program.waitForFinished(10000));
    QVERIFY2(!loaded, "the library in the program's styles/ folder was loaded");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

void Process::displayPlatformFollowsTheSession_data() {
    QTest::addColumn<QByteArray>("session"); // XDG_SESSION_TYPE
    QTest::addColumn<QByteArray>("wayland"); // WAYLAND_DISPLAY
    QTest::addColumn<bool>("keeper");
    QTest::addColumn<QByteArray>("platform");
    QTest::newRow("Wayland session") << QByteArray("wayland") << QByteArray("wayland-0") << true
                                     << QByteArray("wayland;xcb");
    QTest::newRow("Wayland session, no keeper")
        << QByteArray("wayland") << QByteArray("wayland-0") << false << QByteArray("wayland;xcb");
    QTest::newRow("Wayland session without its socket")
        << QByteArray("wayland") << QByteArray() << true << QByteArray("xcb");
    QTest::newRow("X11 session") << QByteArray("x11") << QByteArray() << true << QByteArray("xcb");
    QTest::newRow("X11 session with a nested compositor")
        << QByteArray("x11") << QByteArray("wayland-1") << true << QByteArray("xcb;wayland");
    QTest::newRow("no session type") << QByteArray() << QByteArray("wayland-0") << true
                                     << QByteArray("xcb;wayland");
    QTest::newRow("X11 session, no keeper") << QByteArray("x11") << QByteArray() << false << QByteArray();
}

// Native on Wayland (sharp at every output scale), X11 where the keeper holds the clipboard after the end.
void Process::displayPlatformFollowsTheSession() {
    QFETCH(QByteArray, session);
    QFETCH(QByteArray, wayland);
    QFETCH(bool, keeper);
    QFETCH(QByteArray, platform);
    QCOMPARE(platform::displayPlatformFor(session, wayland, keeper), platform);
}

void Process::noDisplayIsOneLineAndAStatus_data() {
    QTest::addColumn<QString>("display"); // empty: unset
    QTest::newRow("DISPLAY unset") << QString();
    QTest::newRow("DISPLAY naming no server") << ":9876";
}

// Over SSH or from a service, the window cannot open: one line that points to the command line, and a
// status of its own rather than Qt's abort.
void Process::noDisplayIsOneLineAndAStatus() {
    QFETCH(QString, display);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    if (!display.isEmpty())
        env.insert("DISPLAY", display);
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(QUIPSTACK_EXECUTABLE), {});
    QVERIFY(program.waitForFinished(20000));
    const QByteArray err = program.readAllStandardError();
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 7);
    QVERIFY2(err.startsWith("quipstack: no display") && err.count('\n') == 1, err);
    QVERIFY2(err.contains("quipstack --help"), err);
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
}

void Process::unknownFirstWordIsAUsageError_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("says");
    QTest::newRow("--bogus") << "--bogus"
                             << "unknown option --bogus";
    QTest::newRow("-l") << "-l"
                        << "unknown option -l";
    QTest::newRow("--verison") << "--verison"
                               << "unknown option --verison";
    QTest::newRow("-") << "-"
                       << "unknown command \"-\"";
}

// Neither a command nor one of Qt's options: no window (nor Qt's abort without a display), one line.
void Process::unknownFirstWordIsAUsageError() {
    QFETCH(QString, word);
    QFETCH(QString, says);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(QUIPSTACK_EXECUTABLE), {word});
    QVERIFY(program.waitForFinished(20000));
    const QByteArray err = program.readAllStandardError();
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 2);
    QVERIFY2(err.startsWith("quipstack: ") && err.count('\n') == 1 && err.contains(says.toUtf8()), err);
}

QTEST_GUILESS_MAIN(Process)
#include "tst_process.moc"
