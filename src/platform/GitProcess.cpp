/*
 * Runs one git command as a child process and waits for it in a local event loop of the calling
 * thread. A 50 ms tick polls the shared GitStopper and the deadline. The output signals collect
 * standard output up to the call's bound and keep only the tail of standard error. The stopper is
 * the one piece of state shared with other threads: runGitProcess stores git's process group in it
 * once started and clears it on return, so a cancel() from any thread signals the whole group, and
 * nothing when no git runs. gitDirectoryOf finds the repository on disk without running git.
 */
#include "platform/GitProcess.h"

#include <csignal>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>
#include <sys/types.h>
#include <unistd.h>

namespace platform {

namespace {
constexpr qsizetype kErrorTail = 64 * 1024;
constexpr int kTermGraceMs = 2000;
constexpr int kTickMs = 50;
} // namespace

QStringList gitArguments(const QStringList& command) {
    // A repository's fsmonitor program is code the user never chose to run (a shared folder's .git may be
    // anyone's); hooks stay, as teams rely on them.
    return QStringList{QStringLiteral("-c"), QStringLiteral("core.fsmonitor=false")} + command;
}

QString gitDirectoryOf(const QString& folder) {
    // Walks up from the folder towards the root, and the first `.git` found decides, so a nested
    // repository hides any outer one.
    QDir dir(QFileInfo(folder).absoluteFilePath());
    while (true) {
        const QFileInfo dotGit(dir.filePath(QStringLiteral(".git")));
        if (dotGit.isDir())
            return dotGit.absoluteFilePath();
        // A `.git` file names the real folder as "gitdir: <path>", a relative path being taken
        // from the folder holding the file; unreadable or other content gives empty instead of
        // climbing further.
        if (dotGit.isFile()) {
            QFile file(dotGit.absoluteFilePath());
            if (file.open(QIODevice::ReadOnly)) {
                const QByteArray line = file.read(4096).trimmed();
                if (line.startsWith("gitdir: "))
                    return QDir(dir.path()).absoluteFilePath(QString::fromUtf8(line.mid(8)));
            }
            return {};
        }
        if (!dir.cdUp())
            return {};
    }
}

void GitStopper::cancel() {
    // The flag is set before signalling, so a run that starts later returns at once and a running
    // one marks itself canceled.
    canceled_ = true;
    signalGroup(SIGTERM);
}

void GitStopper::signalGroup(int signal) const {
    // Read once; zero means no git is running, and the negative pid makes kill address the whole
    // group created by setpgid.
    const qint64 group = group_;
    if (group > 0)
        ::kill(-pid_t(group), signal);
}

GitProcessResult runGitProcess(const QString& program, const QStringList& command, const GitCall& call,
                               GitStopper& stopper) {
    GitProcessResult result;
    if (stopper.canceled()) {
        result.canceled = true;
        return result;
    }
    QProcess process;
    process.setProgram(program);
    process.setArguments(gitArguments(command));
    process.setWorkingDirectory(call.folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Git's messages in one language so that they can be classified; paths taken literally (a template
    // name may hold "*" or ":"); no prompt on a terminal nobody watches; an editor that accepts as is.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.insert(QStringLiteral("GIT_LITERAL_PATHSPECS"), QStringLiteral("1"));
    environment.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
    environment.insert(QStringLiteral("GIT_EDITOR"), QStringLiteral("true"));
    // Entries of the call override the defaults set above, LC_ALL included.
    for (auto it = call.environment.cbegin(); it != call.environment.cend(); ++it)
        environment.insert(it.key(), it.value());
    process.setProcessEnvironment(environment);
    // A group of its own: cancelling ends git and what it started (ssh, a credential helper, hooks).
    process.setChildProcessModifier([] { ::setpgid(0, 0); });

    QEventLoop loop;
    QTimer tick;
    tick.setInterval(kTickMs);
    QDeadlineTimer deadline(call.timeoutMs);
    QDeadlineTimer killDeadline(QDeadlineTimer::Forever);
    bool ending = false;
    // Sends SIGTERM only once and arms the grace period; only the tick checks it, so SIGKILL
    // follows about 2 s later if git still runs.
    const auto end = [&] {
        if (ending)
            return;
        ending = true;
        stopper.signalGroup(SIGTERM);
        killDeadline.setRemainingTime(kTermGraceMs);
    };
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        // The first cause wins: a cancel after a timeout or an overflow does not relabel the
        // result, and a timeout is not recorded once ending has begun.
        if (stopper.canceled() && !result.timedOut && !result.outputTooLarge) {
            result.canceled = true;
            end();
        } else if (deadline.hasExpired() && !ending) {
            result.timedOut = true;
            end();
        }
        if (ending && killDeadline.hasExpired())
            stopper.signalGroup(SIGKILL);
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
        // Past the bound, output is still drained and dropped, so a full pipe cannot block git
        // while it is being ended.
        if (result.outputTooLarge) {
            process.readAllStandardOutput();
            return;
        }
        result.out += process.readAllStandardOutput();
        // With the default 64 MiB bound, the chunk that crosses it clears everything read so far,
        // so partial output is never returned.
        if (result.out.size() > call.outputBound) {
            result.outputTooLarge = true;
            result.out.clear();
            result.out.squeeze();
            end();
        }
    });
    QObject::connect(&process, &QProcess::readyReadStandardError, &loop, [&] {
        const QString chunk = QString::fromUtf8(process.readAllStandardError());
        result.err += chunk;
        // Keeps the last kErrorTail UTF-16 units; onErrorText still receives every chunk whole.
        if (result.err.size() > kErrorTail)
            result.err.remove(0, result.err.size() - kErrorTail);
        if (call.onErrorText)
            call.onErrorText(chunk);
    });
    process.start();
    // A program that cannot start leaves started false and exitCode -1.
    if (!process.waitForStarted(-1))
        return result;
    result.started = true;
    // The group is known only from here on; a cancel that arrived earlier could signal nothing,
    // hence the check just below.
    stopper.setGroup(process.processId());
    if (!call.input.isEmpty())
        process.write(call.input);
    // Closing standard input keeps a command that reads it from waiting until the timeout.
    process.closeWriteChannel();
    if (stopper.canceled()) {
        result.canceled = true;
        end();
    }
    tick.start();
    // A quit sent before exec starts is lost, so the loop is entered only while git still runs.
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    tick.stop();
    // Ended by the cancel itself before a tick saw it.
    if (stopper.canceled() && !result.timedOut && !result.outputTooLarge)
        result.canceled = true;
    if (ending)
        stopper.signalGroup(SIGKILL); // what git started and left behind (ssh that ignored SIGTERM)
    // Cleared so that a later cancel signals no group, which could by then belong to other
    // processes.
    stopper.setGroup(0);
    // Collects what remained in the pipes after git ended and checks the bound again on the total.
    if (!result.outputTooLarge) {
        result.out += process.readAllStandardOutput();
        if (result.out.size() > call.outputBound) {
            result.outputTooLarge = true;
            result.out.clear();
        }
    }
    result.err += QString::fromUtf8(process.readAllStandardError());
    if (result.err.size() > kErrorTail)
        result.err.remove(0, result.err.size() - kErrorTail);
    // A crash or a kill gives -1, whatever code the process had.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

} // namespace platform
