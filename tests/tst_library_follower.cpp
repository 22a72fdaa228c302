// The main window follows its library while it runs: changes made by the editor or any other program show
// within a second, the choices in sight kept where they still exist.
#include <QtTest>

#include "app/LibraryFollower.h"
#include "app/WColler.h"
#include "platform/PathWatcher.h"
#include "support/Sandbox.h"
#include "support/WindowHelpers.h"
#include "ui/Controls.h"

class LibraryFollowerTest : public QObject {
    Q_OBJECT
private slots:
    void changesShowWithinASecond();
    void networkFolderIsPolled();
};

namespace {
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
    // The chosen object renamed away: nothing chosen, the others listed.
    QVERIFY(QFile::rename(box.library() + QStringLiteral("/Cobol/Batch/F020-Fin.txt"),
                          box.library() + QStringLiteral("/Cobol/Batch/F030-Fin.txt")));
    QTRY_VERIFY_WITH_TIMEOUT(rowOf(*w, QStringLiteral("F030-Fin.txt")) == 2, 1000);
    QCOMPARE(w->LbObjet()->listIndex(), -1);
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
    box.writeFile(QStringLiteral("Gabarit/Cobol/Batch/F015-Milieu.txt"), "x");
    // A generous bound: the suite runs beside other tests on two cores.
    QTRY_VERIFY_WITH_TIMEOUT(changed.size() >= 1, 5000);
    QTRY_VERIFY(rowOf(*w, QStringLiteral("F015-Milieu.txt")) == 1);
}

QTEST_MAIN(LibraryFollowerTest)
#include "tst_library_follower.moc"
