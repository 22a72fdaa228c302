#include "platform/StartUp.h"

#include <cstdlib>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QList>
#include <QString>
#include <utility>

#include "platform/StandardStreams.h"

namespace platform {

namespace {

struct HeldMessage {
    QtMsgType type;
    int line;
    QString text;
    QByteArray file;
    QByteArray function;
    QByteArray category;
};

struct HeldMessages {
    QtMessageHandler previous = nullptr;
    QString fatalLine;
    int fatalStatus = 0;
    QList<HeldMessage> messages;
};

HeldMessages& held() {
    static HeldMessages state;
    return state;
}

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    HeldMessages& state = held();
    if (type == QtFatalMsg) {
        writeErrorLine(state.fatalLine);
        std::_Exit(state.fatalStatus);
    }
    state.messages.append({type, context.line, text, QByteArray(context.file), QByteArray(context.function),
                           QByteArray(context.category)});
}

bool ourPlatformVariable = false;

} // namespace

// The executable's folder as Qt names it when it adds the folder to the plugin paths.
QString executableFolder() {
#if defined(Q_OS_LINUX)
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).canonicalPath();
#else
    return {};
#endif
}

void useInstalledPluginsOnly() {
    // Qt adds the executable's folder to the plugin paths while the application object is being made, and
    // loads the platform, its theme and input method plugins right then, before any later call could take
    // the folder out. Paths set before that are replayed onto the new list as a difference from the list
    // Qt had computed before: a folder in that list and not in ours is taken out of the new one. So the
    // executable's folder is made part of the list Qt computes first (through QT_PLUGIN_PATH, for this
    // one computation), and left out of ours.
    const QString installed = QLibraryInfo::path(QLibraryInfo::PluginsPath);
    const QString folder = executableFolder();
    if (!folder.isEmpty() && folder != installed) {
        const bool userSet = qEnvironmentVariableIsSet("QT_PLUGIN_PATH");
        const QByteArray user = qgetenv("QT_PLUGIN_PATH");
        qputenv("QT_PLUGIN_PATH", QFile::encodeName(folder));
        static_cast<void>(QCoreApplication::libraryPaths()); // computed now, with the folder in it
        if (userSet)
            qputenv("QT_PLUGIN_PATH", user);
        else
            qunsetenv("QT_PLUGIN_PATH");
    }
    QCoreApplication::setLibraryPaths({installed});
}

void forgetExecutableFolderPlugins() {
    const QString folder = executableFolder();
    if (!folder.isEmpty() && folder != QLibraryInfo::path(QLibraryInfo::PluginsPath))
        QCoreApplication::removeLibraryPath(folder);
}

bool displayInSight(int argc, char** argv) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    for (int i = 1; i < argc; ++i) {
        const QByteArray word(argv[i]);
        if ((word == "-platform" || word == "--platform") && i + 1 < argc)
            platform = argv[i + 1];
        else if (word.startsWith("-platform=") || word.startsWith("--platform="))
            platform = word.mid(word.indexOf('=') + 1);
    }
    // A chosen platform that needs no display server (offscreen, vnc, eglfs...) is left to Qt.
    const bool needsServer = platform.isEmpty() || platform.contains("xcb") || platform.contains("wayland");
    return !needsServer || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    Q_UNUSED(argc)
    Q_UNUSED(argv)
    return true;
#endif
}

void holdStartUpMessages(const QString& line, int status) {
    HeldMessages& state = held();
    state.fatalLine = line;
    state.fatalStatus = status;
    state.previous = qInstallMessageHandler(holdMessage);
}

void releaseStartUpMessages() {
    HeldMessages& state = held();
    qInstallMessageHandler(state.previous);
    const QList<HeldMessage> messages = std::exchange(state.messages, {});
    for (const HeldMessage& message : messages) {
        const QMessageLogContext context(message.file.isEmpty() ? nullptr : message.file.constData(),
                                         message.line,
                                         message.function.isEmpty() ? nullptr : message.function.constData(),
                                         message.category.isEmpty() ? nullptr : message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
}

void noteUserEnvironment() {
    ourPlatformVariable = !qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
}

void restoreUserEnvironment() {
    if (ourPlatformVariable)
        qunsetenv("QT_QPA_PLATFORM");
    ourPlatformVariable = false;
}

QByteArray displayPlatformFor(const QByteArray& sessionType, const QByteArray& waylandDisplay,
                              bool keeperBuilt) {
    if (sessionType == "wayland" && !waylandDisplay.isEmpty())
        return QByteArrayLiteral("wayland;xcb");
    if (!keeperBuilt)
        return {};
    // Without a compositor's socket there is nothing to fall back to: trying Wayland would only add its own
    // complaint to the one line that says the window cannot open.
    return waylandDisplay.isEmpty() ? QByteArrayLiteral("xcb") : QByteArrayLiteral("xcb;wayland");
}

void chooseDisplayPlatform() {
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return;
#ifdef QUIPSTACK_X11_KEEPER
    constexpr bool keeperBuilt = true;
#else
    constexpr bool keeperBuilt = false;
#endif
    const QByteArray platform =
        displayPlatformFor(qgetenv("XDG_SESSION_TYPE"), qgetenv("WAYLAND_DISPLAY"), keeperBuilt);
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
}

bool windowPlaceIsKnown() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace platform
