/*
 * Blocking reads and writes on the C standard streams, for command-line use.
 */
#include "platform/StandardStreams.h"

#include <cstdio>

namespace platform {

bool writeStandardOutput(const QByteArray& bytes) {
    const std::size_t size = std::size_t(bytes.size());
    // An empty write counts as written; fflush and ferror then catch failures reported only at
    // flush.
    const bool written = size == 0 || std::fwrite(bytes.constData(), 1, size, stdout) == size;
    return std::fflush(stdout) == 0 && written && !std::ferror(stdout);
}

void writeErrorLine(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

std::optional<QByteArray> readStandardInput(qint64 sizeLimit) {
    QByteArray bytes;
    char chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, stdin)) > 0) {
        bytes.append(chunk, qsizetype(got));
        // The limit is checked after each 64 KiB chunk, so at most one chunk past it is read
        // before giving up.
        if (bytes.size() > sizeLimit)
            return std::nullopt;
    }
    if (std::ferror(stdin))
        return std::nullopt;
    return bytes;
}

} // namespace platform
