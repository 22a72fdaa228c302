// The store's plans for every change of the library's tree: each computed from the folders on disk, each
// file step made to fail in turn (done and undone), the folder found as it was, name for name and byte
// for byte; the names a plan makes pass the one name rule; a template another editor holds is left alone.
#include <QtTest>

#include "library/NameRule.h"
#include "library/ObjectNames.h"
#include "store/FileSteps.h"
#include "store/Library.h"
#include "store/LibraryPlans.h"

using Place = store::EntryPlace;

namespace {
// Every entry under `root` with its bytes, sorted: what a file manager would show.
QStringList snapshot(const QString& root) {
    QStringList entries;
    // Hidden and System entries are walked too, so a stray dot file or special entry left behind
    // by a failed step still makes two snapshots differ; Subdirectories walks the whole tree.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Paths are kept relative to the root so the entries name what is inside the library, not
        // where the temporary folder happens to be.
        const QString rel = QDir(root).relativeFilePath(path);
        QFile file(path);
        // A folder gets a trailing slash and no bytes, so an empty folder left or lost shows as a
        // difference; a file carries its bytes in hex, so a changed content shows even when every
        // name is the same.
        if (QFileInfo(path).isDir())
            entries.append(rel + u'/');
        else if (file.open(QIODevice::ReadOnly))
            entries.append(rel + u'=' + QString::fromLatin1(file.readAll().toHex()));
        else
            entries.append(rel + QStringLiteral("=<unreadable>"));
    }
    // QDirIterator gives no set order, so the list is sorted before two snapshots are compared.
    entries.sort();
    return entries;
}

// Makes every missing parent folder first, so a test can place a file at any depth with one call.
void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A QVERIFY failure here returns from this helper only; the test is marked failed and goes on
    // from the caller.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The real file system, with the `failAt`-th step (counted from 1) refused before it is done; the steps
// that take the others back after it go through.
class FailingOperations : public store::FileOperations {
public:
    // A failAt of zero, or above the number of runs, refuses nothing and every step reaches the
    // disk.
    explicit FailingOperations(int failAt)
        : failAt_(failAt) {}
    // The count covers every run, the taking-back steps included: with failAt 2 and a three-step
    // plan, run 1 reaches the disk, run 2 is refused untouched, and runs 3 and on, which take run
    // 1 back, reach the disk again.
    QString run(store::FileStep& step) override {
        ++count_;
        if (count_ == failAt_)
            return QStringLiteral("panne simulée à l'étape %1").arg(count_);
        return store::diskOperations().run(step);
    }
    // Number of runs so far, including the refused one.
    int count() const { return count_; }

private:
    int failAt_;
    int count_ = 0;
};

using Make = std::function<store::Plan(const store::LibraryPlans&)>;
} // namespace
// Registers the plan factory so it can be a QTest data column; the macro has to stand at global
// scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(Make)

class LibraryPlansTest : public QObject {
    Q_OBJECT
private slots:
    // Called before each test function and before each data row, so every row starts from a fresh
    // tree.
    void init();
    void eachStepFailsInTurn_data();
    void eachStepFailsInTurn();
    void computedFromTheFolderNow();
    void namesMadeAreValid_data();
    void namesMadeAreValid();
    void heldTemplatesAreLeftAlone_data();
    void heldTemplatesAreLeftAlone();

private:
    QString lib() const { return dir_->filePath(QStringLiteral("Gabarit")); }
    void file(const QString& relative, const QByteArray& bytes = "x") const {
        write(lib() + u'/' + relative, bytes);
    }
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QTemporaryDir> data_;
};

