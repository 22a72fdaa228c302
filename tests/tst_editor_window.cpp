// The library editor's window, offscreen: the tree in the window's order, byte-exact saves, tree operations
// with undo and redo, outside changes and save conflicts, the COBOL preview.
#include <QtTest>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QUndoStack>

#include <sys/stat.h>

#include "editor/ConflictBar.h"
#include "editor/EditorWindow.h"
#include "editor/FindDialog.h"
#include "editor/LibraryCommands.h"
#include "editor/LockBar.h"
#include "editor/PreviewRow.h"
#include "editor/TeamDialogs.h"
#include "editor/TemplateEditor.h"
#include "library/ObjectNames.h"
#include "library/ShapedTemplate.h"
#include "library/TemplateText.h"
#include "output/CobolColumns.h"
#include "output/CopyTransform.h"
#include "platform/Clipboard.h"
#include "platform/PathWatcher.h"
#include "platform/Question.h"
#include "platform/TemplateLocks.h"
#include "platform/Translations.h"
#include "settings/WindowState.h"
#include "store/FileSteps.h"
#include "store/TemplateSource.h"
#include "support/Sandbox.h"
#include "ui/ColumnRuler.h"

using Place = editor::LibraryTree::Place;
using Kind = editor::LibraryTree::Kind;

namespace {
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every entry under the library, with its bytes: what a user would see in a file manager.
QStringList snapshot(const QString& root) {
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(root).relativeFilePath(path);
        // The lock of a template being edited is the editor's, not the library's; one left beside no
        // template is a fault and shows.
        const QString name = QFileInfo(path).fileName();
        if (platform::TemplateLocks::isLockFileName(name) &&
            QFileInfo::exists(QFileInfo(path).path() + u'/' + name.mid(7).chopped(1)))
            continue;
        entries.append(QFileInfo(path).isDir() ? rel + u'/'
                                               : rel + u'=' + QString::fromLatin1(fileBytes(path).toHex()));
    }
    entries.sort();
    return entries;
}

// Answers the next questions in order; records them.
struct Answers {
    explicit Answers(QList<int> answers)
        : next(std::move(answers)) {
        platform::setQuestionHook([this](const QString& text, const QStringList&) {
            asked.append(text);
            return next.isEmpty() ? -1 : next.takeFirst();
        });
    }
    ~Answers() { platform::setQuestionHook({}); }
    QList<int> next;
    QStringList asked;
};

// Empty when the tree's current row, the window's title and the open template are one; else what differs.
QString outOfStep(const editor::EditorWindow& window) {
    const QModelIndex current = window.tree()->currentIndex();
    const bool onTemplate = current.isValid() && editor::LibraryTree::kindOf(current) == Kind::Template;
    const Place row = editor::LibraryTree::placeOf(current);
    const QString seen = row.category + u'/' + row.language + u'/' + row.fileName + QStringLiteral(" | ") +
                         window.windowTitle() + QStringLiteral(" | open: ") + window.openPlace().fileName;
    if (onTemplate != window.hasTemplate())
        return QStringLiteral("row and open template differ: ") + seen;
    for (QModelIndex above = current.parent(); above.isValid(); above = above.parent())
        if (!window.tree()->isExpanded(above))
            return QStringLiteral("the current row is folded away: ") + seen;
    if (!onTemplate)
        return window.windowTitle() == QStringLiteral("Quipstack Param") ? QString() : seen;
    if (!(row == window.openPlace()))
        return QStringLiteral("row and open template differ: ") + seen;
    if (!window.windowTitle().contains(QStringLiteral(" › ") + current.data().toString()))
        return QStringLiteral("the title names another template: ") + seen;
    return {};
}

void typeAtStart(editor::TemplateEditor* editor, const QString& text) {
    editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0UL);
    editor->insertAtCursor(text);
}
} // namespace

class EditorWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void treeFollowsTheWindowsOrder();
    void savesByteForByte_data();
    void savesByteForByte();
    void unchangedTemplateIsNeverWritten();
    void unencodableCharacterAsksFirst();
    void misreadWindows1252AsksFirst();
    void treeOperationsUndoAndRedo_data();
    void treeOperationsUndoAndRedo();
    void refusedTitles();
    void outsideChangeOfAnUneditedTemplate();
    void outsideChangeOfAnEditedTemplate();
    void saveFindsTheFileChanged();
    void conflictViewMarksTheDifferingLines();
    void refusedBeforeAsking_data();
    void refusedBeforeAsking();
    void cobolPreviewAndMarks();
    void findInLibrary();
    void dropOnACategory();
    void twoEditorsOnOneFolder();
    void staleLockIsTakenOver();
    void libraryUndoStaysOutOfTheText();
    void undoShowsWhatItChanges();
    void plansSeeTheFolderNow();
    void heldTemplateIsLeftAlone();
    void trashingAFolderAsksFirst();
    void failedStepLeavesTheFolder();
    void namesAWindowsShareRefuses_data();
    void namesAWindowsShareRefuses();
    void chosenRowIsTheOpenTemplate_data();
    void chosenRowIsTheOpenTemplate();
    void duplicateThenTypeChangesTheCopy();
    void treeFollowsTheWholeLibrary();
    void keysInTheText();
    void keysMoveBetweenParts();
    void lockTakenFromALiveLookingEditor();
    void lockGoingStaleIsNoticedWhileShown();
    void othersTextIsShownAsWritten_data();
    void othersTextIsShownAsWritten();
    void previewRowFollowsTheWindow_data();
    void previewRowFollowsTheWindow();
    void previewLineCount();
    void previewFollowsEditsEverywhere();
    void largePreviewShowsWhatIsInSightFirst();
    void saveUndoKeepsOnlyTheChange();
    void marksFollowTheCopysColumnRule();
    void toolkitSpeaksFrench();
    void windowIconIsDrawnAtEverySize();
    void windowRefusesBeforeAsking();
    void unreadableTemplateSaysWhy_data();
    void unreadableTemplateSaysWhy();

private:
    std::unique_ptr<Sandbox> box_;
    QString lang_;
    QString lib() const { return box_->library(); }
    // An editor as another user of the shared folder would run it.
    std::unique_ptr<editor::EditorWindow> openAs(const QString& user, qint64 pid, bool alive = true) const {
        auto window = open();
        window->useLocks(new platform::TemplateLocks({user, QStringLiteral("poste"), pid},
                                                     [alive](qint64) { return alive; }));
        return window;
    }
    std::unique_ptr<editor::EditorWindow> open() const {
        auto window = std::make_unique<editor::EditorWindow>(lib());
        window->watcher()->setPollInterval(100);
        return window;
    }
};

void EditorWindowTest::init() {
    box_.reset(); // the old one's hooks go before the new one sets its own
    box_ = std::make_unique<Sandbox>();
    lang_ = QStringLiteral("Gabarit/Cobol/Batch/");
    box_->writeFile(lang_ + "F010-Lecture.txt", cp1252Template("       READ F.\n"));
    box_->writeFile(lang_ + "F020-Écriture.txt", cp1252Template("       WRITE R.\n"));
    box_->writeFile(lang_ + "F030--------.txt", "");
    box_->writeFile(lang_ + "F040-Fin.txt", cp1252Template("       STOP RUN.\n"));
    box_->writeFile(lang_ + "G050-Pas F.txt", "x");
    box_->writeFile(lang_ + "Notes.txt", "x");
    box_->writeFile(QStringLiteral("Gabarit/Cobol/Online/F010-Ecran.txt"), cp1252Template("SEND MAP\n"));
    box_->writeFile(QStringLiteral("Gabarit/Scripts/Shell/F010-Boucle.txt"),
                    "for f in *; do\n  echo $f\ndone\n");
    // Keys without room between them.
    box_->writeFile(QStringLiteral("Gabarit/Scripts/Serre/F010-A.txt"), "a");
    box_->writeFile(QStringLiteral("Gabarit/Scripts/Serre/F011-B.txt"), "b");
    box_->writeFile(QStringLiteral("Gabarit/Scripts/Serre/F012-C.txt"), "c");
}

void EditorWindowTest::treeFollowsTheWindowsOrder() {
    const auto window = open();
    editor::LibraryTree* model = window->model();
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->rowCount(model->index(1, 0)), 2); // Scripts: Serre, Shell
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("Cobol"));
    const QModelIndex batch = model->indexOf({QStringLiteral("Cobol"), QStringLiteral("Batch"), {}});
    QStringList rows;
    for (int row = 0; row < model->rowCount(batch); ++row) {
        const QModelIndex at = model->index(row, 0, batch);
        rows.append(at.data().toString() + u':' + QString::number(int(editor::LibraryTree::kindOf(at))));
    }
    const auto k = [](Kind kind) { return u':' + QString::number(int(kind)); };
    QCOMPARE(rows, QStringList({"Lecture" + k(Kind::Template), "Écriture" + k(Kind::Template),
                                model->index(2, 0, batch).data().toString() + k(Kind::Separator),
                                "Fin" + k(Kind::Template),
                                model->index(4, 0, batch).data().toString() + k(Kind::Refused),
                                "Notes.txt" + k(Kind::Hidden)}));
    // Dimmed entries say why.
    QVERIFY(!model->index(4, 0, batch).data(editor::LibraryTree::ReasonRole).toString().isEmpty());
    QVERIFY(!model->index(5, 0, batch).data(editor::LibraryTree::ReasonRole).toString().isEmpty());
    QCOMPARE(model->templateCount(), 8);
}

void EditorWindowTest::savesByteForByte_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    const QByteArray mark("\xEF\xBB\xBF");
    // "X" typed at the start, and a new line typed after it: the new line takes the file's ending.
    const struct {
        const char* name;
        QByteArray text; // "é" in the file's encoding
        QByteArray mark;
    } encodings[] = {{"1252", "\xe9", {}}, {"UTF-8", "\xc3\xa9", {}}, {"UTF-8 BOM", "\xc3\xa9", mark}};
    const struct {
        const char* name;
        QByteArray bytes;
    } breaks[] = {{"CRLF", "\r\n"}, {"CR", "\r"}, {"LF", "\n"}};
    for (const auto& e : encodings)
        for (const auto& b : breaks)
            QTest::addRow("%s %s", e.name, b.name)
                << e.mark + "a" + e.text + b.bytes + "b" + b.bytes
                << e.mark + "X" + b.bytes + "a" + e.text + b.bytes + "b" + b.bytes;
    QTest::newRow("mixed endings kept, CR LF most")
        << QByteArray("a\r\nb\r\nc\rd\ne") << QByteArray("X\r\na\r\nb\r\nc\rd\ne");
}

