// The main window follows its library while it runs: changes made by the editor or any other program show
// within a second, the choices in sight kept where they still exist.
#include <QDialog>
#include <QtTest>

#include <cstdio>

#include "app/LibraryFollower.h"
#include "app/WColler.h"
#include "platform/PathWatcher.h"
#include "support/Sandbox.h"
#include "support/WindowHelpers.h"
#include "ui/Controls.h"
#include "ui/TextDisplay.h"

class LibraryFollowerTest : public QObject {
    Q_OBJECT
private slots:
    void changesShowWithinASecond();
    void networkFolderIsPolled();
    void vanishedChoicesAreSaid_data();
    void vanishedChoicesAreSaid();
    void libraryAwayAndBackIsNeverCreated();
    void rePointedLinkIsFollowed();
    void waitsForAnOpenBox();
};

namespace {
// True once a file written now gets a later modification time than `folder` has: the file system's clock
// moves in steps (of several milliseconds here), and a change made within the folder's own step leaves
// its time as it was, where a poll by size and time cannot see it.
bool fileSystemClockPassed(const QString& folder) {
    QTemporaryFile probe;
    if (!probe.open() || probe.write("x") != 1 || !probe.flush())
        return false;
    return QFileInfo(probe.fileName()).lastModified() > QFileInfo(folder).lastModified();
}
void fill(const Sandbox& box) {
    box.writeFile(QStringLiteral("Gabarit/Cobol/Batch/F010-Lecture.txt"), cp1252Template("READ F.\n"));
    box.writeFile(QStringLiteral("Gabarit/Cobol/Batch/F020-Fin.txt"), cp1252Template("STOP RUN.\n"));
    box.writeFile(QStringLiteral("Gabarit/Cobol/Online/F010-Ecran.txt"), cp1252Template("SEND.\n"));
    box.writeFile(QStringLiteral("Gabarit/Scripts/Shell/F010-Boucle.txt"), "for\n");
    box.writeConfig(QStringLiteral("Velmo Quipstack.pref"),
                    "==(Categorie)==>Cobol<==\n==(SousCategorie)==>Batch<==\n");
}
} // namespace

void LibraryFollowerTest::changesShowWithinASecond() {
    Sandbox box;
    fill(box);
    const auto w = box.open();
    QVERIFY(selectObject(*w, QStringLiteral("F020-Fin.txt")));
    QCOMPARE(shownText(*w), QStringLiteral("STOP RUN.\r"));
    QElapsedTimer clock;
    clock.start();
    // The shown template saved by another program: read again, still chosen.
    box.writeFile(QStringLiteral("Gabarit/Cobol/Batch/F020-Fin.txt"), cp1252Template("GOBACK.\n"));
    QTRY_COMPARE_WITH_TIMEOUT(shownText(*w), QStringLiteral("GOBACK.\r"), 1000);
    // A new template in the language in sight.
    box.writeFile(QStringLiteral("Gabarit/Cobol/Batch/F015-Milieu.txt"), "x");
    QTRY_VERIFY_WITH_TIMEOUT(rowOf(*w, QStringLiteral("F015-Milieu.txt")) == 1, 1000);
    QCOMPARE(w->LbObjet()->rowFileName(w->LbObjet()->listIndex()), QStringLiteral("F020-Fin.txt"));
    QCOMPARE(w->pCategorie, QStringLiteral("Cobol"));
    QCOMPARE(w->pLangage, QStringLiteral("Batch"));
    // A new category, and a language of another category.
    box.makeFolders(QStringLiteral("Gabarit/Assembleur/Z"));
    QTRY_COMPARE_WITH_TIMEOUT(w->BtCategorie()->rowCount(), 3, 1000);
    QCOMPARE(w->BtCategorie()->rowText(w->BtCategorie()->listIndex()), QStringLiteral("Cobol"));
    // The chosen object renamed and renumbered (as the editor does, the file keeps its identity): still
    // chosen under its new name, the title with it, ready to copy.
    QVERIFY(QFile::rename(box.library() + QStringLiteral("/Cobol/Batch/F020-Fin.txt"),
                          box.library() + QStringLiteral("/Cobol/Batch/F030-Arret.txt")));
    QTRY_VERIFY_WITH_TIMEOUT(rowOf(*w, QStringLiteral("F030-Arret.txt")) == 2, 1000);
    QCOMPARE(w->LbObjet()->listIndex(), 2);
    QVERIFY2(w->windowTitle().endsWith(QStringLiteral(" : Arret")), qPrintable(w->windowTitle()));
    QVERIFY(w->BtCopier()->isEnabled());
    QCOMPARE(shownText(*w), QStringLiteral("GOBACK.\r"));
    QVERIFY(box.messages.isEmpty());
}