void LibraryPlansTest::init() {
    // Reassigning drops the previous QTemporaryDir, which deletes its folder and all a previous
    // row left in it.
    dir_ = std::make_unique<QTemporaryDir>();
    data_ = std::make_unique<QTemporaryDir>();
    // Points the XDG data location at a temporary folder, so anything resolved from XDG_DATA_HOME
    // during the test lands there and not in the user's home.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data_->path()));
    file(QStringLiteral("Cobol/Batch/F010-Lecture.txt"), "       READ F.\r\n");
    file(QStringLiteral("Cobol/Batch/F020-\xc3\x89"
                        "criture.txt"),
         "       WRITE R.\r\n");
    // A separator row: its title is all dashes and its file is empty.
    file(QStringLiteral("Cobol/Batch/F030--------.txt"), "");
    file(QStringLiteral("Cobol/Batch/F040-Fin.txt"), "       STOP RUN.\r\n");
    // A file without the sort key prefix, kept in the folder so plans have to step around it.
    file(QStringLiteral("Cobol/Batch/Notes.txt"), "notes");
    file(QStringLiteral("Cobol/Online/F010-Ecran.txt"), "SEND MAP\r\n");
    // Keys without room between them, and a language whose end is full.
    file(QStringLiteral("Scripts/Serre/F010-A.txt"), "a");
    file(QStringLiteral("Scripts/Serre/F011-B.txt"), "b");
    file(QStringLiteral("Scripts/Serre/F012-C.txt"), "c");
    // F997 to F999 leave no key after the last row, so anything added to the end of Plein has to
    // renumber.
    file(QStringLiteral("Scripts/Plein/F997-X.txt"), "x");
    file(QStringLiteral("Scripts/Plein/F998-Y.txt"), "y");
    file(QStringLiteral("Scripts/Plein/F999-Z.txt"), "z");
    // A name holding a colon, the entry the makeValid row turns into a valid one; it sits in the
    // full language, so that plan renumbers too.
    file(QStringLiteral("Scripts/Plein/a:b.txt"), "hidden");
}

