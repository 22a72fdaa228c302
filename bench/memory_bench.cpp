// Resident memory of a shown template, and the cost of one very long line, in the real main window (the
// window classes linked in, driven as the list and the prefix field are driven by the user). Each figure is
// taken in a fresh process (this program started again with "--one"), so that nothing a former measure
// left in the allocator counts. Run it under an X server (xvfb-run -a); any Qt platform works.
//
// References measured in the same run: the file's size, the process's resident memory with a tiny
// template shown, and the same 30 MB with line breaks for the long line.
#include <cstdio>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include "app/WColler.h"
#include "GeneratedTemplate.h"
#include "platform/AppFolder.h"
#include "ui/Controls.h"
#include "ui/TextDisplay.h"

namespace {

constexpr qsizetype kMiB = 1024 * 1024;

// VmRSS or VmHWM of this process, in bytes.
qint64 statusBytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

// From here on, VmHWM counts from the present resident size.
void resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

struct Window {
    QTemporaryDir dir;
    std::unique_ptr<app::WColler> window;

    Window(qsizetype size, bool oneLine) {
        const QString folder = dir.path() + QStringLiteral("/Gabarit/Cobol/Batch/");
        QDir().mkpath(folder);
        const auto write = [&](const QString& name, const QByteArray& bytes) {
            QFile file(folder + name);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                qFatal("cannot write benchmark data");
        };
        write(QStringLiteral("F010-Petit.txt"), QByteArrayLiteral("       DISPLAY 'petit'\r\n"));
        write(QStringLiteral("F020-Gros.txt"), generatedTemplate(size, oneLine)); // freed at once
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + QStringLiteral("/config")));
        platform::setApplicationFolderOverride(dir.path());
        window = std::make_unique<app::WColler>();
        window->show();
        settle();
    }
    // Everything pending done and the display painted, as the user would see it.
    void settle() const {
        QApplication::processEvents();
        window->ChDisplay()->viewport()->repaint();
        QApplication::processEvents();
    }
    void select(int row) const {
        window->LbObjet()->setListIndex(row);
        settle();
    }
};

// One measure, in this process: prints "rssBefore rssShown peakShown peakReshape selectMs keystrokeMs".
int measureOne(qsizetype size, bool oneLine) {
    Window w(size, oneLine);
    w.select(0);
    const qint64 before = statusBytes("VmRSS");
    resetPeak();
    QElapsedTimer clock;
    clock.start();
    w.select(1);
    const qint64 selectMs = clock.elapsed();
    const qint64 shown = statusBytes("VmRSS");
    const qint64 peak = statusBytes("VmHWM");
    // A keystroke in the prefix field: the template read and shaped again while the former one is shown.
    w.window->BtPrefCar()->setChecked(true);
    w.settle();
    resetPeak();
    clock.restart();
    w.window->ChPrefCar()->setText(QStringLiteral(")*"));
    w.settle();
    const qint64 keystrokeMs = clock.elapsed();
    const qint64 peakReshape = statusBytes("VmHWM");
    std::printf("%lld %lld %lld %lld %lld %lld\n", qlonglong(before), qlonglong(shown), qlonglong(peak),
                qlonglong(peakReshape), qlonglong(selectMs), qlonglong(keystrokeMs));
    return 0;
}

struct Figures {
    qint64 before = 0, shown = 0, peak = 0, peakReshape = 0, selectMs = 0, keystrokeMs = 0;
};

Figures measureInChild(qsizetype size, bool oneLine) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--one"), QString::number(size),
                 oneLine ? QStringLiteral("1") : QStringLiteral("0")});
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        qFatal("a measure failed");
    const QList<QByteArray> values = child.readAllStandardOutput().trimmed().split(' ');
    if (values.size() != 6)
        qFatal("a measure printed nothing");
    return {values[0].toLongLong(), values[1].toLongLong(), values[2].toLongLong(),
            values[3].toLongLong(), values[4].toLongLong(), values[5].toLongLong()};
}

double mb(qint64 bytes) {
    return double(bytes) / double(kMiB);
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--one"))
        return measureOne(args[2].toLongLong(), args[3] == QLatin1String("1"));

    std::printf("Memory of a shown template (Windows-1252, CR LF, both placeholders), platform %s\n",
                qPrintable(QGuiApplication::platformName()));
    std::printf("%-22s %9s %11s %10s %7s %10s %7s %10s %7s\n", "template", "file MB", "RSS tiny MB",
                "shown +MB", "ratio", "peak +MB", "ratio", "reshape MB", "ratio");
    Figures lines30;
    for (const qsizetype size : {1 * kMiB, 10 * kMiB, 30 * kMiB}) {
        const Figures f = measureInChild(size, false);
        if (size == 30 * kMiB)
            lines30 = f;
        const double file = mb(size);
        std::printf("%-22s %9.1f %11.1f %10.1f %6.2fx %10.1f %6.2fx %10.1f %6.2fx\n",
                    qPrintable(QStringLiteral("%1 MB, line breaks").arg(size / kMiB)), file, mb(f.before),
                    mb(f.shown - f.before), mb(f.shown - f.before) / file, mb(f.peak - f.before),
                    mb(f.peak - f.before) / file, mb(f.peakReshape - f.before),
                    mb(f.peakReshape - f.before) / file);
    }
    const Figures one = measureInChild(30 * kMiB, true);
    const double file = mb(30 * kMiB);
    std::printf("%-22s %9.1f %11.1f %10.1f %6.2fx %10.1f %6.2fx %10.1f %6.2fx\n", "30 MB, one line", file,
                mb(one.before), mb(one.shown - one.before), mb(one.shown - one.before) / file,
                mb(one.peak - one.before), mb(one.peak - one.before) / file, mb(one.peakReshape - one.before),
                mb(one.peakReshape - one.before) / file);
    std::printf(
        "(shown: resident growth once shown; peak: highest resident growth while it was read and shown;\n"
        " reshape: highest growth during a keystroke in the prefix field with it shown; targets 3x and "
        "4x)\n\n");
    std::printf("%-44s %10s %12s\n", "30 MB template, select and paint", "one line", "line breaks");
    std::printf("%-44s %7lld ms %9lld ms\n", "selection in the list", qlonglong(one.selectMs),
                qlonglong(lines30.selectMs));
    std::printf("%-44s %7lld ms %9lld ms\n", "keystroke in the prefix field", qlonglong(one.keystrokeMs),
                qlonglong(lines30.keystrokeMs));
    std::printf("(target: at most 1000 ms on one line)\n");
    return 0;
}
