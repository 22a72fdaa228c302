// The library editor beside references measured in the same run, on the same generated data:
//   start   the editor started to its window complete (tree, text and copy preview drawn, a small COBOL
//           template open), beside a minimal window with a tree and a QScintilla editor showing the same
//           template; each a fresh process (this program started again), median of interleaved runs;
//   open    a 30 MB template opened to the window complete (text shown, the preview's lines in sight drawn
//           and its line count said), beside the main window's read of it (mLectureGabarit, display
//           drawn); then to the preview's every line shaped (the lines out of sight come in steps after);
//   memory  resident memory with the 30 MB template open, across saves of one edit each, and once a small
//           template was opened after it, beside the file's size and the main window showing it (a fresh
//           process each);
//   typing  keystrokes at 6.5 keys/s in the 30 MB template: how late each character is drawn, beside a
//           bare QScintilla editor holding the same text, and the preview brought up to date after them;
//   tree    the tree of 10,000 templates, beside the window's listing of the same languages.
// Targets: start <= 1.2x, open <= 1.2x, memory <= 3x the file and flat across saves, tree <= 1.5x.
// Data is generated in a temporary folder; nothing is committed. Any Qt platform (offscreen by default).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <Qsci/qsciscintillabase.h>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUndoStack>
#include <vector>

#include "app/WColler.h"
#include "editor/EditorWindow.h"
#include "editor/PreviewRow.h"
#include "editor/TemplateEditor.h"
#include "GeneratedTemplate.h"
#include "library/ShapedTemplate.h"
#include "output/CopyTransform.h"
#include "platform/AppFolder.h"
#include "store/Library.h"
#include "ui/Controls.h"
#include "ui/TextDisplay.h"

namespace {

constexpr qsizetype kBig = 30 * 1000 * 1000;
constexpr double kMB = 1000.0 * 1000.0;
QByteArray smallTemplate() {
    return QByteArrayLiteral("       IDENTIFICATION DIVISION.\r\n       PROGRAM-ID. PETIT.\r\n");
}

void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

double best(int runs, const std::function<void()>& run) {
    double fastest = 1e18;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        run();
        fastest = std::min(fastest, double(clock.nsecsElapsed()) / 1e6);
    }
    return fastest;
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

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

void resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void line(const char* what, double value, const char* unit, double reference, const char* referenceName,
          const char* target) {
    std::printf("%-46s %9.1f %-3s  %-22s %9.1f %-3s  ratio %5.2f  (target %s)\n", what, value, unit,
                referenceName, reference, unit, value / reference, target);
    std::fflush(stdout);
}

// The library every measure uses, under `root`: Cobol/Gros with the 30 MB template and a small one.
struct Library {
    QString root;
    QString appFolder() const { return root + QStringLiteral("/app"); }
    QString folder() const { return appFolder() + QStringLiteral("/Gabarit"); }
    QString config() const { return root + QStringLiteral("/config"); }

    void make() const {
        write(folder() + QStringLiteral("/Cobol/Gros/F010-Trente.txt"), generatedTemplate(kBig));
        write(folder() + QStringLiteral("/Cobol/Gros/F020-Petit.txt"), smallTemplate());
        write(config() + QStringLiteral("/Velmo Quipstack.pref"),
              "==(Categorie)==>Cobol<==\n==(SousCategorie)==>Gros<==\n");
    }
    void use() const {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config()));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root));
        platform::setApplicationFolderOverride(appFolder());
    }
};

editor::LibraryTree::Place bigPlace() {
    return {QStringLiteral("Cobol"), QStringLiteral("Gros"), QStringLiteral("F010-Trente.txt")};
}
editor::LibraryTree::Place smallPlace() {
    return {QStringLiteral("Cobol"), QStringLiteral("Gros"), QStringLiteral("F020-Petit.txt")};
}

// What the preview's line count says once it shows `bytes` at indentation 0.
QString previewCount(const QByteArray& bytes) {
    const library::ShapedTemplate shaped = library::shapeTemplate(bytes, QString());
    return editor::lineCountText(
        output::clipboardTextFor(shaped.toPaste, output::LineEnding::CRLF, false, QString()));
}

