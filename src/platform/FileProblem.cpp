#include "platform/FileProblem.h"

#include <cerrno>
#include <fcntl.h>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

FileProblem fileProblem(const QString& path, qint64 sizeLimit) {
    const QByteArray name = QFile::encodeName(path);
    struct stat status = {};
    if (::stat(name.constData(), &status) != 0) {
        if (errno == ELOOP)
            return FileProblem::LinkLoop;
        if (errno == EACCES)
            return FileProblem::NoPermission;
        if (errno != ENOENT && errno != ENOTDIR)
            return FileProblem::ReadError;
        // The entry may be there as a link whose target is not.
        return ::lstat(name.constData(), &status) == 0 && S_ISLNK(status.st_mode) ? FileProblem::DanglingLink
                                                                                  : FileProblem::Missing;
    }
    if (!S_ISREG(status.st_mode))
        return FileProblem::NotAFile;
    if (sizeLimit >= 0 && status.st_size > sizeLimit)
        return FileProblem::TooLarge;
    // The entry may be swapped for a FIFO or a device after that look: the open never waits, and what is
    // judged is what was opened.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno == EACCES || errno == EPERM ? FileProblem::NoPermission
               : errno == ENOENT                 ? FileProblem::Missing
               : errno == ELOOP                  ? FileProblem::LinkLoop
                                                 : FileProblem::ReadError;
    const bool looked = ::fstat(fd, &status) == 0;
    ::close(fd);
    if (!looked)
        return FileProblem::ReadError;
    if (!S_ISREG(status.st_mode))
        return FileProblem::NotAFile;
    if (sizeLimit >= 0 && status.st_size > sizeLimit)
        return FileProblem::TooLarge;
    return FileProblem::None;
}

} // namespace platform
