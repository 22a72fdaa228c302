// Costs of the per-keystroke pipeline, the display, the copy and a very large template, each beside the
// reference it is judged against. Data is generated here; nothing is committed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include "app/WColler.h"
#include "GeneratedTemplate.h"
#include "library/TemplateText.h"
#include "library/Windows1252.h"
#include "output/CopyTransform.h"
#include "output/Shaping.h"
#include "platform/AppFolder.h"
#include "platform/TextFiles.h"
#include "ui/Controls.h"
#include "ui/TextDisplay.h"
#include "ui/WPPapier.h"

namespace {

// Builds a test library in a temporary folder, with generated templates of 4 KB, 1 MB and 30 MB in
// Gabarit/Cobol/Batch, then opens the main window on it. The benchmarks reach these files as list
// rows 0, 1 and 2, in the order their names sort.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<app::WColler> window;
    QString folder() const { return dir.path() + "/Gabarit/Cobol/Batch/"; }

    Fixture() {
        QDir().mkpath(folder());
        for (const auto& [name, size] :
             {std::pair{"F010-4K.txt", 4 * 1024}, std::pair{"F020-1M.txt", 1024 * 1024},
              std::pair{"F030-30M.txt", 30 * 1024 * 1024}}) {
            QFile file(folder() + name);
            if (!file.open(QIODevice::WriteOnly))
                qFatal("cannot write benchmark data");
            file.write(generatedTemplate(size));
        }
        // Both overrides come before the window is made, because its constructor already reads the
        // preferences and window state and lists the library. This way it finds them in the
        // temporary folder.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + "/config"));
        platform::setApplicationFolderOverride(dir.path());
        window = std::make_unique<app::WColler>();
        window->show();
        // Indentation level 2 with the prefix on, as in the lineHead(2, true, ...) the pipeline
        // benchmarks use. setChecked reaches the window's state through the toggled signals, so no
        // click is needed.
        window->BtTAB(2)->setChecked(true);
        window->BtPrefCar()->setChecked(true);
    }
    // processEvents runs the work the choice queued, such as repaints, before the caller goes on,
    // so a timed loop counts it.
    void select(int row) {
        window->LbObjet()->setListIndex(row);
        QApplication::processEvents();
    }
};

// Benchmark functions get only their State, so they reach the fixture made in main through this
// pointer. It is null outside that run.
Fixture* fixture = nullptr;

const QString kFile1M = QStringLiteral("F020-1M.txt");

// The reference for Pipeline_1MB: reading the same file from disk and decoding it, on every
// iteration.
void Ref_ReadAndDecode_1MB(benchmark::State& state) {
    const QString path = fixture->folder() + kFile1M;
    for (auto _ : state)
        benchmark::DoNotOptimize(library::decodeWindows1252(*platform::readWholeFile(path)));
}
BENCHMARK(Ref_ReadAndDecode_1MB)->Unit(benchmark::kMicrosecond);

void Pipeline_1MB(benchmark::State& state) {
    // The file is read once, outside the loop, so only the three library calls are timed.
    const QByteArray bytes = *platform::readWholeFile(fixture->folder() + kFile1M);
    const QString head = output::lineHead(2, true, QStringLiteral(")"));
    for (auto _ : state) {
        const QString shaped = library::shapedTemplateText(bytes, head);
        benchmark::DoNotOptimize(library::fillUserAfterShaping(shaped, head));
        benchmark::DoNotOptimize(library::withRecupShown(shaped));
    }
}
BENCHMARK(Pipeline_1MB)->Unit(benchmark::kMicrosecond);

// The same template saved in UTF-8 (about 3 % more bytes): the encoding is decided by a validation pass,
// then the non-ASCII runs go through Qt's UTF-8 decoder.
void Pipeline_1MB_Utf8(benchmark::State& state) {
    // Made by decoding the Windows-1252 file and encoding it again as UTF-8, so both pipeline
    // benchmarks shape the same text.
    const QByteArray bytes =
        library::decodeWindows1252(*platform::readWholeFile(fixture->folder() + kFile1M)).toUtf8();
    const QString head = output::lineHead(2, true, QStringLiteral(")"));
    for (auto _ : state) {
        const QString shaped = library::shapedTemplateText(bytes, head);
        benchmark::DoNotOptimize(library::fillUserAfterShaping(shaped, head));
        benchmark::DoNotOptimize(library::withRecupShown(shaped));
    }
}
BENCHMARK(Pipeline_1MB_Utf8)->Unit(benchmark::kMicrosecond);

