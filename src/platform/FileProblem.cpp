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
    if (::stat(name.constData(), &status) != 0)
        return errno == ENOENT || errno == ENOTDIR || errno == ELOOP ? FileProblem::Missing
               : errno == EACCES                                     ? FileProblem::NoPermission
                                                                     : FileProblem::ReadError;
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