// Events run until the editor's preview says `count`, then the whole window is drawn.
void untilComplete(editor::EditorWindow& window, const QString& count) {
    QCoreApplication::processEvents();
    while (window.preview()->lineCount()->text() != count)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    window.repaint();
}

// Events run until the preview shows the whole text (a large template's lines out of sight are shaped in
// steps after the window is complete).
void untilWhole(editor::EditorWindow& window) {
    while (!window.preview()->isComplete())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// Events run for `ms` milliseconds: what timers set off is done.
void settle(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// ---- Children: one measure each, in a fresh process

// Start: the window built, shown and drawn complete, then the process ends at once.
int startChild(const QString& which, const Library& library) {
    library.use();
    QElapsedTimer clock;
    clock.start();
    const auto trace = [&](const char* step) {
        if (qEnvironmentVariableIsSet("EDITOR_BENCH_TRACE"))
            std::fprintf(stderr, "%-12s %6.1f ms\n", step, double(clock.nsecsElapsed()) / 1e6);
    };
    if (which == QLatin1String("editor")) {
        const QString count = previewCount(smallTemplate());
        auto* window = new editor::EditorWindow(library.folder());
        trace("built");
        window->show();
        trace("shown");
        window->openTemplate(smallPlace());
        trace("opened");
        untilComplete(*window, count);
        trace("complete");
    } else {
        auto* window = new QMainWindow;
        auto* splitter = new QSplitter(window);
        auto* tree = new QTreeWidget(splitter);
        tree->setHeaderHidden(true);
        QDirIterator entries(library.folder(), QDir::AllEntries | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
        while (entries.hasNext())
            new QTreeWidgetItem(tree, {QFileInfo(entries.next()).fileName()});
        auto* text = new QsciScintillaBase(splitter);
        QFile file(library.folder() + QStringLiteral("/Cobol/Gros/F020-Petit.txt"));
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        const QByteArray bytes = file.readAll();
        text->SendScintilla(QsciScintillaBase::SCI_SETTEXT, bytes.constData());
        window->setCentralWidget(splitter);
        window->resize(1000, 700);
        trace("built");
        window->show();
        trace("shown");
        QCoreApplication::processEvents();
        window->repaint();
        trace("complete");
    }
    QCoreApplication::processEvents();
    std::_Exit(0);
}

// Memory: prints "file shown saves... left peak" in MB above the process before the template was shown.
int memoryChild(const QString& which, const Library& library) {
    library.use();
    const QString bigCount = previewCount(generatedTemplate(kBig));
    const QString smallCount = previewCount(smallTemplate());
    QList<double> figures;
    const auto above = [](qint64 base) { return double(statusBytes("VmRSS") - base) / kMB; };
    if (which == QLatin1String("window")) {
        app::WColler window;
        window.show();
        window.mLectureGabarit(QStringLiteral("F020-Petit.txt"));
        QCoreApplication::processEvents();
        const qint64 base = statusBytes("VmRSS");
        resetPeak();
        window.mLectureGabarit(QStringLiteral("F010-Trente.txt"));
        QCoreApplication::processEvents();
        window.ChDisplay()->viewport()->repaint();
        figures << above(base) << double(statusBytes("VmHWM") - base) / kMB;
        window.mLectureGabarit(QStringLiteral("F020-Petit.txt"));
        QCoreApplication::processEvents();
        figures << above(base);
    } else {
        editor::EditorWindow window(library.folder());
        window.show();
        window.openTemplate(smallPlace());
        untilComplete(window, smallCount);
        const qint64 base = statusBytes("VmRSS");
        resetPeak();
        window.openTemplate(bigPlace());
        untilComplete(window, bigCount);
        untilWhole(window);
        figures << above(base) << double(statusBytes("VmHWM") - base) / kMB;
        for (int save = 0; save < 12; ++save) {
            window.editor()->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0UL);
            window.editor()->insertAtCursor(QStringLiteral("X"));
            window.save();
            settle(300);
            untilComplete(window, bigCount);
            untilWhole(window);
            figures << above(base);
        }
        figures << double(statusBytes("VmHWM") - base) / kMB;
        window.openTemplate(smallPlace());
        untilComplete(window, smallCount);
        figures << above(base);
    }
    for (const double figure : figures)
        std::printf("%.1f ", figure);
    std::printf("\n");
    return 0;
}

// Keystrokes at 6.5 keys/s; prints "median max settle" in ms: how late each key's character was drawn
// after the moment it was typed, and how long after the last key the preview showed it.
int typingChild(const QString& which, const Library& library) {
    library.use();
    QFile file(library.folder() + QStringLiteral("/Cobol/Gros/F010-Trente.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray bytes = file.readAll();
    std::unique_ptr<editor::EditorWindow> window;
    std::unique_ptr<QsciScintillaBase> bare;
    QsciScintillaBase* text = nullptr;
    if (which == QLatin1String("editor")) {
        window = std::make_unique<editor::EditorWindow>(library.folder());
        window->show();
        window->openTemplate(bigPlace());
        untilComplete(*window, previewCount(bytes));
        untilWhole(*window);
        text = window->editor();
    } else {
        bare = std::make_unique<QsciScintillaBase>();
        bare->resize(800, 500);
        const library::ShapedTemplate shaped = library::shapeTemplate(bytes, QString());
        const QByteArray utf8 = shaped.shaped.toUtf8();
        bare->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, uintptr_t(utf8.size()), utf8.constData());
        bare->show();
        QCoreApplication::processEvents();
        text = bare.get();
    }
    text->setFocus();
    text->activateWindow();
    // The keys go into one line near the start (Scintilla counts the characters before every insertion for
    // accessibility: deep into 30 MB, that alone takes longer than the interval, in both).
    text->SendScintilla(QsciScintillaBase::SCI_GOTOLINE, 2000UL);
    QCoreApplication::processEvents();
    constexpr int kKeys = 20;
    constexpr qint64 kIntervalNs = 1000000000 / 13 * 2; // 6.5 keys a second
    QList<double> late;
    QElapsedTimer clock;
    clock.start();
    for (int k = 0; k < kKeys; ++k) {
        const qint64 due = k * kIntervalNs;
        // What the former keys set off runs meanwhile, as it would in the event loop.
        while (clock.nsecsElapsed() < due)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(text, &press);
        QCoreApplication::sendEvent(text, &release);
        text->viewport()->repaint();
        late.append(double(clock.nsecsElapsed() - due) / 1e6);
        if (qEnvironmentVariableIsSet("EDITOR_BENCH_KEYS"))
            std::fprintf(stderr, "key %d late %.1f ms\n", k, late.back());
    }
    const qint64 lastKey = clock.nsecsElapsed();
    double settle = 0;
    if (window) {
        // The preview caught up with the keys: the line edited shows them.
        ui::TextDisplay* preview = window->preview()->display();
        const auto shows = [&] {
            QByteArray shown(int(preview->SendScintilla(QsciScintillaBase::SCI_LINELENGTH, 2000UL)) + 1,
                             '\0');
            preview->SendScintilla(QsciScintillaBase::SCI_GETLINE, 2000UL, static_cast<void*>(shown.data()));
            return shown.contains(QByteArray(kKeys, 'a'));
        };
        while (!shows())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        window->repaint();
        settle = double(clock.nsecsElapsed() - lastKey) / 1e6;
    }
    std::printf("%.2f %.2f %.1f\n", median(late), *std::max_element(late.cbegin(), late.cend()), settle);
    return 0;
}

QList<double> childFigures(const QStringList& arguments) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        qFatal("the measure %s failed", qPrintable(arguments.join(u' ')));
    QList<double> figures;
    for (const QByteArray& word : child.readAllStandardOutput().simplified().split(' '))
        figures.append(word.toDouble());
    return figures;
}

double startTime(const QString& which, const QString& root) {
    // A start child ends at once, without letting go of the small template's lock: the next one would
    // find a dead editor's lock and start read-only with the lock bar shown, which no real start does.
    QDir folder(Library{root}.folder() + QStringLiteral("/Cobol/Gros"));
    for (const QString& lock : folder.entryList({QStringLiteral(".~lock.*")}, QDir::Files | QDir::Hidden))
        folder.remove(lock);
    QElapsedTimer clock;
    clock.start();
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--start"), which, root});
    if (!child.waitForFinished(60000) || child.exitCode() != 0)
        qFatal("the start of %s failed", qPrintable(which));
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 4) {
        const Library library{arguments.at(3)};
        if (arguments.at(1) == QLatin1String("--start"))
            return startChild(arguments.at(2), library);
        if (arguments.at(1) == QLatin1String("--memory"))
            return memoryChild(arguments.at(2), library);
        if (arguments.at(1) == QLatin1String("--typing"))
            return typingChild(arguments.at(2), library);
        return 2;
    }
    // EDITOR_BENCH_ONLY="open tree" measures only those (start, open, memory, typing, tree).
    const QString chosen = qEnvironmentVariable("EDITOR_BENCH_ONLY");
    const auto measures = [&chosen](const char* measure) {
        return chosen.isEmpty() || chosen.split(u' ').contains(QLatin1String(measure));
    };
    QTemporaryDir root;
    const Library library{root.path()};
    library.make();
    library.use();

    // ---- Start, to the window complete
    if (measures("start")) {
        QList<double> editorStarts;
        QList<double> minimalStarts;
        startTime(QStringLiteral("editor"), root.path()); // files and libraries in the page cache
        for (int run = 0; run < 9; ++run) {
            minimalStarts.append(startTime(QStringLiteral("minimal"), root.path()));
            editorStarts.append(startTime(QStringLiteral("editor"), root.path()));
        }
        line("start to window complete (median of 9)", median(editorStarts), "ms", median(minimalStarts),
             "minimal tree+QSci", "<= 1.2");
    }

    // ---- 30 MB: open to the window complete, and one edit saved
    const QByteArray bigBytes = generatedTemplate(kBig);
    const QString bigCount = previewCount(bigBytes);
    const QString smallCount = previewCount(smallTemplate());
    if (measures("open")) {
        app::WColler window;
        window.show();
        const double windowRead = best(3, [&] {
            window.mLectureGabarit(QStringLiteral("F010-Trente.txt"));
            QCoreApplication::processEvents();
            window.ChDisplay()->viewport()->repaint();
        });
        editor::EditorWindow editor(library.folder());
        editor.show();
        double editorOpen = 1e18;
        double editorWhole = 1e18;
        for (int run = 0; run < 3; ++run) {
            editor.openTemplate(smallPlace());
            untilComplete(editor, smallCount);
            untilWhole(editor);
            QElapsedTimer clock;
            clock.start();
            editor.openTemplate(bigPlace());
            untilComplete(editor, bigCount);
            editorOpen = std::min(editorOpen, double(clock.nsecsElapsed()) / 1e6);
            // The preview's lines out of sight, shaped in steps after.
            untilWhole(editor);
            editorWhole = std::min(editorWhole, double(clock.nsecsElapsed()) / 1e6);
        }
        line("30 MB template: open to window complete", editorOpen, "ms", windowRead, "window's read",
             "<= 1.2");
        line("  then the preview's every line shaped", editorWhole, "ms", windowRead, "window's read",
             "none");
        const double editorSave = best(3, [&] {
            editor.editor()->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0UL);
            editor.editor()->insertAtCursor(QStringLiteral("X"));
            editor.save();
        });
        line("30 MB template: one edit, save", editorSave, "ms", windowRead, "window's read", "none");
        editor.undoStack()->clear();
    }

    // ---- Memory, each in a fresh process
    if (measures("memory")) {
        const QList<double> window =
            childFigures({QStringLiteral("--memory"), QStringLiteral("window"), root.path()});
        const QList<double> editor =
            childFigures({QStringLiteral("--memory"), QStringLiteral("editor"), root.path()});
        const double file = double(kBig) / kMB;
        std::printf("memory above a small template, file %.1f MB:\n", file);
        line("  30 MB open: resident", editor.at(0), "MB", window.at(0), "window shows it", "<= 3x file");
        std::printf("%-46s %9.2f x file (window %.2f x)\n", "  30 MB open: resident / file",
                    editor.at(0) / file, window.at(0) / file);
        line("  30 MB open: peak", editor.at(1), "MB", window.at(1), "window's peak", "none");
        std::printf("  after each of 12 saves of one edit (MB):");
        for (int save = 0; save < 12; ++save)
            std::printf(" %.0f", editor.at(2 + save));
        std::printf("\n");
        std::printf("%-46s %9.1f MB per save (target flat: ~0)\n", "  growth per save",
                    (editor.at(13) - editor.at(2)) / 11);
        line("  peak over the saves", editor.at(14), "MB", window.at(1), "window's peak", "none");
        line("  small template opened after", editor.at(15), "MB", window.at(2), "window after", "~ window");
    }

    // ---- Typing in the 30 MB template
    if (measures("typing")) {
        const QList<double> editor =
            childFigures({QStringLiteral("--typing"), QStringLiteral("editor"), root.path()});
        const QList<double> bare =
            childFigures({QStringLiteral("--typing"), QStringLiteral("bare"), root.path()});
        line("typing 30 MB, 6.5 keys/s: key drawn (median)", editor.at(0), "ms", bare.at(0),
             "bare QScintilla", "<= 2x");
        line("typing 30 MB, 6.5 keys/s: key drawn (worst)", editor.at(1), "ms", bare.at(1), "bare QScintilla",
             "<= 2x");
        std::printf("%-46s %9.1f ms after the last key\n", "  preview up to date", editor.at(2));
    }

    // ---- 10,000 templates: 20 categories x 10 languages x 50 objects
    if (!measures("tree"))
        return 0;
    QDir(library.folder()).removeRecursively();
    for (int c = 0; c < 20; ++c)
        for (int l = 0; l < 10; ++l)
            for (int o = 0; o < 50; ++o)
                write(QStringLiteral("%1/Categorie %2/Langage %3/F%4-Objet numero %5.txt")
                          .arg(library.folder())
                          .arg(c)
                          .arg(l)
                          .arg((o + 1) * 10, 3, 10, QChar(u'0'))
                          .arg(o),
                      "x\r\n");
    const store::Library store(library.folder());
    const auto listing = [&] {
        int rows = 0;
        for (const QString& category : store.categories().names)
            for (const QString& language : store.languages(category).names)
                rows += int(store.objects(category, language).rows.size());
        if (rows != 10000)
            qFatal("listed %d rows", rows);
    };
    // Each filling into a model of its own: the tree as the editor builds it at start, no former rows to
    // free.
    std::vector<std::unique_ptr<editor::LibraryTree>> trees;
    trees.reserve(9);
    for (int run = 0; run < 9; ++run)
        trees.push_back(std::make_unique<editor::LibraryTree>());
    // Interleaved, so that the machine's load falls on both alike.
    double windowList = 1e18;
    double treeFill = 1e18;
    for (const std::unique_ptr<editor::LibraryTree>& tree : trees) {
        windowList = std::min(windowList, best(1, listing));
        treeFill = std::min(treeFill, best(1, [&] {
                                tree->fill(store);
                                if (tree->templateCount() != 10000)
                                    qFatal("the tree holds %d templates", tree->templateCount());
                            }));
    }
    const double editorWindow = best(9, [&] {
        editor::EditorWindow editor(library.folder());
        if (editor.model()->templateCount() != 10000)
            qFatal("the tree holds %d templates", editor.model()->templateCount());
    });
    line("10,000 templates: the tree", treeFill, "ms", windowList, "window's listing", "<= 1.5");
    line("10,000 templates: the editor's window built", editorWindow, "ms", windowList, "window's listing",
         "none");
    return 0;
}