// The pipeline's steps one by one, to see where its time goes.
void Step_TemplateText_1MB(benchmark::State& state) {
    const QByteArray bytes = *platform::readWholeFile(fixture->folder() + kFile1M);
    for (auto _ : state)
        benchmark::DoNotOptimize(library::templateText(bytes));
}
void Step_ShapedTemplateText_1MB(benchmark::State& state) {
    const QByteArray bytes = *platform::readWholeFile(fixture->folder() + kFile1M);
    const QString head = output::lineHead(2, true, QStringLiteral(")"));
    for (auto _ : state)
        benchmark::DoNotOptimize(library::shapedTemplateText(bytes, head));
}
void Step_FillAndShow_1MB(benchmark::State& state) {
    const QString head = output::lineHead(2, true, QStringLiteral(")"));
    const QString shaped =
        library::shapedTemplateText(*platform::readWholeFile(fixture->folder() + kFile1M), head);
    for (auto _ : state) {
        benchmark::DoNotOptimize(library::fillUserAfterShaping(shaped, head));
        benchmark::DoNotOptimize(library::withRecupShown(shaped));
    }
}
BENCHMARK(Step_TemplateText_1MB)->Unit(benchmark::kMicrosecond);
BENCHMARK(Step_ShapedTemplateText_1MB)->Unit(benchmark::kMicrosecond);
BENCHMARK(Step_FillAndShow_1MB)->Unit(benchmark::kMicrosecond);

// The text a keystroke shows for the 1 MB file. Both display references build it once, before
// their loops.
QString shownText1MB() {
    return library::withRecupShown(
        library::shapedTemplateText(*platform::readWholeFile(fixture->folder() + kFile1M),
                                    output::lineHead(2, true, QStringLiteral(")"))));
}

// The program's display widget alone, showing the text a keystroke shows.
void Ref_DisplayAlone_1MB(benchmark::State& state) {
    const QString text = shownText1MB();
    ui::TextDisplay display;
    // The size of the text area in the bare reference window, so that each widget lays out the
    // same view.
    display.resize(457, 392);
    display.show();
    for (auto _ : state)
        display.showText(text);
}
BENCHMARK(Ref_DisplayAlone_1MB)->Unit(benchmark::kMicrosecond);

// Qt's read-only plain text area showing the same text: the usual widget for the job.
void Ref_QPlainTextEdit_1MB(benchmark::State& state) {
    const QString text = shownText1MB();
    QPlainTextEdit display;
    display.setReadOnly(true);
    display.setLineWrapMode(QPlainTextEdit::NoWrap);
    display.resize(457, 392);
    display.show();
    for (auto _ : state)
        display.setPlainText(text);
}
BENCHMARK(Ref_QPlainTextEdit_1MB)->Unit(benchmark::kMicrosecond);

// Each iteration sets a text other than the one before: i = 1 gives ")*" and i = 2 gives ")". Each
// change goes through textChanged to reshape, which reads, shapes and shows the chosen template
// again.
void keystroke(benchmark::State& state, int row) {
    fixture->select(row);
    QLineEdit* field = fixture->window->ChPrefCar();
    int i = 0;
    for (auto _ : state)
        field->setText((++i & 1) ? QStringLiteral(")*") : QStringLiteral(")"));
}
void Keystroke_4KB(benchmark::State& state) {
    keystroke(state, 0);
}
void Keystroke_1MB(benchmark::State& state) {
    keystroke(state, 1);
}
BENCHMARK(Keystroke_4KB)->Unit(benchmark::kMicrosecond);
BENCHMARK(Keystroke_1MB)->Unit(benchmark::kMicrosecond);

void Ref_OnePass_1MB(benchmark::State& state) {
    fixture->select(1);
    // After select(1), pTEXTEACOLLER holds the 1 MB template's text to paste, in UTF-8.
    const QString text = QString::fromUtf8(fixture->window->pTEXTEACOLLER);
    for (auto _ : state) {
        // The copy shares the text until replace writes to it, so each iteration pays for a full
        // copy as well as the pass.
        QString copy = text;
        benchmark::DoNotOptimize(copy.replace(u'\r', u'\n'));
    }
}
BENCHMARK(Ref_OnePass_1MB)->Unit(benchmark::kMicrosecond);

void Copy_1MB(benchmark::State& state) {
    fixture->select(1);
    // CR+LF is the line ending each timed copy is made with.
    fixture->window->BtCRLF()->setChecked(true);
    for (auto _ : state)
        fixture->window->mCopier();
}
BENCHMARK(Copy_1MB)->Unit(benchmark::kMicrosecond);

