#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "store/LibraryWrites.h"

// The file steps a change of the library is made of, and the one place they are carried out: in order,
// and when one fails, the ones done are taken back, last first, so that the folder is left as it was.
namespace store {

struct FileStep {
    enum class Kind {
        Rename,       // `path` → `target`, in one folder or between two of the library
        CreateFile,   // `path` with `bytes`
        RemoveFile,   // `path`, which must still hold `bytes`
        CreateFolder, // `path`
        RemoveFolder, // `path`, which must be empty
        Trash,        // `path` to the trash; `target` gets where it went
        Restore,      // `target` (in the trash) back to `path`
    };
    Kind kind = Kind::Rename;
    QString path;
    QString target;
    QByteArray bytes;

    static FileStep rename(const QString& from, const QString& to) { return {Kind::Rename, from, to, {}}; }
    static FileStep createFile(const QString& path, const QByteArray& bytes) {
        return {Kind::CreateFile, path, {}, bytes};
    }
    static FileStep createFolder(const QString& path) { return {Kind::CreateFolder, path, {}, {}}; }
    static FileStep trash(const QString& path) { return {Kind::Trash, path, {}, {}}; }
};

// The file system as the steps reach it. Tests put their own in front of the real one to make step k fail.
class FileOperations {
public:
    FileOperations() = default;
    FileOperations(const FileOperations&) = delete;
    FileOperations& operator=(const FileOperations&) = delete;
    virtual ~FileOperations() = default;
    // Carries out one step (a trash fills `target`); empty, or why it could not.
    virtual QString run(FileStep& step) = 0;
};

// The library's own files, through the checked writes of LibraryWrites.
class DiskOperations : public FileOperations {
public:
    QString run(FileStep& step) override;
};
FileOperations& diskOperations();

// What takes a step back (a rename back, a created file removed, a trashed entry restored).
FileStep inverse(const FileStep& step);
QList<FileStep> inverse(const QList<FileStep>& steps);

// Carries out `steps` in order through `files`. When one fails, the steps done are taken back, last first,
// and its error is returned (the folder is as before); empty when all were done. Trash steps get their
// `target` filled in.
QString carryOut(QList<FileStep>& steps, FileOperations& files);

} // namespace store
