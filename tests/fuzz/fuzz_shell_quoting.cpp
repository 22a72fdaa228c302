// The launcher file's shell word, read back by a shell-word reader of its own, gives the exact folder.
#include <cstdint>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <string>

#include "FuzzCheck.h"
#include "settings/ShellPath.h"
#include "ShellWordReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A folder name never holds a NUL; anything else may stand in a path on Linux.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.find('\0') != std::string::npos)
        return 0;
    // The folder as the program holds it: decoded from the file system's bytes (UTF-8 here).
    const QString folder = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    const QByteArray expected = folder.toUtf8();
    const QByteArray written = settings::shellWord(folder).toUtf8();
    const std::optional<std::string> read = readPlainShellWord(written.toStdString());
    FUZZ_CHECK(read.has_value());
    FUZZ_CHECK(*read == expected.toStdString());
    return 0;
}
