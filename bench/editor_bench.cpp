// The library editor against the window's own reading of the same thing, in the same run:
//   - a 30 MB template: opened in the editor (read, decode, shown editable) and saved after one edit (encode,
//     checked atomic write), beside the window reading and showing it (mLectureGabarit);
//   - a library of 10,000 templates: the editor's whole tree, beside the window's listing of the same
//     languages through the store.
// Target: at most 1.5x the window's time. Data is generated here; nothing is committed.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUndoStack>

#include "app/WColler.h"
#include "editor/EditorWindow.h"
#include "editor/TemplateEditor.h"
#include "GeneratedTemplate.h"
#include "platform/AppFolder.h"
#include "store/Library.h"
#include "ui/Controls.h"

namespace {

void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The best of `runs` timings, in milliseconds.
double best(int runs, const std::function<void()>& run) {
    double fastest = 1e18;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        run();
        fastest = std::min(fastest, clock.nsecsElapsed() / 1e6);
    }
    return fastest;
}

void report(const char* what, double editor, double window) {
    std::printf("%-44s editor %9.1f ms   window %9.1f ms   ratio %.2f (target <= 1.5)\n", what, editor,
                window, editor / window);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir root;
    const QString appFolder = root.filePath(QStringLiteral("app"));
    const QString library = appFolder + QStringLiteral("/Gabarit");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("config"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root.path()));
    platform::setApplicationFolderOverride(appFolder);

    // ---- 30 MB template
    write(library + QStringLiteral("/Cobol/Gros/F010-Trente.txt"), generatedTemplate(30 * 1000 * 1000));
    write(library + QStringLiteral("/Cobol/Gros/F020-Petit.txt"), "x\r\n");
    write(root.filePath(QStringLiteral("config/Velmo Quipstack.pref")),
          "==(Categorie)==>Cobol<==\n==(SousCategorie)==>Gros<==\n");
    {
        app::WColler window;
        window.show();
        const double windowRead = best(3, [&] {
            window.mLectureGabarit(QStringLiteral("F010-Trente.txt"));
            QCoreApplication::processEvents();
        });
        editor::EditorWindow editor(library);
        editor.show();
        const editor::LibraryTree::Place big{QStringLiteral("Cobol"), QStringLiteral("Gros"),
                                             QStringLiteral("F010-Trente.txt")};
        const editor::LibraryTree::Place small{QStringLiteral("Cobol"), QStringLiteral("Gros"),
                                               QStringLiteral("F020-Petit.txt")};
        const double editorOpen = best(3, [&] {
            editor.openTemplate(small);
            editor.openTemplate(big);
            QCoreApplication::processEvents();
        });
        const double editorSave = best(3, [&] {
            editor.editor()->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0UL);
            editor.editor()->insertAtCursor(QStringLiteral("X"));
            editor.save();
        });
        report("30 MB template: open", editorOpen, windowRead);
        report("30 MB template: one edit, save", editorSave, windowRead);
        editor.undoStack()->clear();
    }

    // ---- 10,000 templates: 20 categories x 10 languages x 50 objects
    QDir(library).removeRecursively();
    for (int c = 0; c < 20; ++c)
        for (int l = 0; l < 10; ++l)
            for (int o = 0; o < 50; ++o)
                write(QStringLiteral("%1/Categorie %2/Langage %3/F%4-Objet numero %5.txt")
                          .arg(library)
                          .arg(c)
                          .arg(l)
                          .arg((o + 1) * 10, 3, 10, QChar(u'0'))
                          .arg(o),
                      "x\r\n");
    const store::Library store(library);
    const double windowList = best(3, [&] {
        int rows = 0;
        for (const QString& category : store.categories().names)
            for (const QString& language : store.languages(category).names)
                rows += int(store.objects(category, language).rows.size());
        if (rows != 10000)
            qFatal("listed %d rows", rows);
    });
    const double editorTree = best(3, [&] {
        editor::EditorWindow editor(library);
        if (editor.model()->templateCount() != 10000)
            qFatal("the tree holds %d templates", editor.model()->templateCount());
    });
    report("10,000 templates: whole tree", editorTree, windowList);
    return 0;
}