void LibraryFollowerTest::networkFolderIsPolled() {
    // Without the system's notices (a network folder), the size and time check finds the change.
    Sandbox box;
    fill(box);
    const auto w = box.open();
    auto* follower = w->findChild<app::LibraryFollower*>();
    QVERIFY(follower);
    QVERIFY(follower->watchedPaths().contains(box.library() + QStringLiteral("/Cobol/Batch")));
    QSignalSpy changed(follower->watcher(), &platform::PathWatcher::changed);
    follower->watcher()->setPollInterval(50);
    // The notice engine is dropped: only the poll is left.
    for (QObject* child : follower->watcher()->children())
        if (child->inherits("QFileSystemWatcher"))
            child->blockSignals(true);
    QTRY_VERIFY(fileSystemClockPassed(box.library() + QStringLiteral("/Cobol/Batch")));
    box.writeFile(QStringLiteral("Gabarit/Cobol/Batch/F015-Milieu.txt"), "x");
    // A generous bound: the suite runs beside other tests on two cores.
    QTRY_VERIFY_WITH_TIMEOUT(changed.size() >= 1, 5000);
    QTRY_VERIFY(rowOf(*w, QStringLiteral("F015-Milieu.txt")) == 1);
}

void LibraryFollowerTest::vanishedChoicesAreSaid_data() {
    QTest::addColumn<QString>("removed"); // relative to the library
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("category"); // chosen afterwards
    QTest::newRow("object") << "Cobol/Batch/F020-Fin.txt"
                            << "L'objet « Fin » n'est plus dans le langage « Batch »."
                            << "Cobol";
    QTest::newRow("language") << "Cobol/Batch"
                              << "Le langage « Batch » n'est plus dans la catégorie « Cobol »."
                              << "Cobol";
    QTest::newRow("category") << "Cobol"
                              << "La catégorie « Cobol » n'est plus dans la bibliothèque."
                              << "Scripts";
}

void LibraryFollowerTest::vanishedChoicesAreSaid() {
    // Removed by another program: the display says what is gone, nothing stays ready to copy, the title
    // names nothing, and no folder is made again.
    QFETCH(QString, removed);
    QFETCH(QString, said);
    QFETCH(QString, category);
    Sandbox box;
    fill(box);
    const auto w = box.open();
    const QString title = w->windowTitle();
    QVERIFY(selectObject(*w, QStringLiteral("F020-Fin.txt")));
    QVERIFY(w->windowTitle() != title);
    const QString path = box.library() + u'/' + removed;
    QVERIFY(QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path));
    QTRY_COMPARE_WITH_TIMEOUT(w->ChDisplay()->text(), said, 2000);
    QCOMPARE(w->windowTitle(), title);
    QVERIFY(!w->BtCopier()->isEnabled());
    QVERIFY(w->pTEXTEACOLLER.isEmpty());
    QCOMPARE(w->BtCategorie()->rowText(w->BtCategorie()->listIndex()), category);
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(box.messages.isEmpty());
}

