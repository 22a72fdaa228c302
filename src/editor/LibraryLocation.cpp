/*
 * Finds the library folder and the template to open first. findLibrary tries the command-line
 * folder, then the library folder under the application folder that the launcher file names (read
 * through launcherFolder), then the one beside the running editor. lastPlace and rememberPlace
 * share one preferences file of two lines: the library's path, then the place's text.
 */
#include "editor/LibraryLocation.h"

#include <QDir>
#include <QFile>

#include "library/LibraryFolders.h"
#include "platform/AppFolder.h"
#include "platform/ConfigFolder.h"
#include "platform/FolderEntries.h"
#include "platform/TextFiles.h"
#include "settings/ShellPath.h"
#include "settings/ShellWord.h"

namespace editor {

namespace {
// The launcher file holds one short path: anything longer is not ours.
constexpr qint64 kLauncherFileLimit = 64 * 1024;
constexpr qint64 kLastPlaceFileLimit = 64 * 1024;
} // namespace

// A word that does not parse, or a relative folder, gives nothing, and findLibrary then falls back
// to the folder beside the editor.
std::optional<QString> launcherFolder(const QByteArray& content) {
    const std::optional<QByteArray> word = settings::readShellWord(content);
    if (!word)
        return std::nullopt;
    const QString folder = QFile::decodeName(*word);
    if (!QDir::isAbsolutePath(folder))
        return std::nullopt;
    return folder;
}

QString findLibrary(const QString& option) {
    if (!option.isEmpty())
        return QDir(option).absolutePath();
    const QString launcherFile = platform::configFilePath(settings::kLauncherFileName, false);
    if (!launcherFile.isEmpty()) {
        if (const auto content = platform::readWholeFile(launcherFile, kLauncherFileLimit)) {
            if (const auto folder = launcherFolder(*content)) {
                const QString library = platform::childPath(*folder, library::kLibraryFolderName);
                // Only a folder that exists is taken: a launcher naming a folder with no library
                // in it falls through to the one beside the editor.
                if (platform::isFolder(library))
                    return QDir(library).absolutePath();
            }
        }
    }
    const QString beside = platform::childPath(platform::applicationFolder(), library::kLibraryFolderName);
    return platform::isFolder(beside) ? beside : QString();
}

// Only the first two slashes split. For "Cobol/Batch/Para/x", first is 5 and second is 11, giving
// category "Cobol", language "Batch" and object "Para/x". "Cobol//X" has an empty language and
// gives nothing.
std::optional<Place> parsePlace(const QString& text) {
    const qsizetype first = text.indexOf(u'/');
    const qsizetype second = first < 0 ? -1 : text.indexOf(u'/', first + 1);
    if (second < 0)
        return std::nullopt;
    Place place{text.left(first), text.mid(first + 1, second - first - 1), text.mid(second + 1)};
    if (place.category.isEmpty() || place.language.isEmpty() || place.object.isEmpty())
        return std::nullopt;
    return place;
}

std::optional<Place> lastPlace(const QString& library) {
    const QString path = platform::configFilePath(kLastPlaceFileName, false);
    if (path.isEmpty())
        return std::nullopt;
    const auto content = platform::readWholeFile(path, kLastPlaceFileLimit);
    if (!content)
        return std::nullopt;
    const QStringList lines = QString::fromUtf8(*content).split(u'\n');
    // Fewer than two lines, or a first line naming another library, gives nothing: a place
    // remembered in one library never opens in another.
    if (lines.size() < 2 || lines.at(0) != library)
        return std::nullopt;
    return parsePlace(lines.at(1));
}

void rememberPlace(const QString& library, const Place& place) {
    const QString path = platform::configFilePath(kLastPlaceFileName, true);
    // A line break in either part would shift the two lines that lastPlace reads back, so nothing
    // is written then.
    if (path.isEmpty() || library.contains(u'\n') || place.text().contains(u'\n'))
        return;
    platform::writeWholeFile(path, (library + u'\n' + place.text() + u'\n').toUtf8());
}

} // namespace editor