// The clipboard viewer refreshing itself on activation with 30 MB of text on the clipboard: how long the
// window stays frozen.
void ViewerActivate_30MB(benchmark::State& state) {
    const QString text = library::withRecupShown(
        library::shapedTemplateText(*platform::readWholeFile(fixture->folder() + "F030-30M.txt"), QString()));
    QGuiApplication::clipboard()->setText(text);
    // The text is on the clipboard before the viewer opens. The processEvents call that follows
    // lets the opening finish outside the timed loop.
    ui::WPPapier* viewer = ui::WPPapier::showViewer();
    QApplication::processEvents();
    for (auto _ : state) {
        viewer->MaffichPP();
        QApplication::processEvents(); // the first paint, wrapping the lines in sight
    }
    // The viewer is closed and its events handled before the next benchmark starts.
    viewer->close();
    QApplication::processEvents();
}
BENCHMARK(ViewerActivate_30MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void SelectAndCopy_30MB(benchmark::State& state) {
    for (auto _ : state) {
        // Selecting nothing first makes row 2 a change on every iteration and clears the display,
        // so each iteration reads the 30 MB template anew before copying it.
        fixture->select(-1);
        fixture->select(2);
        fixture->window->mCopier();
    }
}
BENCHMARK(SelectAndCopy_30MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// Prints the ratios the targets are set in, after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keeps one real time per run name, in the unit the benchmark is registered in, for Finalize.
    // An iteration run counts only when it is the first seen for its name.
    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions the median stands for the benchmark; a single run stands for itself.
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !perIteration_.count(run.run_name.str()))
                perIteration_[run.run_name.str()] = run.GetAdjustedRealTime();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                perIteration_[run.run_name.str()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-52s %8s %8s\n", "figure", "ratio", "target");
        // Both sides of each quotient are in microseconds, so the ratio has no unit. A name never
        // reported reads as 0 through std::map::operator[], which gives an infinite or NaN ratio.
        ratio("Keystroke_1MB / Ref_DisplayAlone_1MB", "Keystroke_1MB", "Ref_DisplayAlone_1MB", 1.25);
        ratio("Keystroke_1MB / Ref_QPlainTextEdit_1MB", "Keystroke_1MB", "Ref_QPlainTextEdit_1MB", 0.5);
        ratio("Pipeline_1MB / Ref_ReadAndDecode_1MB", "Pipeline_1MB", "Ref_ReadAndDecode_1MB", 3.0);
        ratio("Copy_1MB / Ref_OnePass_1MB", "Copy_1MB", "Ref_OnePass_1MB", 3.0);
        // Keystroke_4KB is registered in microseconds, so dividing by 1000 gives milliseconds:
        // 2400 µs prints as 2.40.
        std::printf("%-52s %8.2f %8s\n", "Keystroke_4KB (ms)", perIteration_["Keystroke_4KB"] / 1000.0,
                    "< 5");
        // The 30 MB benchmarks are timed in milliseconds. Their Iterations(3) adds "/iterations:3"
        // to their run names, so the lookup keys must carry it.
        std::printf("%-52s %8.0f %8s\n", "SelectAndCopy_30MB (ms)",
                    perIteration_["SelectAndCopy_30MB/iterations:3"], "< 1000");
        std::printf("%-52s %8.0f %8s\n", "ViewerActivate_30MB (ms)",
                    perIteration_["ViewerActivate_30MB/iterations:3"], "< 1000");
    }

private:
    void ratio(const char* label, const std::string& a, const std::string& b, double target) {
        std::printf("%-52s %8.2f %8.2f\n", label, perIteration_[a] / perIteration_[b], target);
    }
    std::map<std::string, double> perIteration_;
};

} // namespace

int main(int argc, char** argv) {
    // Set before QApplication is made, so Qt picks the offscreen platform and windows are laid out
    // and painted without a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // This machine is noisy: by default every figure is the median of five repetitions.
    std::vector<char*> args(argv, argv + argc);
    // The inserted arguments must be writable char arrays that outlive parsing, hence static. They
    // go right after the program name, ahead of any flags the user gives.
    static char repetitions[] = "--benchmark_repetitions=5";
    static char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
    args.insert(args.begin() + 1, {repetitions, aggregatesOnly});
    argc = int(args.size());
    argv = args.data();
    // args and argc stay alive until main returns, as QApplication needs of the argc and argv it
    // is given. It removes its own flags first, then Initialize reads the benchmark flags from
    // what is left.
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Made after QApplication because it creates widgets. It is destroyed before the application,
    // at the end of main.
    Fixture data;
    fixture = &data;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    fixture = nullptr;
    return 0;
}