void LibraryFollowerTest::libraryAwayAndBackIsNeverCreated() {
    // The library renamed away while the window runs: said as at start, never made again (a later rename
    // back would land inside an empty one); back under its name, the same choice comes back.
    Sandbox box;
    fill(box);
    const auto w = box.open();
    QVERIFY(selectObject(*w, QStringLiteral("F020-Fin.txt")));
    const QString away = box.appFolder() + QStringLiteral("/Gabarit.new");
    QVERIFY(QFile::rename(box.library(), away));
    QTRY_VERIFY_WITH_TIMEOUT(w->ChDisplay()->text().startsWith(QStringLiteral("Bibliothèque inaccessible")),
                             2000);
    QVERIFY(w->ChDisplay()->text().contains(QStringLiteral("n'existe plus")));
    QCOMPARE(w->BtCategorie()->rowCount(), 0);
    QVERIFY(!w->BtCopier()->isEnabled());
    // A change beside it makes the follower look again: still nothing created.
    box.writeFile(QStringLiteral("notes.txt"), "x");
    auto* follower = w->findChild<app::LibraryFollower*>();
    QSignalSpy changed(follower->watcher(), &platform::PathWatcher::changed);
    QTRY_VERIFY_WITH_TIMEOUT(changed.size() >= 1, 3000);
    QVERIFY(!QFileInfo::exists(box.library()));
    QVERIFY(QFile::rename(away, box.library()));
    QTRY_COMPARE_WITH_TIMEOUT(rowOf(*w, QStringLiteral("F020-Fin.txt")), 1, 3000);
    QCOMPARE(w->LbObjet()->listIndex(), 1);
    QCOMPARE(w->pLangage, QStringLiteral("Batch"));
    QCOMPARE(shownText(*w), QStringLiteral("STOP RUN.\r"));
    QVERIFY(w->BtCopier()->isEnabled());
    QVERIFY(!QFileInfo::exists(box.library() + QStringLiteral("/Gabarit.new")));
    QVERIFY(box.messages.isEmpty());
}

void LibraryFollowerTest::rePointedLinkIsFollowed() {
    // "Gabarit" a link to a team's share, re-pointed to another share while the window runs.
    Sandbox box;
    box.writeFile(QStringLiteral("shareA/Cobol/Batch/F010-Lecture.txt"), "READ A.\n");
    box.writeFile(QStringLiteral("shareB/Cobol/Batch/F010-Lecture.txt"), "READ B.\n");
    box.writeFile(QStringLiteral("shareB/Web/Html/F010-Page.txt"), "<p>\n");
    QVERIFY(QFile::link(box.appFolder() + QStringLiteral("/shareA"), box.library()));
    const auto w = box.open();
    QVERIFY(selectObject(*w, QStringLiteral("F010-Lecture.txt")));
    QCOMPARE(shownText(*w), QStringLiteral("READ A.\r"));
    const QString next = box.appFolder() + QStringLiteral("/Gabarit.next");
    QVERIFY(QFile::link(box.appFolder() + QStringLiteral("/shareB"), next));
    QVERIFY(::rename(QFile::encodeName(next).constData(), QFile::encodeName(box.library()).constData()) == 0);
    QTRY_COMPARE_WITH_TIMEOUT(w->BtCategorie()->rowCount(), 2, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(shownText(*w), QStringLiteral("READ B.\r"), 3000);
    QVERIFY(QFileInfo(box.library()).isSymLink());
}

void LibraryFollowerTest::waitsForAnOpenBox() {
    // A box the user has to answer (here a modal dialog) stays over the window as it was: the refill comes
    // after it is closed.
    Sandbox box;
    fill(box);
    const auto w = box.open();
    w->show();
    QVERIFY(selectObject(*w, QStringLiteral("F020-Fin.txt")));
    auto* follower = w->findChild<app::LibraryFollower*>();
    QSignalSpy changed(follower->watcher(), &platform::PathWatcher::changed);
    QDialog dialog(w.get());
    dialog.setModal(true);
    dialog.show();
    QTRY_VERIFY(QApplication::activeModalWidget() == &dialog);
    box.writeFile(QStringLiteral("Gabarit/Cobol/Batch/F015-Milieu.txt"), "x");
    QTRY_VERIFY_WITH_TIMEOUT(changed.size() >= 1, 3000);
    QTest::qWait(400); // the follower's waits for the box come and go
    QCOMPARE(rowOf(*w, QStringLiteral("F015-Milieu.txt")), -1);
    QCOMPARE(w->LbObjet()->listIndex(), rowOf(*w, QStringLiteral("F020-Fin.txt")));
    dialog.close();
    QTRY_COMPARE_WITH_TIMEOUT(rowOf(*w, QStringLiteral("F015-Milieu.txt")), 1, 2000);
    QCOMPARE(w->LbObjet()->listIndex(), 2);
}

QTEST_MAIN(LibraryFollowerTest)
#include "tst_library_follower.moc"
