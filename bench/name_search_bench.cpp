// The closest-name search of `quipstack print` with a misspelt object, beside `quipstack list` of the same
// folder (the reference: one walk of the folder and its rows), in language folders of 10,000, 30,000 and
// 100,000 templates. Both are timed as a user meets them: the whole program, started and ended.
// Usage: name_search_bench [PATH/TO/quipstack [SIZE...]]
#include <algorithm>
#include <cstdio>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <vector>

namespace {

// Milliseconds of one run of the program; the status it ended with goes to `status`.
double runOnce(const QString& program, const QStringList& words, int& status) {
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, words);
    process.waitForFinished(-1);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    status = process.exitCode();
    return ms;
}

double median(const QString& program, const QStringList& words, int runs, int& status) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(runOnce(program, words, status));
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString program = arguments.size() > 1 ? arguments.at(1) : QStringLiteral(QUIPSTACK_EXECUTABLE);
    QList<int> sizes;
    for (qsizetype i = 2; i < arguments.size(); ++i)
        sizes.append(arguments.at(i).toInt());
    if (sizes.isEmpty())
        sizes = {10000, 30000, 100000};

    std::printf("%9s  %12s  %22s  %6s\n", "templates", "list (ms)", "print, misspelt (ms)", "ratio");
    for (const int size : std::as_const(sizes)) {
        QTemporaryDir library;
        const QString folder = library.path() + QStringLiteral("/Cobol/Batch");
        QDir().mkpath(folder);
        for (int i = 0; i < size; ++i) {
            QFile file(folder +
                       QStringLiteral("/F%1-Objet numero %2.txt").arg(i % 1000, 3, 10, QChar(u'0')).arg(i));
            if (!file.open(QIODevice::WriteOnly))
                return 1;
        }
        const QStringList lib{QStringLiteral("--library"), library.path()};
        // Every template is listed: the search below really runs over all of them.
        QProcess check;
        check.start(program, QStringList{QStringLiteral("list"), QStringLiteral("Cobol/Batch")} + lib);
        check.waitForFinished(-1);
        if (check.readAllStandardOutput().count('\n') != size) {
            std::fprintf(stderr, "the folder of %d templates is not listed whole\n", size);
            return 1;
        }
        int listStatus = 0;
        int printStatus = 0;
        const double list = median(
            program, QStringList{QStringLiteral("list"), QStringLiteral("Cobol/Batch")} + lib, 3, listStatus);
        // Matches no title, begins none and is held by none: every name is scored by its edits.
        const double print = median(
            program,
            QStringList{QStringLiteral("print"), QStringLiteral("Cobol/Batch/Objet numreo 5000")} + lib, 3,
            printStatus);
        if (listStatus != 0 || printStatus != 3) {
            std::fprintf(stderr, "unexpected statuses: list %d, print %d\n", listStatus, printStatus);
            return 1;
        }
        std::printf("%9d  %12.1f  %22.1f  %6.2f\n", size, list, print, print / list);
    }
    return 0;
}