void EditorWindowTest::savesByteForByte() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    box_->writeFile(lang_ + "F060-Essai.txt", before);
    const auto window = open();
    QVERIFY(window->openTemplate(
        {QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F060-Essai.txt")}));
    typeAtStart(window->editor(), QStringLiteral("X"));
    window->editor()->SendScintilla(QsciScintillaBase::SCI_NEWLINE);
    QVERIFY(window->editor()->isModified());
    QVERIFY(window->save());
    QCOMPARE(fileBytes(box_->appFolder() + u'/' + lang_ + "F060-Essai.txt"), after);
    QVERIFY(!window->editor()->isModified());
    // The save is undone by the window's stack: the file holds its bytes again.
    window->tree()->setFocus();
    window->undo();
    QCOMPARE(fileBytes(box_->appFolder() + u'/' + lang_ + "F060-Essai.txt"), before);
    window->redo();
    QCOMPARE(fileBytes(box_->appFolder() + u'/' + lang_ + "F060-Essai.txt"), after);
}

void EditorWindowTest::unchangedTemplateIsNeverWritten() {
    const QString path = box_->appFolder() + u'/' + lang_ + "F010-Lecture.txt";
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
    file.close();
    const auto window = open();
    const Place place{QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F010-Lecture.txt")};
    QVERIFY(window->openTemplate(place));
    // Opened and saved without an edit, then an edit undone: nothing written either time.
    QVERIFY(window->save());
    typeAtStart(window->editor(), QStringLiteral("Z"));
    window->editor()->setFocus();
    window->editor()->undoText();
    QVERIFY(window->save());
    // An edit and its reverse typed by hand: same bytes, nothing written.
    typeAtStart(window->editor(), QStringLiteral("Z"));
    window->editor()->SendScintilla(QsciScintillaBase::SCI_DELETEBACK);
    QVERIFY(window->editor()->isModified());
    QVERIFY(window->save());
    QVERIFY(window->openTemplate(
        {QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F040-Fin.txt")}));
    QCOMPARE(QFileInfo(path).lastModified(), old);
    QCOMPARE(window->undoStack()->count(), 0);
}

void EditorWindowTest::unencodableCharacterAsksFirst() {
    const QString path = box_->appFolder() + u'/' + lang_ + "F010-Lecture.txt";
    const QByteArray before = fileBytes(path);
    const auto window = open();
    QVERIFY(window->openTemplate(
        {QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F010-Lecture.txt")}));
    typeAtStart(window->editor(), QStringLiteral("☃é"));
    {
        Answers answers({1}); // go back
        QVERIFY(!window->save());
        QCOMPARE(answers.asked.size(), 1);
        QVERIFY(answers.asked.first().contains(QStringLiteral("« ☃ » (U+2603)")));
        QCOMPARE(fileBytes(path), before);
        QVERIFY(window->editor()->isModified());
    }
    {
        Answers answers({0}); // save as UTF-8
        QVERIFY(window->save());
        QCOMPARE(fileBytes(path), QByteArray("\xe2\x98\x83\xc3\xa9       READ F.\r\n"));
        // The status bar says what the file now is, without reopening it.
        QVERIFY2(window->formLabel()->text().startsWith(QStringLiteral("UTF-8")),
                 qPrintable(window->formLabel()->text()));
    }
}

// "CRÉ :" with French typography's no-break space is C9 A0 in Windows-1252, which reads back as UTF-8 "ɠ":
// the save says so first, and offers UTF-8 with its mark. A second mark after the first stays a character.
void EditorWindowTest::misreadWindows1252AsksFirst() {
    const QString path = box_->appFolder() + u'/' + lang_ + "F010-Lecture.txt";
    const QByteArray before = fileBytes(path);
    const auto window = open();
    const Place lecture{QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F010-Lecture.txt")};
    QVERIFY(window->openTemplate(lecture));
    typeAtStart(window->editor(), QStringLiteral("CRÉ\u00A0:"));
    {
        Answers answers({1}); // go back
        QVERIFY(!window->save());
        QCOMPARE(answers.asked.size(), 1);
        QVERIFY2(answers.asked.first().contains(QStringLiteral("serait relu « CRɠ:")),
                 qPrintable(answers.asked.first()));
        QCOMPARE(fileBytes(path), before);
        QVERIFY(window->editor()->isModified());
    }
    {
        Answers answers({0}); // UTF-8 with its mark
        QVERIFY(window->save());
        QCOMPARE(fileBytes(path), QByteArray("\xEF\xBB\xBF"
                                             "CR\xC3\x89\xC2\xA0:       READ F.\r\n"));
    }
    box_->writeFile(lang_ + "F040-Fin.txt", "\xEF\xBB\xBF\xEF\xBB\xBF"
                                            "STOP\r\n");
    QVERIFY(window->openTemplate({lecture.category, lecture.language, QStringLiteral("F040-Fin.txt")}));
    window->editor()->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    window->editor()->insertAtCursor(QStringLiteral("RUN"));
    QVERIFY(window->save());
    QCOMPARE(fileBytes(box_->appFolder() + u'/' + lang_ + "F040-Fin.txt"),
             QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                        "STOP\r\nRUN"));
}

void EditorWindowTest::treeOperationsUndoAndRedo_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("removed");
    const QString b = QStringLiteral("Cobol/Batch/");
    QTest::newRow("new object after Écriture")
        << "new" << QStringList{b + "F025-Nouveau.txt="} << QStringList();
    QTest::newRow("new category") << "category" << QStringList{"Tests/", "Tests/.gitkeep="} << QStringList();
    QTest::newRow("new separator after Écriture")
        << "separator" << QStringList{b + "F025--------.txt="} << QStringList();
    QTest::newRow("rename") << "rename" << QStringList{b + "F020-Sortie.txt"}
                            << QStringList{b + "F020-Écriture.txt"};
    QTest::newRow("duplicate") << "duplicate" << QStringList{b + "F025-Écriture (copie).txt"}
                               << QStringList();
    QTest::newRow("move up, free key")
        << "up" << QStringList{b + "F005-Écriture.txt"} << QStringList{b + "F020-Écriture.txt"};
    QTest::newRow("move to another language")
        << "move" << QStringList{"Cobol/Online/F020-Écriture.txt"} << QStringList{b + "F020-Écriture.txt"};
    QTest::newRow("move up, no free key: renumbered")
        << "upTight" << QStringList{"Scripts/Serre/F030-B.txt", "Scripts/Serre/F020-C.txt"}
        << QStringList{"Scripts/Serre/F011-B.txt", "Scripts/Serre/F012-C.txt"};
    QTest::newRow("new object, no free key: renumbered")
        << "newTight"
        << QStringList{"Scripts/Serre/F020-Nouveau.txt=", "Scripts/Serre/F030-B.txt",
                       "Scripts/Serre/F040-C.txt"}
        << QStringList{"Scripts/Serre/F011-B.txt", "Scripts/Serre/F012-C.txt"};
    QTest::newRow("dropped on Fin: its place")
        << "drop" << QStringList{b + "F050-Écriture.txt"} << QStringList{b + "F020-Écriture.txt"};
    QTest::newRow("dropped on another language")
        << "dropLanguage" << QStringList{"Cobol/Online/F020-Écriture.txt"}
        << QStringList{b + "F020-Écriture.txt"};
    QTest::newRow("delete to the trash") << "delete" << QStringList() << QStringList{b + "F020-Écriture.txt"};
}

void EditorWindowTest::treeOperationsUndoAndRedo() {
    QFETCH(QString, operation);
    QFETCH(QStringList, added);
    QFETCH(QStringList, removed);
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    const QStringList before = snapshot(lib());
    const auto window = open();
    window->choose({QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F020-Écriture.txt")});
    bool done = false;
    if (operation == QLatin1String("new"))
        done = window->newObject(QStringLiteral("Nouveau"));
    else if (operation == QLatin1String("category"))
        done = window->newCategory(QStringLiteral("Tests"));
    else if (operation == QLatin1String("separator"))
        done = window->newSeparator();
    else if (operation == QLatin1String("rename"))
        done = window->renameChosen(QStringLiteral("Sortie"));
    else if (operation == QLatin1String("duplicate"))
        done = window->duplicateChosen();
    else if (operation == QLatin1String("up"))
        done = window->moveChosen(-1);
    else if (operation == QLatin1String("move"))
        done = window->moveChosenTo(QStringLiteral("Cobol"), QStringLiteral("Online"));
    else if (operation == QLatin1String("upTight")) {
        window->choose({QStringLiteral("Scripts"), QStringLiteral("Serre"), QStringLiteral("F012-C.txt")});
        done = window->moveChosen(-1);
    } else if (operation == QLatin1String("newTight")) {
        window->choose({QStringLiteral("Scripts"), QStringLiteral("Serre"), QStringLiteral("F010-A.txt")});
        done = window->newObject(QStringLiteral("Nouveau"));
    } else if (operation == QLatin1String("drop")) {
        done = window->dropOn(window->model()->indexOf(
            {QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F040-Fin.txt")}));
    } else if (operation == QLatin1String("dropLanguage")) {
        done =
            window->dropOn(window->model()->indexOf({QStringLiteral("Cobol"), QStringLiteral("Online"), {}}));
    } else if (operation == QLatin1String("delete"))
        done = window->deleteChosen();
    QVERIFY(done);
    const QStringList after = snapshot(lib());
    const auto startsWithAny = [](const QString& entry, const QStringList& prefixes) {
        return std::any_of(prefixes.begin(), prefixes.end(),
                           [&](const QString& p) { return entry.startsWith(p); });
    };
    for (const QString& entry : added)
        QVERIFY2(
            std::any_of(after.begin(), after.end(), [&](const QString& e) { return e.startsWith(entry); }),
            qPrintable(entry + u'\n' + after.join(u'\n')));
    for (const QString& entry : after)
        QVERIFY2(before.contains(entry) || startsWithAny(entry, added), qPrintable(entry));
    for (const QString& entry : before)
        QCOMPARE(after.contains(entry), !startsWithAny(entry, removed));
    window->tree()->setFocus();
    window->undo();
    QCOMPARE(snapshot(lib()), before);
    window->redo();
    QCOMPARE(snapshot(lib()), after);
}

void EditorWindowTest::refusedTitles() {
    const auto window = open();
    const QStringList before = snapshot(lib());
    window->choose({QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F010-Lecture.txt")});
    QVERIFY(!window->newObject(QStringLiteral("fin")));    // taken, other letter case
    QVERIFY(!window->renameChosen(QStringLiteral("E/S"))); // no file system takes it
    QCOMPARE(box_->messages.size(), 2);
    QVERIFY(box_->messages.at(0).contains(QStringLiteral("existe déjà")));
    QCOMPARE(snapshot(lib()), before);
    QCOMPARE(window->undoStack()->count(), 0);
}

void EditorWindowTest::outsideChangeOfAnUneditedTemplate() {
    const QString path = box_->appFolder() + u'/' + lang_ + "F010-Lecture.txt";
    const auto window = open();
    QVERIFY(window->openTemplate(
        {QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F010-Lecture.txt")}));
    box_->writeFile(lang_ + "F010-Lecture.txt", "changed elsewhere\r\n");
    QTRY_COMPARE(window->editor()->text(), QStringLiteral("changed elsewhere\r\n"));
    QVERIFY(!window->conflictBar()->isVisibleTo(window.get()));
    // A new entry made by another program shows in the tree.
    box_->writeFile(lang_ + "F015-Ajout.txt", "x");
    QTRY_VERIFY(
        window->model()
            ->indexOf({QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F015-Ajout.txt")})
            .data()
            .toString() == QStringLiteral("Ajout"));
    QCOMPARE(fileBytes(path), QByteArray("changed elsewhere\r\n"));
}

void EditorWindowTest::outsideChangeOfAnEditedTemplate() {
    const auto window = open();
    QVERIFY(window->openTemplate(
        {QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F010-Lecture.txt")}));
    typeAtStart(window->editor(), QStringLiteral("mine "));
    box_->writeFile(lang_ + "F010-Lecture.txt", "theirs\r\n");
    QTRY_VERIFY(window->conflictBar()->isVisibleTo(window.get()));
    QVERIFY(window->editor()->text().startsWith(QStringLiteral("mine ")));
    window->takeTheirs();
    QCOMPARE(window->editor()->text(), QStringLiteral("theirs\r\n"));
    QVERIFY(!window->conflictBar()->isVisibleTo(window.get()));
    QVERIFY(!window->editor()->isModified());
    // Taking theirs is an edit of the text: Ctrl+Z gives the user's own text back, unsaved.
    window->editor()->undoText();
    QVERIFY(window->editor()->text().startsWith(QStringLiteral("mine ")));
    QVERIFY(window->editor()->isModified());
    QCOMPARE(fileBytes(box_->appFolder() + u'/' + lang_ + "F010-Lecture.txt"), QByteArray("theirs\r\n"));
}

void EditorWindowTest::saveFindsTheFileChanged() {
    const QString path = box_->appFolder() + u'/' + lang_ + "F010-Lecture.txt";
    const auto window = open();
    window->watcher()->setPollInterval(60 * 60 * 1000); // the save's own check, not the watcher's notice
    QVERIFY(window->openTemplate(
        {QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F010-Lecture.txt")}));
    typeAtStart(window->editor(), QStringLiteral("mine "));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly)); // in place: the same size and, often, the same second
        file.write(cp1252Template("       READ G.\n"));
    }
    QVERIFY(!window->save());
    QVERIFY(window->conflictBar()->isVisibleTo(window.get()));
    QCOMPARE(fileBytes(path), cp1252Template("       READ G.\n"));
    window->keepMine();
    QCOMPARE(fileBytes(path), cp1252Template("mine        READ F.\n"));
    QVERIFY(!window->conflictBar()->isVisibleTo(window.get()));
}

void EditorWindowTest::conflictViewMarksTheDifferingLines() {
    // The save conflict's "Comparer côte à côte" is the sync's view: the lines that differ are marked.
    const QString path = box_->appFolder() + u'/' + lang_ + "F010-Lecture.txt";
    const auto window = open();
    window->watcher()->setPollInterval(60 * 60 * 1000);
    QVERIFY(window->openTemplate(
        {QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F010-Lecture.txt")}));
    typeAtStart(window->editor(), QStringLiteral("mine "));
    box_->writeFile(lang_ + "F010-Lecture.txt", cp1252Template("       READ F.\n       CLOSE F.\n"));
    QVERIFY(!window->save());
    QDialog* dialog = window->showSideBySide();
    QVERIFY(dialog);
    const auto* versions = dialog->findChild<editor::SideBySide*>();
    QVERIFY(versions);
    QCOMPARE(versions->titles(), QStringLiteral("Ma version | Sur le disque"));
    QCOMPARE(versions->markedLeft(), QList<int>({0}));
    QCOMPARE(versions->markedRight(), QList<int>({0, 1}));
    // The marks drawn on the panes, read back: mine's first line, the disk's first two.
    QList<QList<int>> drawn;
    for (const QPlainTextEdit* pane : versions->findChildren<QPlainTextEdit*>()) {
        if (pane->isHidden())
            continue;
        QList<int> lines;
        for (const QTextEdit::ExtraSelection& mark : pane->extraSelections())
            lines << mark.cursor.blockNumber();
        drawn << lines;
    }
    QCOMPARE(drawn, QList<QList<int>>({{0}, {0, 1}}));
    QCOMPARE(fileBytes(path), cp1252Template("       READ F.\n       CLOSE F.\n"));
    dialog->close();
}

// A command that asks for a name or a place says first why it cannot be done when the answer could not
// help: no question, then a refusal.
void EditorWindowTest::refusedBeforeAsking_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("chosen"); // category, language, file name
    QTest::addColumn<QStringList>("held");   // paths under the library another editor holds
    QTest::addColumn<QString>("refusal");    // part of what is said; empty: the question is asked
    const QStringList none;
    const QStringList serre{QStringLiteral("Scripts"), QStringLiteral("Serre"), QStringLiteral("F010-A.txt")};
    const QStringList lecture{QStringLiteral("Cobol"), QStringLiteral("Batch"),
                              QStringLiteral("F010-Lecture.txt")};
    const QString lecturePath = QStringLiteral("Cobol/Batch/F010-Lecture.txt");
    QTest::newRow("new object, no key free, the renumbering touches a held template")
        << "MnNouvelObjet" << serre << QStringList{QStringLiteral("Scripts/Serre/F011-B.txt")}
        << "alice (poste)";
    QTest::newRow("new object, a category chosen")
        << "MnNouvelObjet" << QStringList{QStringLiteral("Cobol"), {}, {}} << none << "un langage";
    QTest::newRow("new object, nothing chosen") << "MnNouvelObjet" << none << none << "un langage";
    QTest::newRow("new language, nothing chosen") << "MnNouveauLangage" << none << none << "catégorie";
    QTest::newRow("rename a separator")
        << "MnRenommer"
        << QStringList{QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F030--------.txt")}
        << none << "ligne de séparation";
    QTest::newRow("rename a held template")
        << "MnRenommer" << lecture << QStringList{lecturePath} << "alice (poste)";
    QTest::newRow("rename the category of a held template")
        << "MnRenommer" << QStringList{QStringLiteral("Cobol"), {}, {}} << QStringList{lecturePath}
        << "alice (poste)";
    QTest::newRow("rename, nothing chosen") << "MnRenommer" << none << none << "Choisissez";
    QTest::newRow("move a held template")
        << "MnDeplacer" << lecture << QStringList{lecturePath} << "alice (poste)";
    QTest::newRow("move a language") << "MnDeplacer"
                                     << QStringList{QStringLiteral("Cobol"), QStringLiteral("Batch"), {}}
                                     << none << "un objet";
    // Where the answer decides, the question comes.
    QTest::newRow("rename a free template") << "MnRenommer" << lecture << none << "";
    QTest::newRow("new object, a key free") << "MnNouvelObjet" << lecture << QStringList{lecturePath} << "";
    QTest::newRow("move a free template") << "MnDeplacer" << lecture << none << "";
}

void EditorWindowTest::refusedBeforeAsking() {
    QFETCH(QString, command);
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, held);
    QFETCH(QString, refusal);
    platform::TemplateLocks alice({QStringLiteral("alice"), QStringLiteral("poste"), 100},
                                  [](qint64) { return true; });
    for (const QString& path : std::as_const(held))
        QCOMPARE(alice.acquire(lib() + u'/' + path), platform::TemplateLocks::Acquire::Taken);
    const auto window = openAs(QStringLiteral("bruno"), 200);
    window->show();
    if (chosen.isEmpty())
        window->tree()->setCurrentIndex({});
    else
        window->choose({chosen.at(0), chosen.at(1), chosen.at(2)});
    const QStringList before = snapshot(lib());
    QStringList asked;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&asked] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* question = qobject_cast<QInputDialog*>(top); question && question->isVisible()) {
                asked << question->windowTitle();
                question->reject();
            }
    });
    answer.start(10);
    window->action(command)->trigger();
    answer.stop();
    QCOMPARE(snapshot(lib()), before);
    if (refusal.isEmpty()) {
        QCOMPARE(asked.size(), 1);
        QCOMPARE(box_->messages, QStringList());
        return;
    }
    QCOMPARE(asked, QStringList());
    QCOMPARE(box_->messages.size(), 1);
    QVERIFY2(box_->messages.at(0).contains(refusal), qPrintable(box_->messages.at(0)));
}

void EditorWindowTest::cobolPreviewAndMarks() {
    box_->writeFile(lang_ + "F060-Long.txt", cp1252Template("       MOVE <User> TO W-USER.\n" +
                                                            QString(68, u'X') + "\n      * note\n"));
    box_->writeConfig(settings::kWindowStateFileName, "eol=cr\n"); // the window copies with CR
    const auto window = open();
    window->show();
    QVERIFY(window->openTemplate(
        {QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F060-Long.txt")}));
    QVERIFY(window->preview()->isVisibleTo(window.get()));
    QVERIFY(window->ruler()->isVisibleTo(window.get()));
    window->preview()->refreshNow();
    QCOMPARE(window->preview()->copiedText(), QStringLiteral("       MOVE U19xxx TO W-USER.\r") +
                                                  QString(68, u'X') + QStringLiteral("\r      * note\r"));
    QCOMPARE(window->editor()->markedLines(), QList<int>());
    // Indentation 6 pushes the long line past 72 and moves the comment's indicator.
    window->preview()->indentation()->setCurrentIndex(2);
    QCOMPARE(window->editor()->markedLines(), (QList<int>{1, 2}));
    QVERIFY(window->preview()->copiedText().startsWith(QStringLiteral("             MOVE U19xxx")));
    window->preview()->ending()->setCurrentIndex(1);
    QVERIFY(window->preview()->copiedText().contains(QStringLiteral("\r\n")));
    // Typing marks as you type.
    typeAtStart(window->editor(), QString(70, u'Y'));
    QCoreApplication::processEvents();
    QCOMPARE(window->editor()->markedLines(), (QList<int>{0, 1, 2}));
    // Not a COBOL category: no preview, no ruler.
    QVERIFY(window->save());
    QVERIFY(window->openTemplate(
        {QStringLiteral("Scripts"), QStringLiteral("Shell"), QStringLiteral("F010-Boucle.txt")}));
    QVERIFY(!window->preview()->isVisibleTo(window.get()));
    QVERIFY(!window->ruler()->isVisibleTo(window.get()));
}

void EditorWindowTest::findInLibrary() {
    const auto window = open();
    editor::FindDialog* dialog = window->showFind();
    // Letter case ignored by default; the results name their place and line.
    const QList<editor::FindDialog::Hit> hits = dialog->find(QStringLiteral("read"), false);
    QCOMPARE(hits.size(), 1);
    QCOMPARE(hits.at(0).place,
             (Place{QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F010-Lecture.txt")}));
    QCOMPARE(hits.at(0).line, 0);
    QCOMPARE(dialog->find(QStringLiteral("read"), true).size(), 0);
    QCOMPARE(dialog->find(QStringLiteral("echo"), false).at(0).line, 1);
    // Choosing a result opens the template at that line.
    dialog->field()->setText(QStringLiteral("echo"));
    dialog->search();
    QCOMPARE(dialog->results()->topLevelItemCount(), 1);
    emit dialog->results()->itemActivated(dialog->results()->topLevelItem(0), 0);
    QCOMPARE(window->openPlace().fileName, QStringLiteral("F010-Boucle.txt"));
    QCOMPARE(window->editor()->cursorLine(), 1);
    // The cursor stands at the hit, nothing selected: typing inserts there and replaces nothing.
    QCOMPARE(window->editor()->cursorColumn(), 2);
    window->editor()->insertAtCursor(QStringLiteral("X"));
    QCOMPARE(window->editor()->text(), QStringLiteral("for f in *; do\n  Xecho $f\ndone\n"));
}

// Ctrl+Z and Ctrl+Maj+Z in the text undo and redo typing only: a library change is undone from the tree
// or from Edition's items, which name it.
void EditorWindowTest::libraryUndoStaysOutOfTheText() {
    const Place lecture{QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F010-Lecture.txt")};
    const auto window = open();
    window->show();
    QApplication::setActiveWindow(window.get());
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    window->choose(lecture);
    QVERIFY(window->openTemplate(lecture));
    QVERIFY(window->renameChosen(QStringLiteral("Entrée")));
    QAction* undo = window->action(QStringLiteral("MnAnnuler"));
    QAction* redo = window->action(QStringLiteral("MnRetablir"));
    QCOMPARE(undo->text(), QStringLiteral("Annuler « Renommer « Lecture » »"));
    QVERIFY(!redo->isEnabled());
    const QStringList renamed = snapshot(lib());
    window->editor()->setFocus();
    QVERIFY(window->editor()->hasFocus());
    QTest::keyClick(window->editor(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(snapshot(lib()), renamed);
    QCOMPARE(window->undoStack()->index(), 1);
    QTest::keyClick(window->editor(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(snapshot(lib()), renamed);
    QCOMPARE(window->undoStack()->index(), 1);

    // A save, then typing undone in the text: the file keeps what was saved.
    typeAtStart(window->editor(), QStringLiteral("X"));
    QVERIFY(window->save());
    const QStringList saved = snapshot(lib());
    QCOMPARE(undo->text(), QStringLiteral("Annuler « Enregistrer « Entrée » »"));
    QTest::keyClick(window->editor(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(window->editor(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(snapshot(lib()), saved);
    QCOMPARE(window->undoStack()->index(), 2);
    QVERIFY(window->editor()->isModified()); // the typing went, in the text only
    QTest::keyClick(window->editor(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(!window->editor()->isModified());

    // From the tree, Ctrl+Z reaches the library.
    window->tree()->setFocus();
    QTest::keyClick(window->tree(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(snapshot(lib()), renamed);
    QCOMPARE(redo->text(), QStringLiteral("Rétablir « Enregistrer « Entrée » »"));
    undo->trigger(); // Edition's item, wherever the focus is
    QVERIFY(QFile::exists(box_->appFolder() + u'/' + lang_ + "F010-Lecture.txt"));
    QTest::keyClick(window->tree(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(QFile::exists(box_->appFolder() + u'/' + lang_ + "F010-Entrée.txt"));
    QVERIFY(window->renameChosen(QStringLiteral("E&S")));
    QCOMPARE(undo->text(), QStringLiteral("Annuler « Renommer « Entrée » »"));
    window->undo();
    QCOMPARE(redo->text(), QStringLiteral("Rétablir « Renommer « Entrée » »"));
    window->redo();
    window->choose({QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F010-E&S.txt")});
    QVERIFY(window->renameChosen(QStringLiteral("Fin & suite")));
    QCOMPARE(undo->text(), QStringLiteral("Annuler « Renommer « E&&S » »"));
}

// An undo or redo chooses the row it changes and opens its template, wherever the user was meanwhile.
void EditorWindowTest::undoShowsWhatItChanges() {
    const Place ecriture{QStringLiteral("Cobol"), QStringLiteral("Batch"),
                         QStringLiteral("F020-Écriture.txt")};
    const Place fin{QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F040-Fin.txt")};
    const Place ecran{QStringLiteral("Cobol"), QStringLiteral("Online"), QStringLiteral("F010-Ecran.txt")};
    const auto window = open();
    window->choose(ecriture);
    QVERIFY(window->moveChosenTo(QStringLiteral("Cobol"), QStringLiteral("Online")));
    QVERIFY(window->openTemplate(fin));
    window->choose(fin);
    window->undo();
    QCOMPARE(window->chosen(), ecriture);
    QCOMPARE(window->openPlace(), ecriture);
    QVERIFY(window->openTemplate(ecran));
    window->redo();
    const Place moved{QStringLiteral("Cobol"), QStringLiteral("Online"), QStringLiteral("F020-Écriture.txt")};
    QCOMPARE(window->chosen(), moved);
    QCOMPARE(window->openPlace(), moved);
    QVERIFY(window->windowTitle().contains(QStringLiteral("Online › Écriture")));
}

// A change is planned from the folder as it is when it is made, not as the tree listed it.
void EditorWindowTest::plansSeeTheFolderNow() {
    const auto window = open();
    window->choose({QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F040-Fin.txt")});
    box_->writeFile(lang_ + "F050-Autre.txt", "autre"); // by a colleague, the tree not filled again
    QVERIFY(window->newObject(QStringLiteral("Nouveau")));
    QStringList keys;
    for (const QString& name : QDir(box_->appFolder() + u'/' + lang_).entryList(QDir::Files))
        if (name.at(4) == u'-')
            keys.append(name.left(4));
    QCOMPARE(QSet<QString>(keys.cbegin(), keys.cend()).size(), keys.size());
}

// A template another editor holds is not renamed, moved or trashed under it: the user is told who.
void EditorWindowTest::heldTemplateIsLeftAlone() {
    const Place lecture{QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F010-Lecture.txt")};
    const auto alice = openAs(QStringLiteral("alice"), 100);
    const auto bruno = openAs(QStringLiteral("bruno"), 200);
    QVERIFY(alice->openTemplate(lecture));
    const QStringList before = snapshot(lib());
    bruno->choose(lecture);
    QVERIFY(!bruno->renameChosen(QStringLiteral("Entrée")));
    QVERIFY(!bruno->moveChosen(1));
    QVERIFY(!bruno->moveChosenTo(QStringLiteral("Cobol"), QStringLiteral("Online")));
    QVERIFY(!bruno->deleteChosen());
    bruno->choose({QStringLiteral("Cobol"), {}, {}});
    QVERIFY(!bruno->renameChosen(QStringLiteral("Cobol2")));
    QCOMPARE(snapshot(lib()), before);
    QCOMPARE(box_->messages.size(), 5);
    for (const QString& said : std::as_const(box_->messages))
        QVERIFY2(said.contains(QStringLiteral("alice (poste)")), qPrintable(said));
    QCOMPARE(bruno->undoStack()->count(), 0);
}

// A category or a language goes to the trash with what it holds: the user is asked, with the count.
void EditorWindowTest::trashingAFolderAsksFirst() {
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    const auto window = open();
    const QStringList before = snapshot(lib());
    window->choose({QStringLiteral("Cobol"), {}, {}});
    {
        Answers answers({1});
        QVERIFY(!window->deleteChosen());
        QCOMPARE(answers.asked, QStringList{QStringLiteral(
                                    "Mettre la catégorie « Cobol » et ses 4 gabarits à la corbeille ?")});
        QCOMPARE(snapshot(lib()), before);
    }
    {
        Answers answers({0});
        QVERIFY(window->deleteChosen());
        QVERIFY(!QFileInfo::exists(lib() + QStringLiteral("/Cobol")));
        QVERIFY(QFileInfo(data.path() + QStringLiteral("/Trash/files/Cobol")).isDir());
    }
    window->undo();
    QCOMPARE(snapshot(lib()), before);
}

// A step that fails halfway through a renumbering: the user is told, the folder is as it was, nothing is
// left to undo, and the same change goes through once the folder allows it.
void EditorWindowTest::failedStepLeavesTheFolder() {
    struct FailSecond : store::FileOperations {
        int count = 0;
        QString run(store::FileStep& step) override {
            return ++count == 2 ? QStringLiteral("disque plein") : store::diskOperations().run(step);
        }
    } failing;
    const auto window = open();
    window->useFileOperations(&failing);
    const QStringList before = snapshot(lib());
    window->choose({QStringLiteral("Scripts"), QStringLiteral("Serre"), QStringLiteral("F010-A.txt")});
    QVERIFY(!window->newObject(QStringLiteral("Nouveau")));
    QCOMPARE(failing.count, 3); // two renames, the first taken back
    QCOMPARE(snapshot(lib()), before);
    QCOMPARE(box_->messages, QStringList{QStringLiteral("disque plein")});
    QCOMPARE(window->undoStack()->count(), 0);
    QVERIFY(window->newObject(QStringLiteral("Nouveau")));
    QCOMPARE(window->undoStack()->count(), 1);
    window->useFileOperations(nullptr);
}

void EditorWindowTest::namesAWindowsShareRefuses_data() {
    QTest::addColumn<QString>("name");
    for (const char* bad : {"E\\S", "E:S", "E*S", "E?S", "E\"S", "E<S", "E>S", "E|S", "Fin.", "Fin "})
        QTest::newRow(bad) << QString::fromUtf8(bad);
}

void EditorWindowTest::namesAWindowsShareRefuses() {
    QFETCH(QString, name);
    const auto window = open();
    const QStringList before = snapshot(lib());
    window->choose({QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F010-Lecture.txt")});
    QVERIFY(!window->newObject(name));
    QVERIFY(!window->renameChosen(name));
    window->choose({QStringLiteral("Cobol"), {}, {}});
    QVERIFY(!window->renameChosen(name));
    QVERIFY(!window->newCategory(name));
    QCOMPARE(snapshot(lib()), before);
    QCOMPARE(box_->messages.size(), 4);
    QVERIFY2(box_->messages.at(0).contains(QStringLiteral("partage Windows")) ||
                 box_->messages.at(0).contains(QStringLiteral("espace")),
             qPrintable(box_->messages.at(0)));
}

// Whatever moves the tree's row or opens a template, the row, the title and the text follow one another.
void EditorWindowTest::chosenRowIsTheOpenTemplate_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("openAfter"); // file name; empty: nothing open
    QTest::newRow("duplicate") << "duplicate"
                               << "F025-Écriture (copie).txt";
    QTest::newRow("undo of a duplicate") << "undo"
                                         << "F020-Écriture.txt";
    QTest::newRow("redo of a duplicate") << "redo"
                                         << "F025-Écriture (copie).txt";
    QTest::newRow("new separator") << "separator"
                                   << "";
    QTest::newRow("new object") << "new"
                                << "F025-Nouveau.txt";
    QTest::newRow("move up") << "up"
                             << "F005-Écriture.txt";
    QTest::newRow("find hit in a folded category") << "find"
                                                   << "F010-Boucle.txt";
    QTest::newRow("hand-over to a folded language") << "handOver"
                                                    << "F010-Ecran.txt";
    QTest::newRow("a language row chosen") << "language"
                                           << "";
    QTest::newRow("outside change") << "outside"
                                    << "F020-Écriture.txt";
}

void EditorWindowTest::chosenRowIsTheOpenTemplate() {
    QFETCH(QString, action);
    QFETCH(QString, openAfter);
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    const auto window = open();
    QVERIFY(window->openTemplate(
        {QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F020-Écriture.txt")}));
    window->tree()->expand(window->model()->indexOf({QStringLiteral("Cobol"), {}, {}}));
    window->tree()->expand(window->model()->indexOf({QStringLiteral("Cobol"), QStringLiteral("Batch"), {}}));
    QCOMPARE(outOfStep(*window), QString());
    if (action == QLatin1String("duplicate")) {
        QVERIFY(window->duplicateChosen());
    } else if (action == QLatin1String("undo") || action == QLatin1String("redo")) {
        QVERIFY(window->duplicateChosen());
        window->tree()->setFocus();
        window->undo();
        if (action == QLatin1String("redo")) {
            QCOMPARE(outOfStep(*window), QString());
            window->redo();
        }
    } else if (action == QLatin1String("separator")) {
        QVERIFY(window->newSeparator());
    } else if (action == QLatin1String("new")) {
        QVERIFY(window->newObject(QStringLiteral("Nouveau")));
    } else if (action == QLatin1String("up")) {
        QVERIFY(window->moveChosen(-1));
    } else if (action == QLatin1String("find")) {
        editor::FindDialog* dialog = window->showFind();
        dialog->field()->setText(QStringLiteral("echo"));
        dialog->search();
        emit dialog->results()->itemActivated(dialog->results()->topLevelItem(0), 0);
    } else if (action == QLatin1String("handOver")) {
        QVERIFY(window->openPlace(
            editor::Place{QStringLiteral("cobol"), QStringLiteral("ONLINE"), QStringLiteral("ecran")}));
    } else if (action == QLatin1String("language")) {
        window->tree()->setCurrentIndex(
            window->model()->indexOf({QStringLiteral("Cobol"), QStringLiteral("Batch"), {}}));
    } else if (action == QLatin1String("outside")) {
        box_->writeFile(lang_ + "F015-Ajout.txt", "x");
        window->lookAgain();
    }
    QCOMPARE(outOfStep(*window), QString());
    QCOMPARE(window->openPlace().fileName, openAfter);
    if (!openAfter.isEmpty()) {
        const QString path = lib() + u'/' + window->openPlace().category + u'/' +
                             window->openPlace().language + u'/' + openAfter;
        QCOMPARE(window->editor()->content(),
                 store::decodeTemplate(fileBytes(path)).text.toUtf8()); // the text shown is that file's
    }
}

// After Ctrl+D the copy is the one edited: typing and saving change the copy, never the original.
void EditorWindowTest::duplicateThenTypeChangesTheCopy() {
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    const QString original = lib() + QStringLiteral("/Cobol/Batch/F020-Écriture.txt");
    const QByteArray before = fileBytes(original);
    const auto window = open();
    QVERIFY(window->openTemplate(
        {QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F020-Écriture.txt")}));
    window->action(QStringLiteral("MnDupliquer"))->trigger();
    typeAtStart(window->editor(), QStringLiteral("      * copie\r\n"));
    QVERIFY(window->save());
    QCOMPARE(fileBytes(original), before);
    QCOMPARE(fileBytes(lib() + QStringLiteral("/Cobol/Batch/F025-Écriture (copie).txt")),
             QByteArray("      * copie\r\n") + before);
}

// New files show in folded categories too; a refill (F5 or a notice) keeps what the user unfolded.
void EditorWindowTest::treeFollowsTheWholeLibrary() {
    const auto window = open();
    window->resize(400, 120); // a tree that scrolls
    window->show();
    QTreeView* tree = window->tree();
    tree->collapseAll();
    const QModelIndex scripts = window->model()->indexOf({QStringLiteral("Scripts"), {}, {}});
    tree->expand(scripts);
    tree->expand(window->model()->indexOf({QStringLiteral("Scripts"), QStringLiteral("Serre"), {}}));
    tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->maximum());
    const int scrolled = tree->verticalScrollBar()->value();
    QVERIFY(scrolled > 0);
    // Another program adds a template in a category folded all along.
    box_->writeFile(lang_ + "F015-Ajout.txt", "x");
    const Place added{QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F015-Ajout.txt")};
    QTRY_COMPARE(editor::LibraryTree::placeOf(window->model()->indexOf(added)), added);
    const auto expanded = [&](const QString& category, const QString& language) {
        return tree->isExpanded(window->model()->indexOf({category, language, {}}));
    };
    QVERIFY(expanded(QStringLiteral("Scripts"), {}));
    QVERIFY(expanded(QStringLiteral("Scripts"), QStringLiteral("Serre")));
    QVERIFY(!expanded(QStringLiteral("Cobol"), {}));
    QCOMPARE(tree->verticalScrollBar()->value(), scrolled);
    // Affichage › Actualiser, F5: read again at once, the same rows open.
    QAction* refresh = window->action(QStringLiteral("MnActualiser"));
    QVERIFY(refresh->shortcuts().contains(QKeySequence(Qt::Key_F5)));
    QVERIFY(window->menu(QStringLiteral("AffichageMenu"))->actions().contains(refresh));
    window->watcher()->setPollInterval(60 * 60 * 1000);
    box_->writeFile(QStringLiteral("Gabarit/Scripts/Shell/F020-Autre.txt"), "y");
    refresh->trigger();
    const Place other{QStringLiteral("Scripts"), QStringLiteral("Shell"), QStringLiteral("F020-Autre.txt")};
    QCOMPARE(editor::LibraryTree::placeOf(window->model()->indexOf(other)), other);
    QVERIFY(expanded(QStringLiteral("Scripts"), QStringLiteral("Serre")));
    QVERIFY(!expanded(QStringLiteral("Scripts"), QStringLiteral("Shell")));
    QCOMPARE(tree->verticalScrollBar()->value(), scrolled);
}

// In the text: Tab goes to the next COBOL tab stop with spaces (elsewhere the file's own habit); Alt+letter,
// Alt+Up and Ctrl++ type nothing and rename nothing; Ctrl++ / Ctrl+- / Ctrl+0 zoom.
void EditorWindowTest::keysInTheText() {
    box_->writeFile(QStringLiteral("Gabarit/Scripts/Shell/F020-Tab.txt"), "if x\n\ty\n\tz\n");
    const auto window = open();
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    editor::TemplateEditor* text = window->editor();
    QVERIFY(window->openTemplate(
        {QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F010-Lecture.txt")}));
    text->setFocus();
    const QStringList before = snapshot(lib());
    QTest::keyClick(text, Qt::Key_Tab);
    QCOMPARE(text->text(), QStringLiteral("              READ F.\r\n")); // 7 spaces: column 8
    QTest::keyClick(text, Qt::Key_Tab);
    QTest::keyClick(text, Qt::Key_Tab);
    QCOMPARE(text->cursorColumn(), 15); // column 12, then 16
    text->undoText();
    text->undoText();
    text->undoText();
    QVERIFY(!text->isModified());
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_E, Qt::AltModifier}, std::pair{Qt::Key_X, Qt::AltModifier},
          std::pair{Qt::Key_Up, Qt::AltModifier}, std::pair{Qt::Key_Down, Qt::AltModifier},
          std::pair{Qt::Key_Plus, Qt::ControlModifier}}) {
        text->setFocus();
        QTest::keyClick(text, key, modifiers);
        if (key == Qt::Key_E) // Alt+E opens Edition
            QTRY_COMPARE(QApplication::activePopupWidget(), window->menu(QStringLiteral("EditionMenu")));
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }
    QCOMPARE(text->text(), QStringLiteral("       READ F.\r\n"));
    QCOMPARE(snapshot(lib()), before);
    QCOMPARE(text->SendScintilla(QsciScintillaBase::SCI_GETZOOM), 1L);
    QTest::keyClick(text, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(text->SendScintilla(QsciScintillaBase::SCI_GETZOOM), -1L);
    QTest::keyClick(text, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(text->SendScintilla(QsciScintillaBase::SCI_GETZOOM), 0L);
    QCOMPARE(text->text(), QStringLiteral("       READ F.\r\n"));
    // Outside COBOL, Tab keeps the file's habit: spaces in a file indented with spaces, a tab in one with
    // tabs.
    QVERIFY(window->openTemplate(
        {QStringLiteral("Scripts"), QStringLiteral("Shell"), QStringLiteral("F010-Boucle.txt")}));
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Tab);
    QVERIFY2(text->text().startsWith(QStringLiteral("        for")), qPrintable(text->text()));
    text->undoText();
    QVERIFY(window->openTemplate(
        {QStringLiteral("Scripts"), QStringLiteral("Shell"), QStringLiteral("F020-Tab.txt")}));
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Tab);
    QCOMPARE(text->text(), QStringLiteral("\tif x\n\ty\n\tz\n"));
    text->undoText();
    // In the tree, Alt+Up reorders.
    window->tree()->setFocus();
    QTest::keyClick(window->tree(), Qt::Key_Up, Qt::AltModifier);
    QVERIFY(!QFile::exists(lib() + QStringLiteral("/Scripts/Shell/F020-Tab.txt")));
}

// Ctrl+Tab and F6 go round the window's parts, Ctrl+Shift+Tab back: no part keeps the keyboard.
void EditorWindowTest::keysMoveBetweenParts() {
    const auto window = open();
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QVERIFY(window->openTemplate(
        {QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F010-Lecture.txt")}));
    typeAtStart(window->editor(), QStringLiteral("mine "));
    box_->writeFile(lang_ + "F010-Lecture.txt", "theirs\r\n");
    QTRY_VERIFY(window->conflictBar()->isVisible());
    window->editor()->setFocus();
    const auto inside = [&](const QWidget* part) {
        const QWidget* now = QApplication::focusWidget();
        return now && (now == part || part->isAncestorOf(now));
    };
    QTest::keyClick(window->editor(), Qt::Key_Tab, Qt::ControlModifier);
    QVERIFY(inside(window->preview()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    QVERIFY(inside(window->conflictBar()));
    QCOMPARE(QApplication::focusWidget(), window->conflictBar()->keepMine());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    QVERIFY(inside(window->tree()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    QVERIFY(inside(window->editor()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(inside(window->tree()));
    QVERIFY(window->editor()->text().startsWith(QStringLiteral("mine ")));
    QVERIFY(!window->editor()->text().contains(u'\t'));
    // Every bar button has its letter.
    for (const QPushButton* button : window->conflictBar()->findChildren<QPushButton*>())
        QVERIFY2(button->text().contains(u'&'), qPrintable(button->text()));
    for (const QPushButton* button : window->lockBar()->findChildren<QPushButton*>())
        QVERIFY2(button->text().contains(u'&'), qPrintable(button->text()));
}

// The preview copies with the window's line ending (its state file), says how many lines the paste makes,
// is not cut at a narrow width, and copies exactly what it shows.
void EditorWindowTest::previewRowFollowsTheWindow_data() {
    QTest::addColumn<QByteArray>("state");
    QTest::addColumn<QString>("copied");
    QTest::newRow("no state yet: the system's own") << QByteArray() << "       READ F.\n";
    QTest::newRow("CR+LF") << QByteArray("zoom=1\neol=crlf\n") << "       READ F.\r\n";
    QTest::newRow("LF") << QByteArray("eol=lf\n") << "       READ F.\n";
    QTest::newRow("CR") << QByteArray("eol=cr\n") << "       READ F.\r";
}

void EditorWindowTest::previewRowFollowsTheWindow() {
    QFETCH(QByteArray, state);
    QFETCH(QString, copied);
    if (!state.isEmpty())
        box_->writeConfig(settings::kWindowStateFileName, state);
    const auto window = open();
    window->resize(860, 680);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(window->openTemplate(
        {QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F010-Lecture.txt")}));
    editor::PreviewRow* preview = window->preview();
    preview->refreshNow();
    QCOMPARE(preview->copiedText(), copied);
    QCOMPARE(preview->lineCount()->text(), QStringLiteral("1 ligne"));
    QCoreApplication::processEvents();
    for (const QLabel* label : preview->findChildren<QLabel*>())
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
    platform::setClipboardText(QStringLiteral("before"));
    preview->copyButton()->click();
    QCOMPARE(platform::clipboardText().value_or(QString()), copied);
}

void EditorWindowTest::previewLineCount() {
    const QList<std::pair<QString, QString>> cases{
        {QString(), QStringLiteral("0 ligne")},
        {QStringLiteral("A"), QStringLiteral("1 ligne")},
        {QStringLiteral("A\r"), QStringLiteral("1 ligne")},
        {QStringLiteral("A\r\nB"), QStringLiteral("2 lignes")},
        {QStringLiteral("A\rB\r"), QStringLiteral("2 lignes")},
        {QStringLiteral("\n\n\n"), QStringLiteral("3 lignes")},
    };
    for (const auto& [text, said] : cases)
        QCOMPARE(editor::lineCountText(text), said);
}

// After edits anywhere in the text (the first and the last line, a line break taken out, one put between a
// CR and its LF, a tag typed in two halves, lines taken out, an undo), several of them before one refresh, a
// setting changed while one waits, and the template left while one waits, the preview shows exactly what
// the copy pastes of the whole text, shaped afresh. Only the lines an edit touched change in it: the view
// and a selection elsewhere in the preview stay (a setting, which changes every line, keeps the view).
void EditorWindowTest::previewFollowsEditsEverywhere() {
    QByteArray bytes;
    for (int i = 0; i < 120; ++i)
        bytes += "       MOVE <User> TO W-" + QByteArray::number(i) +
                 (i % 7 == 3   ? "\r"
                  : i % 5 == 1 ? "\n"
                               : "\r\n");
    bytes += "      * fin <Recup /> sans saut";
    box_->writeFile(lang_ + "F070-Edits.txt", bytes);
    box_->writeConfig(settings::kWindowStateFileName, "eol=crlf\n");
    const auto window = open();
    window->resize(900, 700);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(window->openTemplate(
        {QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F070-Edits.txt")}));
    editor::TemplateEditor* text = window->editor();
    editor::PreviewRow* preview = window->preview();
    ui::TextDisplay* shown = preview->display();
    // The whole text as the copy gives it, shaped afresh (the display shows each break as LF).
    const auto copy = [&](output::LineEnding ending) {
        const library::ShapedTemplate shaped =
            library::shapeTemplate(QByteArray("\xEF\xBB\xBF") + text->content(), preview->head());
        return output::clipboardTextFor(shaped.toPaste, ending, false, QString());
    };
    const auto showsTheCopy = [&]() -> QString {
        const QString expected = copy(output::LineEnding::LF);
        if (shown->text() != expected)
            return QStringLiteral("shown:\n%1\nexpected:\n%2").arg(shown->text(), expected);
        if (preview->lineCount()->text() != editor::lineCountText(expected))
            return QStringLiteral("count ") + preview->lineCount()->text();
        if (preview->copiedText() != copy(output::LineEnding::CRLF))
            return QStringLiteral("copied text differs");
        return {};
    };
    const auto edit = [&](long at, long taken, const QByteArray& put) {
        if (taken > 0)
            text->SendScintilla(QsciScintillaBase::SCI_DELETERANGE, at, taken);
        if (!put.isEmpty())
            text->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, at, put.constData());
    };
    const auto lineStart = [&](long line) {
        return text->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    };
    const auto lineEnd = [&](long line) {
        return text->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
    };
    QCOMPARE(showsTheCopy(), QString());

    // The user scrolled the preview and selected a word in it.
    shown->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, 60UL);
    const long selected = shown->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 70UL) + 7;
    shown->SendScintilla(QsciScintillaBase::SCI_SETSEL, selected, selected + 4);
    const QString word = shown->selectedText();
    QCOMPARE(word, QStringLiteral("MOVE"));

    edit(0, 0, "X"); // the first line
    preview->refreshNow();
    QCOMPARE(showsTheCopy(), QString());
    QCOMPARE(shown->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE), 60L);
    QCOMPARE(shown->selectedText(), word);

    edit(lineEnd(10), lineStart(11) - lineEnd(10), {}); // a line break taken out: two lines joined
    edit(lineEnd(20) + 1, 0, "Y");                      // between the CR and the LF of line 20
    edit(lineEnd(text->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT) - 1), 0,
         "\r\nDERNIERE"); // after the last line, which had no break
    preview->refreshNow();
    QCOMPARE(showsTheCopy(), QString());

    edit(lineStart(30), lineStart(34) - lineStart(30), {}); // four whole lines
    edit(lineStart(40) + 7, 0, "<Us");                      // a tag typed in two halves
    edit(lineStart(40) + 10, 0, "er>");
    // A setting changed while the edits wait: the refresh that waits shows the text as it is then.
    preview->prefixOn()->setChecked(true);
    preview->prefix()->setText(QStringLiteral("<Us"));
    edit(lineStart(50), 0, "er> ");
    preview->indentation()->setCurrentIndex(0);
    QTRY_COMPARE(showsTheCopy(), QString());
    text->SendScintilla(QsciScintillaBase::SCI_UNDO);
    text->SendScintilla(QsciScintillaBase::SCI_UNDO);
    QTRY_COMPARE(showsTheCopy(), QString());
    // A setting shapes every line again, in the same view.
    QCOMPARE(shown->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE), 60L);

    // An edit's refresh still waits when another template opens: the other one is shown, whole.
    edit(lineStart(5), 0, "Z");
    QVERIFY(window->save());
    QVERIFY(window->openTemplate(
        {QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F010-Lecture.txt")}));
    QCOMPARE(showsTheCopy(), QString());
    QTest::qWait(200);
    QCOMPARE(showsTheCopy(), QString());
    QCOMPARE(text->content(), QByteArray("       READ F.\r\n"));
}

// A large template's preview shows the lines in sight and the count of lines at once, the others in steps
// after: once done, it is exactly what the copy pastes of the whole text, whatever happened meanwhile (edits
// before, inside and after the lines done so far, lines taken out, a setting changed); another template
// opened meanwhile is shown whole and no step of the former one lands in it. The text itself is shown whole
// at once, read straight from Windows-1252 (accents, CR and CR LF kept).
void EditorWindowTest::largePreviewShowsWhatIsInSightFirst() {
    QByteArray bytes;
    for (int i = 0; i < 30000; ++i) // 1.4 MB: several steps of the preview
        bytes += "       MOVE <User> TO W-" + QByteArray::number(i) + " * caf\xe9 \x80" +
                 (i % 9 == 4 ? "\r" : "\r\n");
    bytes += "      * fin";
    box_->writeFile(lang_ + "F090-Grand.txt", bytes);
    box_->writeConfig(settings::kWindowStateFileName, "eol=crlf\n");
    const auto window = open();
    window->resize(900, 700);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    editor::TemplateEditor* text = window->editor();
    editor::PreviewRow* preview = window->preview();
    ui::TextDisplay* shown = preview->display();
    const auto copy = [&]() {
        const library::ShapedTemplate shaped =
            library::shapeTemplate(QByteArray("\xEF\xBB\xBF") + text->content(), preview->head());
        return output::clipboardTextFor(shaped.toPaste, output::LineEnding::LF, false, QString());
    };
    const auto showsTheCopy = [&]() -> QString {
        const QString expected = copy();
        if (shown->text() != expected)
            return QStringLiteral("shown %1 lines, expected %2")
                .arg(shown->lineCount())
                .arg(expected.count(u'\n') + 1);
        if (preview->lineCount()->text() != editor::lineCountText(expected))
            return QStringLiteral("count ") + preview->lineCount()->text();
        return {};
    };
    const auto edit = [&](long line, long taken, const QByteArray& put) {
        const long at = text->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
        if (taken > 0)
            text->SendScintilla(QsciScintillaBase::SCI_DELETERANGE, at, taken);
        if (!put.isEmpty())
            text->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, at, put.constData());
    };
    const editor::LibraryTree::Place large{QStringLiteral("Cobol"), QStringLiteral("Batch"),
                                           QStringLiteral("F090-Grand.txt")};
    const auto openLarge = [&] {
        QVERIFY(window->openTemplate(
            {QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F010-Lecture.txt")}));
        QVERIFY(window->openTemplate(large));
        QCOMPARE(text->content(), store::decodeTemplate(bytes).text.toUtf8());
        // Before any event: the lines in sight and the count, not yet the rest.
        const QString expected = copy();
        QCOMPARE(preview->lineCount()->text(), editor::lineCountText(expected));
        QVERIFY(!preview->isComplete());
        const long inSight = shown->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
        QVERIFY(shown->lineCount() > inSight && shown->lineCount() < text->lineCount());
        QVERIFY(expected.startsWith(shown->text()));
    };

    openLarge();
    QTRY_VERIFY(preview->isComplete());
    QCOMPARE(showsTheCopy(), QString());

    // Edits while steps remain: before the lines done so far, just after them, far after them, lines taken
    // out and a line break put in; each time a step or two comes between.
    struct Edit {
        const char* what;
        long line;
        long taken;
        QByteArray put;
    };
    const QList<Edit> edits{
        {"a character in the lines done", 3, 0, "X"},
        {"lines taken out in the lines done", 10, 400, {}},
        {"a line put in far after them", 20000, 0, "       NOUVELLE.\r\n"},
        {"a tag typed at the top", 0, 0, "<User> "},
        {"the last line", 30000, 0, "Z"},
    };
    for (const Edit& e : edits) {
        openLarge();
        preview->refreshInSight(); // one step more
        edit(e.line, e.taken, e.put);
        preview->refreshInSight();
        // And one just after, while the first is being caught up with.
        edit(std::min<long>(e.line + 1, text->lineCount() - 1), 0, "Y");
        QTRY_VERIFY2(preview->isComplete(), e.what);
        QVERIFY2(showsTheCopy().isEmpty(), qPrintable(QString::fromUtf8(e.what) + u' ' + showsTheCopy()));
        QVERIFY(text->isModified());
        text->SendScintilla(QsciScintillaBase::SCI_SETSAVEPOINT); // no question at the next open
    }

    // A setting changed while steps remain: every line at the new setting.
    openLarge();
    preview->indentation()->setCurrentIndex(2);
    QTRY_VERIFY(preview->isComplete());
    QCOMPARE(showsTheCopy(), QString());
    preview->indentation()->setCurrentIndex(0);

    // Another template opened while steps remain: shown whole, and nothing of the former one lands in it.
    openLarge();
    QVERIFY(window->openTemplate(
        {QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F010-Lecture.txt")}));
    QVERIFY(preview->isComplete());
    QCOMPARE(showsTheCopy(), QString());
    QTest::qWait(100);
    QCOMPARE(showsTheCopy(), QString());
    QCOMPARE(shown->text(), QStringLiteral("       READ F.\n"));
}

// A save is undone and redone byte for byte, while its command holds only the run of bytes the save changed
// (saves of a large template would otherwise pile up whole copies of it); a file changed since is left as
// it is.
void EditorWindowTest::saveUndoKeepsOnlyTheChange() {
    QByteArray bytes;
    for (int i = 0; i < 2000; ++i)
        bytes += "       DISPLAY 'Ligne " + QByteArray::number(i) + "' \xe9t\xe9.\r\n";
    box_->writeFile(lang_ + "F080-Gros.txt", bytes);
    const QString path = box_->appFolder() + u'/' + lang_ + "F080-Gros.txt";
    const auto window = open();
    QVERIFY(window->openTemplate(
        {QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F080-Gros.txt")}));
    editor::TemplateEditor* text = window->editor();
    struct Save {
        const char* what;
        long line; // where the edit starts (its column 0); -1: the end of the text
        long linesTaken;
        QByteArray put;
        qsizetype held; // bytes the command may hold, at most
    };
    const QList<Save> saves{
        {"a character at the start", 0, 0, "X", 0},
        {"a word in the middle", 1000, 0, "MILIEU", 0},
        {"a line taken out", 3, 1, {}, 64},
        {"at the end", -1, 0, "       STOP RUN.\r\n", 0},
        {"a character only UTF-8 holds: the whole file written again", 10, 0, "\xe2\x86\x92",
         bytes.size() + 100},
    };
    QList<QByteArray> files{fileBytes(path)};
    platform::setQuestionHook([](const QString&, const QStringList&) { return 0; }); // "Enregistrer en UTF-8"
    for (const Save& save : saves) {
        const long at = save.line < 0
                            ? text->SendScintilla(QsciScintillaBase::SCI_GETLENGTH)
                            : text->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, save.line);
        if (save.linesTaken > 0)
            text->SendScintilla(
                QsciScintillaBase::SCI_DELETERANGE, at,
                text->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, save.line + save.linesTaken) -
                    at);
        if (!save.put.isEmpty())
            text->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, at, save.put.constData());
        QVERIFY2(window->save(), save.what);
        files.append(fileBytes(path));
        QVERIFY2(files.last() != files.at(files.size() - 2), save.what);
        const auto* command = dynamic_cast<const editor::SaveCommand*>(
            window->undoStack()->command(window->undoStack()->index() - 1));
        QVERIFY2(command, save.what);
        QVERIFY2(
            command->heldBytes() <= save.held,
            qPrintable(
                QStringLiteral("%1: %2 bytes held").arg(QLatin1String(save.what)).arg(command->heldBytes())));
    }
    platform::setQuestionHook({});
    for (qsizetype k = files.size() - 2; k >= 0; --k) {
        window->undo();
        QCOMPARE(fileBytes(path), files.at(k));
    }
    for (qsizetype k = 1; k < files.size(); ++k) {
        window->redo();
        QCOMPARE(fileBytes(path), files.at(k));
    }
    // Changed outside since: the undo writes nothing and says so.
    box_->writeFile(lang_ + "F080-Gros.txt", "autre\r\n");
    const qsizetype said = box_->messages.size();
    window->undo();
    QCOMPARE(fileBytes(path), QByteArray("autre\r\n"));
    QCOMPARE(box_->messages.size(), said + 1);
}

// Six lines on which the editor's marks and the window's notice used to disagree: the marks are the copy's
// own column rule on the text as pasted (indicators "* / - D", code points, tags the copy takes out), with
// the reason as a tooltip; only the tags the copy replaces are highlighted.
void EditorWindowTest::marksFollowTheCopysColumnRule() {
    const QString smileys = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(28);
    const QString text = QStringLiteral("      * commentaire\n"
                                        "      D DEBUG.\n"
                                        "      X  PAS UN INDICATEUR.\n"
                                        "       MOVE <Recup /> TO A") +
                         QString(49, u'.') + QStringLiteral("\n       DISPLAY '") + smileys +
                         QStringLiteral("'.\n       MOVE <Recup/> TO B.\n");
    box_->writeFile(lang_ + "F060-Six.txt", text.toUtf8());
    const auto window = open();
    window->show();
    QVERIFY(window->openTemplate(
        {QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F060-Six.txt")}));
    window->preview()->indentation()->setCurrentIndex(2); // 6 columns
    window->preview()->refreshNow();
    QList<int> noticed;
    for (const output::CobolColumnFault& fault :
         output::cobolColumnFaultsAsPasted(window->preview()->copiedText(), 6))
        if (!noticed.contains(fault.line - 1))
            noticed.append(fault.line - 1);
    QCOMPARE(noticed, (QList<int>{0, 1}));
    QCOMPARE(window->editor()->markedLines(), noticed);
    QCOMPARE(window->editor()->markReason(0), QStringLiteral("indicateur déplacé en colonne 13"));
    QCOMPARE(window->editor()->markReason(2), QString());
    window->preview()->indentation()->setCurrentIndex(5); // 15 columns: the long line passes 72
    QCOMPARE(window->editor()->markReason(3), QStringLiteral("dépasse la colonne 72 à l'indentation 15"));
    // "<Recup />" is a placeholder, "<Recup/>" pastes as it is written.
    const auto highlighted = [&](int line, const QString& part) {
        const long start = window->editor()->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
        const QString own = text.split(u'\n').at(line);
        const long at = start + long(own.left(own.indexOf(part)).toUtf8().size());
        return window->editor()->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, 8, at) != 0;
    };
    QVERIFY(highlighted(3, QStringLiteral("<Recup />")));
    QVERIFY(!highlighted(5, QStringLiteral("<Recup/>")));
}

// The toolkit's own words (buttons, key names in the menus) are French once its translations are loaded.
// The window's icon, read from the drawings built in when a size is asked: every size there is, each the
// drawing made for it (not another scaled), and a size between two from the larger one.
void EditorWindowTest::windowIconIsDrawnAtEverySize() {
    const auto window = open();
    const QIcon icon = window->windowIcon();
    QVERIFY(!icon.isNull());
    const QList<int> sides{16, 24, 32, 48, 64, 128, 256};
    QCOMPARE(icon.availableSizes().size(), sides.size());
    for (const int side : sides) {
        QVERIFY(icon.availableSizes().contains(QSize(side, side)));
        const QImage drawn =
            icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QImage file(QStringLiteral(":/icons/%1/fr.velmo.QuipstackParam.png").arg(side));
        QVERIFY2(!file.isNull(), qPrintable(QString::number(side)));
        QCOMPARE(drawn, file.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    QCOMPARE(icon.pixmap(QSize(40, 40)).size(), QSize(40, 40));
    QCOMPARE(icon.actualSize(QSize(40, 40)), QSize(40, 40));
}

void EditorWindowTest::toolkitSpeaksFrench() {
    const QKeySequence redo(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    QCOMPARE(redo.toString(QKeySequence::NativeText), QStringLiteral("Ctrl+Shift+Z")); // before
    platform::loadToolkitTranslations();
    QCOMPARE(redo.toString(QKeySequence::NativeText), QStringLiteral("Ctrl+Maj+Z"));
    QCOMPARE(QKeySequence(QKeySequence::Delete).toString(QKeySequence::NativeText), QStringLiteral("Suppr"));
    QCOMPARE(QKeySequence(Qt::ALT | Qt::Key_Up).toString(QKeySequence::NativeText),
             QStringLiteral("Alt+Haut"));
    QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Close);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Annuler"));
    QCOMPARE(buttons.button(QDialogButtonBox::Close)->text(), QStringLiteral("Fermer"));
}

// A command that cannot run on the chosen row says so at once instead of asking for a name first.
void EditorWindowTest::windowRefusesBeforeAsking() {
    const auto window = open();
    window->show();
    bool asked = false;
    QTimer closer;
    closer.setInterval(50);
    connect(&closer, &QTimer::timeout, this, [&asked] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            asked = true;
            modal->close();
        }
    });
    closer.start();
    window->choose({QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F030--------.txt")});
    window->action(QStringLiteral("MnRenommer"))->trigger();
    QVERIFY(!asked);
    QCOMPARE(box_->messages.size(), 1);
    QVERIFY2(box_->messages.at(0).contains(QStringLiteral("ligne de séparation")),
             qPrintable(box_->messages.at(0)));
    window->choose({QStringLiteral("Cobol"), {}, {}});
    window->action(QStringLiteral("MnNouvelObjet"))->trigger();
    QVERIFY(!asked);
    QCOMPARE(box_->messages.size(), 2);
    QVERIFY(box_->messages.at(1).contains(QStringLiteral("langage")));
}

// A template the editor cannot read is refused with the reason, and what was open stays open.
void EditorWindowTest::unreadableTemplateSaysWhy_data() {
    QTest::addColumn<QString>("made");
    QTest::addColumn<QString>("reason");
    QTest::newRow("over the size limit") << "large"
                                         << "ce gabarit dépasse 32 Mio";
    QTest::newRow("a named pipe") << "pipe"
                                  << "ce gabarit n'est pas un fichier";
    QTest::newRow("gone since listed") << "gone"
                                       << "ce gabarit n'existe plus";
}

void EditorWindowTest::unreadableTemplateSaysWhy() {
    QFETCH(QString, made);
    QFETCH(QString, reason);
    const QString name = QStringLiteral("F060-Illisible.txt");
    const QString path = lib() + QStringLiteral("/Cobol/Batch/") + name;
    if (made == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        box_->writeFile(lang_ + name, "       DISPLAY 'X'.\n");
    if (made == QLatin1String("large"))
        QVERIFY(QFile::resize(path, library::kTemplateSizeLimit + 1));
    const auto window = open();
    const Place lecture{QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F010-Lecture.txt")};
    QVERIFY(window->openTemplate(lecture));
    if (made == QLatin1String("gone"))
        QVERIFY(QFile::remove(path));
    const qsizetype said = box_->messages.size();
    QVERIFY(!window->openTemplate(Place{QStringLiteral("Cobol"), QStringLiteral("Batch"), name}));
    QCOMPARE(box_->messages.size(), said + 1);
    QCOMPARE(box_->messages.last(), QStringLiteral("« %1 » ne peut pas être lu : %2.").arg(name, reason));
    QCOMPARE(window->openPlace(), lecture);
}

QTEST_MAIN(EditorWindowTest)
#include "tst_editor_window.moc"

// The first editor holds the template; the second shows it read-only with who and since when, and gets it
// once the first has saved and moved on. The lock file never shows in the tree.
void EditorWindowTest::twoEditorsOnOneFolder() {
    const Place lecture{QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F010-Lecture.txt")};
    const QString lock =
        platform::TemplateLocks::lockPath(box_->appFolder() + u'/' + lang_ + "F010-Lecture.txt");
    const auto alice = openAs(QStringLiteral("alice"), 100);
    const auto bruno = openAs(QStringLiteral("bruno"), 200);
    QVERIFY(alice->openTemplate(lecture));
    QVERIFY(QFile::exists(lock));
    QVERIFY(!alice->lockedByOther());
    QVERIFY(bruno->openTemplate(lecture));
    QVERIFY(bruno->lockedByOther());
    QVERIFY(!bruno->editor()->isEditable());
    QVERIFY(bruno->lockBar()->isVisibleTo(bruno.get()));
    const QString said = bruno->lockBar()->label()->text();
    QVERIFY2(said.contains(QStringLiteral("en cours de modification par alice (poste), depuis ")),
             qPrintable(said));
    QVERIFY(!bruno->lockBar()->takeOver()->isVisibleTo(bruno.get())); // alice is still there
    typeAtStart(bruno->editor(), QStringLiteral("X"));
    QVERIFY(!bruno->editor()->isModified());
    bruno->lookAgain();
    QCOMPARE(bruno->model()->indexOf({lecture.category, lecture.language, QFileInfo(lock).fileName()}),
             bruno->model()->indexOf({lecture.category, lecture.language, {}}));

    typeAtStart(alice->editor(), QStringLiteral("      *"));
    QVERIFY(alice->save());
    QVERIFY(alice->openTemplate({lecture.category, lecture.language, QStringLiteral("F040-Fin.txt")}));
    QVERIFY(!QFile::exists(lock));
    // Bruno's editor sees the folder change: the new text, and the template his to edit.
    QTRY_VERIFY_WITH_TIMEOUT(!bruno->lockedByOther(), 5000);
    QVERIFY(bruno->editor()->isEditable());
    QVERIFY(bruno->editor()->text().startsWith(QStringLiteral("      *")));
    QVERIFY(QFile::exists(lock));
    bruno->close();
    QVERIFY(!QFile::exists(lock));
}

// A lock whose editor is gone: shown with a button that takes it over.
void EditorWindowTest::staleLockIsTakenOver() {
    const Place fin{QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F040-Fin.txt")};
    const QString lock = platform::TemplateLocks::lockPath(box_->appFolder() + u'/' + lang_ + "F040-Fin.txt");
    {
        const auto crashed = openAs(QStringLiteral("alice"), 100);
        QVERIFY(crashed->openTemplate(fin));
        QFile::copy(lock, lock + QStringLiteral(".kept"));
    }
    QFile::rename(lock + QStringLiteral(".kept"), lock); // as a crash leaves it
    const auto bruno = openAs(QStringLiteral("bruno"), 200, false);
    QVERIFY(bruno->openTemplate(fin));
    QVERIFY(bruno->lockedByOther());
    QVERIFY(bruno->lockBar()->takeOver()->isVisibleTo(bruno.get()));
    bruno->lockBar()->takeOver()->click();
    QVERIFY(!bruno->lockedByOther());
    QVERIFY(bruno->editor()->isEditable());
    QVERIFY(!bruno->lockBar()->isVisibleTo(bruno.get()));
    QVERIFY(fileBytes(lock).startsWith("bruno\n"));
}

// Alice's editor seemed gone and Bruno took her lock: her editor says so at its next beat, keeps her edit,
// and its save goes to the conflict bar; "Garder ma version" never writes over Bruno's text.
void EditorWindowTest::lockTakenFromALiveLookingEditor() {
    const Place lecture{QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F010-Lecture.txt")};
    const QString path = box_->appFolder() + u'/' + lang_ + "F010-Lecture.txt";
    const auto alice = openAs(QStringLiteral("alice"), 100);
    const auto bruno = openAs(QStringLiteral("bruno"), 200, false); // sees alice's process as gone
    QVERIFY(alice->openTemplate(lecture));
    typeAtStart(alice->editor(), QStringLiteral("      * alice\r\n"));
    QVERIFY(bruno->openTemplate(lecture));
    QVERIFY(bruno->lockedByOther());
    QVERIFY(bruno->takeOverLock());
    typeAtStart(bruno->editor(), QStringLiteral("      * bruno\r\n"));
    QVERIFY(bruno->save());
    const QByteArray brunos = fileBytes(path);

    alice->locks()->beat();
    QVERIFY(alice->lockBar()->isVisibleTo(alice.get()));
    QVERIFY2(alice->lockBar()->label()->text().contains(QStringLiteral("a été repris")),
             qPrintable(alice->lockBar()->label()->text()));
    QVERIFY(alice->editor()->isModified());
    QVERIFY(!alice->save());
    QVERIFY(alice->conflictBar()->isVisibleTo(alice.get()));
    QCOMPARE(fileBytes(path), brunos);
    alice->conflictBar()->keepMine()->click();
    QCOMPARE(fileBytes(path), brunos);
    QVERIFY(!box_->messages.isEmpty());
    QVERIFY2(box_->messages.last().contains(QStringLiteral("n'est pas écrite par-dessus")),
             qPrintable(box_->messages.last()));
    QVERIFY(alice->editor()->isModified());
}

// A lock whose editor ends while its template is shown elsewhere: the other editor offers the take-over at
// its next beat, without the template being chosen again.
void EditorWindowTest::lockGoingStaleIsNoticedWhileShown() {
    const Place fin{QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F040-Fin.txt")};
    const QString lock = platform::TemplateLocks::lockPath(box_->appFolder() + u'/' + lang_ + "F040-Fin.txt");
    box_->writeFile(lang_ + QFileInfo(lock).fileName(),
                    "alice\nposte\n100\n" + QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8() +
                        '\n');
    bool aliceRuns = true;
    const auto bruno = open();
    bruno->useLocks(new platform::TemplateLocks({QStringLiteral("bruno"), QStringLiteral("poste"), 200},
                                                [&aliceRuns](qint64) { return aliceRuns; }));
    QVERIFY(bruno->openTemplate(fin));
    QVERIFY(bruno->lockedByOther());
    QVERIFY(!bruno->lockBar()->takeOver()->isVisibleTo(bruno.get()));
    aliceRuns = false;
    bruno->locks()->beat();
    QVERIFY(bruno->lockBar()->takeOver()->isVisibleTo(bruno.get()));
    bruno->lockBar()->takeOver()->click();
    QVERIFY(!bruno->lockedByOther());
}

// A colleague's lock names whoever it likes, a file is named as anyone likes: the bars show both as written.
void EditorWindowTest::othersTextIsShownAsWritten_data() {
    QTest::addColumn<QString>("holder");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("bold") << QStringLiteral("<b>alice</b>") << QStringLiteral("F050-<b>gras<b>.txt");
    QTest::newRow("link") << QStringLiteral("<a href=\"x\">alice</a>")
                          << QStringLiteral("F050-<a href=x>y.txt");
    QTest::newRow("image of /dev/zero")
        << QStringLiteral("<img src=\"/dev/zero\">") << QStringLiteral("F050-<img src=\"x\">.txt");
}

void EditorWindowTest::othersTextIsShownAsWritten() {
    QFETCH(QString, holder);
    QFETCH(QString, fileName);
    box_->writeFile(lang_ + fileName, cp1252Template("       DISPLAY X.\n"));
    const QString path = box_->appFolder() + u'/' + lang_ + fileName;
    box_->writeFile(lang_ + QFileInfo(platform::TemplateLocks::lockPath(path)).fileName(),
                    (holder + QStringLiteral("\nailleurs\n4242\n") +
                     QDateTime::currentDateTimeUtc().toString(Qt::ISODate) + u'\n')
                        .toUtf8());
    const auto bruno = openAs(QStringLiteral("bruno"), 200);
    QVERIFY(bruno->openTemplate({QStringLiteral("Cobol"), QStringLiteral("Batch"), fileName}));
    QVERIFY(bruno->lockedByOther());
    const QLabel* lockLabel = bruno->lockBar()->label();
    QCOMPARE(lockLabel->textFormat(), Qt::PlainText);
    QVERIFY2(lockLabel->text().contains(holder) && lockLabel->text().contains(library::objectTitle(fileName)),
             qPrintable(lockLabel->text()));
    bruno->conflictBar()->showFor(fileName, true);
    QCOMPARE(bruno->conflictBar()->label()->textFormat(), Qt::PlainText);
    QVERIFY(bruno->conflictBar()->label()->text().contains(fileName));
}

// Dropped on a category, an object goes to its language of the same name, else its only one; with a choice
// to make, nothing moves and the user is told where to drop.
void EditorWindowTest::dropOnACategory() {
    box_->writeFile(QStringLiteral("Gabarit/Outils/Perl/F010-Un.txt"), "1");
    const auto window = open();
    window->choose({QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F020-Écriture.txt")});
    QVERIFY(window->dropOn(window->model()->indexOf({QStringLiteral("Outils"), {}, {}})));
    QVERIFY(QFile::exists(lib() + QStringLiteral("/Outils/Perl/F020-Écriture.txt")));
    QVERIFY(!QFile::exists(lib() + u'/' + lang_.mid(8) + QStringLiteral("F020-Écriture.txt")));

    window->choose({QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F010-Lecture.txt")});
    const QStringList before = snapshot(lib());
    box_->messages.clear();
    QVERIFY(!window->dropOn(window->model()->indexOf({QStringLiteral("Scripts"), {}, {}})));
    QCOMPARE(snapshot(lib()), before);
    QCOMPARE(box_->messages.size(), 1);
    QVERIFY2(box_->messages[0].contains(QStringLiteral("Scripts")), qPrintable(box_->messages[0]));
}
