#include <cerrno>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <QDir>
#include <QLineEdit>
#include <QtTest>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include "app/WColler.h"
#include "platform/TextFiles.h"
#include "settings/Preferences.h"
#include "settings/ShellPath.h"
#include "support/Sandbox.h"
#include "ui/Controls.h"

// The settings files when the disk is full: a write that fails keeps the previous file, byte for byte.
class FullDisk : public QObject {
    Q_OBJECT
private slots:
    void failedWriteKeepsThePreviousFile_data();
    void failedWriteKeepsThePreviousFile();
    void settingsFilesSurviveAFullDisk_data();
    void settingsFilesSurviveAFullDisk();
};

namespace {

const QByteArray kPreviousPreferences =
    "==(Categorie)==>Cobol<==\n==(SousCategorie)==>Batch<==\n==(PrefixeCar)==>)<==\n==(Autre)==>x<==\n";
const QByteArray kPreviousLauncher = "'/opt/Quipstack v1'";

// A small tmpfs on `folder`, filled to the last byte; gone again when the object goes.
class FullTmpfs {
public:
    explicit FullTmpfs(const QString& folder)
        : folder_(QFile::encodeName(folder)) {
        mounted_ = ::mount("tmpfs", folder_.constData(), "tmpfs", 0, "size=64k,mode=0700") == 0;
        if (!mounted_)
            why_ = QStringLiteral("cannot mount a tmpfs here (%1); run as root to test a full disk")
                       .arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    ~FullTmpfs() {
        if (mounted_)
            ::umount2(folder_.constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    QString why() const { return why_; }

    // Writes a filler file until the file system refuses more.
    bool fill() const {
        QFile filler(QFile::decodeName(folder_) + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(512, 'f');
        while (filler.write(block) == block.size()) {
        }
        // Also the last bytes of a partly used page.
        while (filler.write("f", 1) == 1) {
        }
        return true;
    }

private:
    QByteArray folder_;
    bool mounted_ = false;
    QString why_;
};

// Files larger than a few bytes cannot be written by this process while the object lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(bool active = true) {
        active_ = active;
        if (!active)
            return;
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = 8;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        if (!active_)
            return;
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    bool active_ = true;
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

enum class Fault { None, SizeLimit, Fsync, Close };
Fault failing = Fault::None;

bool isOurTemporary(int fd) {
    char target[4096] = {};
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
    return length > 0 && std::strstr(target, ".quipstack-") != nullptr;
}

QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

// fsync and close of our temporary files fail when a test says so, as they do on NFS or a failing disk
// (the program's calls reach these before the C library's).
extern "C" {
int fsync(int fd) {
    if (failing == Fault::Fsync && isOurTemporary(fd)) {
        errno = EIO;
        return -1;
    }
    static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}
int close(int fd) {
    const bool fail = failing == Fault::Close && isOurTemporary(fd);
    static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "close"));
    const int result = real(fd);
    if (!fail)
        return result;
    errno = EIO; // the descriptor is gone all the same, as after a failed close on NFS
    return -1;
}
}

void FullDisk::failedWriteKeepsThePreviousFile_data() {
    QTest::addColumn<int>("newSize");
    QTest::addColumn<int>("fault");
    QTest::newRow("smaller than a buffer") << 80 << int(Fault::SizeLimit);
    QTest::newRow("larger than a buffer") << 200 * 1024 << int(Fault::SizeLimit);
    QTest::newRow("fsync fails") << 80 << int(Fault::Fsync);
    QTest::newRow("close fails") << 80 << int(Fault::Close);
}

void FullDisk::failedWriteKeepsThePreviousFile() {
    QFETCH(int, newSize);
    QFETCH(int, fault);
    QTemporaryDir dir;
    const QString path = dir.filePath(settings::kPreferencesFileName);
    QVERIFY(platform::writeWholeFile(path, kPreviousPreferences));
    {
        const FileSizeLimit limit(Fault(fault) == Fault::SizeLimit); // EFBIG, as ENOSPC on a full disk
        failing = Fault(fault);
        platform::WriteProblem problem = platform::WriteProblem::None;
        const bool written = platform::writeWholeFile(path, QByteArray(newSize, 'n'), {}, &problem);
        failing = Fault::None;
        QVERIFY(!written);
        QCOMPARE(problem, Fault(fault) == Fault::SizeLimit ? platform::WriteProblem::NoSpace
                                                           : platform::WriteProblem::SystemError);
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), kPreviousPreferences);
    QCOMPARE(entriesOf(dir.path()), QStringList{settings::kPreferencesFileName});
}

void FullDisk::settingsFilesSurviveAFullDisk_data() {
    QTest::addColumn<bool>("onTmpfs");
    QTest::newRow("full tmpfs") << true;
    QTest::newRow("file size limit") << false;
}

void FullDisk::settingsFilesSurviveAFullDisk() {
    QFETCH(bool, onTmpfs);
    Sandbox s;
    s.makeFolders("Gabarit/Cobol/Batch");
    s.makeFolders("Gabarit/Autre/Shell");
    QVERIFY(QDir().mkpath(s.configFolder()));
    std::unique_ptr<FullTmpfs> disk;
    std::unique_ptr<FileSizeLimit> limit;
    if (onTmpfs) {
        disk = std::make_unique<FullTmpfs>(s.configFolder());
        if (!disk->mounted())
            QSKIP(qPrintable(disk->why()));
    }
    s.writeConfig(settings::kPreferencesFileName, kPreviousPreferences);
    s.writeConfig(settings::kLauncherFileName, kPreviousLauncher);
    if (onTmpfs)
        QVERIFY(disk->fill());
    else
        limit = std::make_unique<FileSizeLimit>();
    const QStringList before = entriesOf(s.configFolder());

    // Start-up writes the launcher file, closing writes the preferences: both with new content.
    auto w = s.open();
    w->BtCategorie()->setListIndex(w->BtCategorie()->findText("Autre"));
    w->ChPrefCar()->setText("*> ");
    w->close();
    w.reset();
    limit.reset();

    QCOMPARE(s.readConfig(settings::kPreferencesFileName), kPreviousPreferences);
    QCOMPARE(s.readConfig(settings::kLauncherFileName), kPreviousLauncher);
    QCOMPARE(entriesOf(s.configFolder()), before); // no temporary file left behind
    QVERIFY(s.messages.isEmpty());
}

QTEST_MAIN(FullDisk)
#include "tst_full_disk.moc"
