#include "platform/DetachedInput.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <QDeadlineTimer>
#include <QFile>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

// A socket pair rather than a pipe: writing to it can be told not to raise SIGPIPE (MSG_NOSIGNAL), and
// the same channel carries the child's "done" back as end of file.
bool spawn(const QByteArray& path, int input, pid_t& pid) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Nothing of ours stays open in the child: above all not our X connection, whose end must reach
    // the server when we end.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    // Its own session keeps it out of the terminal's signals; signals we block or handle start afresh.
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGCHLD, SIGUSR1, SIGUSR2})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    char* argv[] = {const_cast<char*>(path.constData()), nullptr};
    const int error = posix_spawn(&pid, path.constData(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return error == 0;
}

// Sends everything before the deadline: a keeper that stops reading cannot hold the program's end.
bool sendAll(int fd, const QByteArray& bytes, const QDeadlineTimer& deadline) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent),
                               MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            return false;
        pollfd entry{fd, POLLOUT, 0};
        const int ready = poll(&entry, 1, static_cast<int>(deadline.remainingTime()));
        if (ready == 0 || (ready < 0 && errno != EINTR))
            return false;
    }
    return true;
}

bool waitForClose(int fd, const QDeadlineTimer& deadline) {
    for (;;) {
        pollfd entry{fd, POLLIN, 0};
        const int ready = poll(&entry, 1, static_cast<int>(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        char byte;
        const ssize_t n = recv(fd, &byte, 1, 0);
        if (n == 0)
            return true;
        if (n < 0 && errno != EINTR)
            return errno == ECONNRESET;
    }
}

} // namespace

bool startDetachedWithInput(const QString& program, const QByteArray& input, int readyTimeoutMs) {
    int channel[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0)
        return false;
    pid_t pid = 0;
    const bool started = spawn(QFile::encodeName(program), channel[1], pid);
    close(channel[1]);
    // The child writes nothing back: end of file after our shutdown means it closed its side.
    const QDeadlineTimer deadline(readyTimeoutMs);
    const bool ready = started && sendAll(channel[0], input, deadline) &&
                       shutdown(channel[0], SHUT_WR) == 0 && waitForClose(channel[0], deadline);
    close(channel[0]);
    return ready;
}

} // namespace platform