// Each row is a plan factory and the exact number of file steps that plan should hold.
void LibraryPlansTest::eachStepFailsInTurn_data() {
    QTest::addColumn<Make>("make");
    QTest::addColumn<int>("steps");
    const Place lecture{QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F010-Lecture.txt")};
    const Place a{QStringLiteral("Scripts"), QStringLiteral("Serre"), QStringLiteral("F010-A.txt")};
    const Place b{QStringLiteral("Scripts"), QStringLiteral("Serre"), QStringLiteral("F011-B.txt")};
    const Place c{QStringLiteral("Scripts"), QStringLiteral("Serre"), QStringLiteral("F012-C.txt")};
    // Empty file name: the place is the language folder itself; an empty language as well names
    // the category.
    const Place serre{QStringLiteral("Scripts"), QStringLiteral("Serre"), {}};
    const auto row = [](const char* name, int steps, Make make) {
        QTest::newRow(name) << std::move(make) << steps;
    };
    row("new category", 2, [](const auto& p) { return p.newCategory(QStringLiteral("Tests")); });
    row("new language", 2,
        [](const auto& p) { return p.newLanguage(QStringLiteral("Cobol"), QStringLiteral("Ecrans")); });
    // F010, F011 and F012 are adjacent, so a new object after F010-A finds no free key in between
    // and the plan renumbers.
    row("new object, renumbered", 3,
        [a](const auto& p) { return p.newObject(a, QStringLiteral("Nouveau")); });
    row("new separator, renumbered", 3, [a](const auto& p) { return p.newSeparator(a); });
    row("rename an object", 1,
        [lecture](const auto& p) { return p.rename(lecture, QStringLiteral("Entrée")); });
    row("rename a category", 1, [](const auto& p) {
        return p.rename({QStringLiteral("Scripts"), {}, {}}, QStringLiteral("Outils"));
    });
    row("duplicate, renumbered", 3, [a](const auto& p) { return p.duplicate(a); });
    row("trash an object", 1, [lecture](const auto& p) { return p.trash(lecture); });
    row("trash a language", 1, [serre](const auto& p) { return p.trash(serre); });
    // -1 moves the row one place up, above F011-B.
    row("move up, renumbered", 2, [c](const auto& p) { return p.move(c, -1); });
    // Moving into Plein, whose keys run up to F999, needs room made first, hence four steps.
    row("move to a full language, renumbered", 4, [lecture](const auto& p) {
        return p.moveTo(lecture, QStringLiteral("Scripts"), QStringLiteral("Plein"));
    });
    // Dropped on the row B: C takes a place beside B in the same language.
    row("dropped on a row, renumbered", 2, [b, c](const auto& p) { return p.drop(c, b); });
    row("dropped on a category", 4, [lecture](const auto& p) {
        return p.drop(lecture, {QStringLiteral("Scripts"), QStringLiteral("Plein"), {}});
    });
    row("made valid, renumbered", 4, [](const auto& p) {
        return p.makeValid({QStringLiteral("Scripts"), QStringLiteral("Plein"), QStringLiteral("a:b.txt")});
    });
}

// Each row checks that a plan fails cleanly at every step, succeeds whole, undoes cleanly at every
// step, undoes whole and redoes.
void LibraryPlansTest::eachStepFailsInTurn() {
    QFETCH(Make, make);
    QFETCH(int, steps);
    const store::Library library(lib());
    const QStringList before = snapshot(lib());
    // The library is read before the snapshot and the plan after, so the plan sees exactly the
    // tree the snapshot holds.
    const store::Plan plan = make(store::LibraryPlans(library));
    QVERIFY2(plan.ok(), qPrintable(plan.refusal));
    QCOMPARE(plan.steps.size(), steps);
    QVERIFY(!plan.text.isEmpty() && !plan.message.isEmpty() && !plan.paths.isEmpty());
    // Done: each step in turn fails, and the folder is as it was.
    for (int k = 1; k <= steps; ++k) {
        // carryOut takes the list as an lvalue, so each try starts from its own copy of plan.steps
        // rather than from a list a previous try may have touched.
        QList<store::FileStep> todo = plan.steps;
        FailingOperations failing(k);
        // A non-empty return is the failure said; the snapshot after it must match the one before,
        // so every step done before the refused one was taken back.
        QVERIFY(!store::carryOut(todo, failing).isEmpty());
        QCOMPARE(snapshot(lib()), before);
    }
    // The list the successful run went through is kept, since the undo is derived from it.
    QList<store::FileStep> done = plan.steps;
    QCOMPARE(store::carryOut(done, store::diskOperations()), QString());
    const QStringList after = snapshot(lib());
    // The plan must change something, otherwise the undo checks below would compare a state with
    // itself.
    QVERIFY(after != before);
    // Undone: the same, from the changed folder.
    for (int k = 1; k <= steps; ++k) {
        // The inverse is rebuilt for each try, from the same successful run, so every try undoes
        // from the changed folder.
        QList<store::FileStep> back = store::inverse(done);
        FailingOperations failing(k);
        QVERIFY(!store::carryOut(back, failing).isEmpty());
        QCOMPARE(snapshot(lib()), after);
    }
    QList<store::FileStep> back = store::inverse(done);
    QCOMPARE(store::carryOut(back, store::diskOperations()), QString());
    QCOMPARE(snapshot(lib()), before);
    // Redone from what the undo did.
    QList<store::FileStep> again = store::inverse(back);
    QCOMPARE(store::carryOut(again, store::diskOperations()), QString());
    QCOMPARE(snapshot(lib()), after);
}

// Plans are built from one Library object, yet must read the folder when each plan is asked for,
// not when the object was made.
void LibraryPlansTest::computedFromTheFolderNow() {
    const store::Library library(lib());
    const store::LibraryPlans plans(library);
    const Place ecriture{QStringLiteral("Cobol"), QStringLiteral("Batch"),
                         QStringLiteral("F020-\xc3\x89"
                                        "criture.txt")};
    // Planned once the folder changed behind any listing: the key taken meanwhile is seen.
    file(QStringLiteral("Cobol/Batch/F025-Autre.txt"));
    // The file F025 was written after the Library and plans were made; a plan that used an older
    // listing could pick key 025 for the new object.
    store::Plan plan = plans.newObject(ecriture, QStringLiteral("Nouveau"));
    QVERIFY(plan.ok());
    QList<store::FileStep> steps = plan.steps;
    QCOMPARE(store::carryOut(steps, store::diskOperations()), QString());
    QStringList keys;
    // Keyed names only: Notes.txt has no sort key and is left out.
    for (const QString& name : QDir(lib() + QStringLiteral("/Cobol/Batch")).entryList(QDir::Files))
        if (store::sortKeyOf(name) >= 0)
            keys.append(name.left(4));
    // Any key taken twice makes the set smaller than the list: two files starting with F025 give
    // one entry less.
    QCOMPARE(keys.size(), QSet<QString>(keys.cbegin(), keys.cend()).size());
    // A row that went away since it was listed is said, not acted on.
    QVERIFY(!plans
                 .rename({QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F099-Parti.txt")},
                         QStringLiteral("X"))
                 .ok());
}

// Each row is a hand-made entry name and the plan asked for it: made valid, or duplicated.
void LibraryPlansTest::namesMadeAreValid_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("operation");
    // Names a user could not type but a file manager made: made valid, never invalid after 999 tries.
    QTest::newRow("a tab in the title") << QStringLiteral("F020-a\tb.txt") << QStringLiteral("valid");
    QTest::newRow("Windows characters") << QStringLiteral("Notes: <à faire>?.txt") << QStringLiteral("valid");
    QTest::newRow("a trailing dot") << QStringLiteral("Xfin..txt") << QStringLiteral("valid");
    QTest::newRow("nothing but refused characters")
        << QStringLiteral("F030-***.txt") << QStringLiteral("valid");
    // F030- plus 240 letters plus .txt is 249 bytes, so a duplicate's name has little room to grow
    // before the 255-byte limit checked below.
    QTest::newRow("a title filling the name")
        << QStringLiteral("F030-") + QString(240, u'L') + QStringLiteral(".txt")
        << QStringLiteral("duplicate");
}

void LibraryPlansTest::namesMadeAreValid() {
    QFETCH(QString, entry);
    QFETCH(QString, operation);
    const QString batch = lib() + QStringLiteral("/Cobol/Batch/");
    write(batch + entry, "x");
    // Every candidate a loop would try is taken already.
    const QString base = QStringLiteral("a-b");
    for (int n = 2; n <= 999; ++n)
        write(batch + store::objectFileName(500 + (n % 400), base + QStringLiteral(" %1").arg(n)), "");
    if (entry.contains(u'\t'))
        write(batch + store::objectFileName(499, base), ""); // none left: refused with the reason
    const store::Library library(lib());
    const store::Plan plan = operation == QLatin1String("valid")
                                 ? store::LibraryPlans(library).makeValid(
                                       {QStringLiteral("Cobol"), QStringLiteral("Batch"), entry})
                                 : store::LibraryPlans(library).duplicate(
                                       {QStringLiteral("Cobol"), QStringLiteral("Batch"), entry});
    // A refused plan is allowed only when it gives a reason and holds no step.
    if (!plan.ok()) {
        QVERIFY(!plan.refusal.isEmpty()); // said, with nothing done
        QVERIFY(plan.steps.isEmpty());
        return;
    }
    // The name the plan reports having made, reduced to its file name.
    const QString made = QFileInfo(plan.done.fileName).fileName();
    QVERIFY2(library::checkName(library::objectTitle(made)).ok(), qPrintable(made));
    // Counted in encoded bytes, not characters, against the 255-byte limit of common file systems.
    QVERIFY2(QFile::encodeName(made).size() <= 255, qPrintable(made));
    QList<store::FileStep> steps = plan.steps;
    QCOMPARE(store::carryOut(steps, store::diskOperations()), QString());
    QVERIFY(QFileInfo::exists(batch + made));
}

// Every row reaches F011-B: itself, through its language or category, or by renumbering its
// neighbours.
void LibraryPlansTest::heldTemplatesAreLeftAlone_data() {
    QTest::addColumn<Make>("make");
    const Place a{QStringLiteral("Scripts"), QStringLiteral("Serre"), QStringLiteral("F010-A.txt")};
    const Place b{QStringLiteral("Scripts"), QStringLiteral("Serre"), QStringLiteral("F011-B.txt")};
    const auto row = [](const char* name, Make make) { QTest::newRow(name) << std::move(make); };
    row("renamed", [b](const auto& p) { return p.rename(b, QStringLiteral("Bis")); });
    row("trashed", [b](const auto& p) { return p.trash(b); });
    row("its language trashed", [](const auto& p) {
        return p.trash({QStringLiteral("Scripts"), QStringLiteral("Serre"), {}});
    });
    row("its category renamed", [](const auto& p) {
        return p.rename({QStringLiteral("Scripts"), {}, {}}, QStringLiteral("Outils"));
    });
    row("moved up", [b](const auto& p) { return p.move(b, -1); });
    row("moved away",
        [b](const auto& p) { return p.moveTo(b, QStringLiteral("Cobol"), QStringLiteral("Batch")); });
    row("renumbered by a new object", [a](const auto& p) { return p.newObject(a, QStringLiteral("N")); });
    row("renumbered by a duplicate", [a](const auto& p) { return p.duplicate(a); });
}

void LibraryPlansTest::heldTemplatesAreLeftAlone() {
    QFETCH(Make, make);
    const store::Library library(lib());
    const QString held = lib() + QStringLiteral("/Scripts/Serre/F011-B.txt");
    // The second argument says who holds a path; an empty string means nobody, so only F011-B is
    // held.
    const store::LibraryPlans plans(library, [held](const QString& path) {
        return path == held ? QStringLiteral("marie (poste-3)") : QString();
    });
    const store::Plan plan = make(plans);
    // The plan is refused whole, names the holder, and holds no step at all, not even for the
    // files nobody holds.
    QVERIFY(!plan.ok());
    QVERIFY2(plan.refusal.contains(QStringLiteral("marie (poste-3)")), qPrintable(plan.refusal));
    QVERIFY(plan.steps.isEmpty());
    // Nobody holding it, the same plan goes through.
    QVERIFY(make(store::LibraryPlans(library)).ok());
}

// Runs the tests with a QCoreApplication: no window system is needed.
QTEST_GUILESS_MAIN(LibraryPlansTest)
#include "tst_library_plans.moc"
