/*
 * Checks store::Library without a window: how it lists categories, languages and object rows, and
 * how read() reports failure or shapes a template's text. Each test builds its own tree under a
 * QTemporaryDir through write(), then opens a fresh store::Library on that path and compares what
 * comes back. The last test checks that the temporary files an interrupted save leaves are kept
 * out of listings and library checks. It also checks that only a stale one is deleted by
 * platform::removeStaleTemporaryFiles.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "library/TemplateText.h"
#include "platform/TextFiles.h"
#include "store/Library.h"
#include "store/LibraryCheck.h"

using library::RowKind;
using store::ReadFailure;

// The library store without a window: what every front end lists and reads.
class Store : public QObject {
    Q_OBJECT
private slots:
    void listsAsTheWindowShows();
    void notListed_data();
    void notListed();
    void readFailures_data();
    void readFailures();
    void readShapes();
    void ourTemporaryFilesAreNeitherListedNorKept();

private:
    // Missing parent folders are made first, so callers can name deep paths such as
    // "Cobol/Batch/F010-A.txt" directly; a short write fails the test through the size comparison.
    static void write(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
};

// One language folder holds two keyed templates, a separator name, a name not starting with F, and
// a dot file; dot folders sit at the root and inside a category.
void Store::listsAsTheWindowShows() {
    QTemporaryDir dir;
    const QString lang = dir.path() + "/Cobol/Batch/";
    write(lang + "F200-Alpha.txt", "a");
    write(lang + "F100-Zeta.txt", "z");
    write(lang + "F050--------.txt", "");
    write(lang + "G070-Pas F.txt", "");
    write(lang + ".DS_Store", "");
    QVERIFY(QDir().mkpath(dir.path() + "/.git"));
    QVERIFY(QDir().mkpath(dir.path() + "/Scripts/.hidden"));
    const store::Library lib(dir.path());
    // ".git" at the root is not a category, so only the two plain folders come back, in name
    // order.
    QCOMPARE(lib.categories().names, (QStringList{"Cobol", "Scripts"}));
    // Asking with "cobol" in lower case still finds the row of "Cobol", row 0.
    QCOMPARE(lib.categories("cobol", true).rememberedRow, 0);
    // A dot-named folder inside a category still appears among its languages, unlike a dot-named
    // folder at the root.
    QCOMPARE(lib.languages("Scripts").names, QStringList{".hidden"});
    const store::ObjectListing listing = lib.objects("Cobol", "Batch");
    QVERIFY(listing.listed);
    QStringList names;
    QList<RowKind> kinds;
    for (const library::ObjectRow& row : listing.rows) {
        names << row.fileName;
        kinds << row.kind;
    }
    // Rows come in file-name order (F050 < F100 < F200 < G070), not in title order, so "Zeta"
    // lists before "Alpha".
    QCOMPARE(names, (QStringList{"F050--------.txt", "F100-Zeta.txt", "F200-Alpha.txt", "G070-Pas F.txt"}));
    // The all-hyphen title makes F050 a separator, and the name starting with G is listed but
    // refused.
    QCOMPARE(kinds,
             (QList<RowKind>{RowKind::Separator, RowKind::Template, RowKind::Template, RowKind::Refused}));
    // Only the dot file is reported as hidden, and it must carry a reason.
    QCOMPARE(listing.hidden.size(), 1);
    QCOMPARE(listing.hidden[0].name, QStringLiteral(".DS_Store"));
    QVERIFY(!listing.hidden[0].reason.isEmpty());
}

// Each row names a category and language for which objects() must answer "not listed" with no
// rows.
void Store::notListed_data() {
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("language");
    QTest::newRow("empty category") << ""
                                    << "Batch";
    QTest::newRow("missing language") << "Cobol"
                                      << "Absent";
    QTest::newRow("language that is a file") << "Cobol"
                                             << "Fichier";
    QTest::newRow("hidden language") << "Cobol"
                                     << ".svn";
}

void Store::notListed() {
    QFETCH(QString, category);
    QFETCH(QString, language);
    QTemporaryDir dir;
    write(dir.path() + "/Cobol/Fichier", "x");
    write(dir.path() + "/Cobol/.svn/F010-A.txt", "x");
    write(dir.path() + "/Cobol/Batch/F010-A.txt", "x");
    // A fresh Library is built per call, so nothing is cached between the two lookups.
    const store::ObjectListing listing = store::Library(dir.path()).objects(category, language);
    QVERIFY(!listing.listed);
    QVERIFY(listing.rows.isEmpty());
    // The same tree does list Cobol/Batch, so a failure above comes from the arguments, not from
    // the setup.
    QVERIFY(store::Library(dir.path()).objects("Cobol", "Batch").listed);
}

// Each row reads one name from the Cobol/<language> folder built in readFailures() and gives the
// ReadFailure it must produce; "Parti" as a language is never created.
void Store::readFailures_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("name");
    QTest::addColumn<ReadFailure>("failure");
    QTest::newRow("readable") << "Batch"
                              << "F010-Bon.txt" << ReadFailure::None;
    QTest::newRow("language folder gone") << "Parti"
                                          << "F010-Bon.txt" << ReadFailure::NoLanguageFolder;
    QTest::newRow("name without F") << "Batch"
                                    << "G070-Pas F.txt" << ReadFailure::RefusedName;
    QTest::newRow("vanished") << "Batch"
                              << "F020-Parti.txt" << ReadFailure::Missing;
    QTest::newRow("folder named as a template") << "Batch"
                                                << "F030-Dossier.txt" << ReadFailure::NotAFile;
    QTest::newRow("over 32 MiB") << "Batch"
                                 << "F040-Gros.txt" << ReadFailure::TooLarge;
    QTest::newRow("no permission") << "Batch"
                                   << "F050-Ferme.txt" << ReadFailure::NoPermission;
    QTest::newRow("a link to nothing") << "Batch"
                                       << "F060-Perdu.txt" << ReadFailure::DanglingLink;
    QTest::newRow("a link to itself") << "Batch"
                                      << "F070-Boucle.txt" << ReadFailure::LinkLoop;
}

void Store::readFailures() {
    QFETCH(QString, language);
    QFETCH(QString, name);
    QFETCH(ReadFailure, failure);
    // Every row builds the whole set of broken files, but only the row's name is read.
    QTemporaryDir dir;
    const QString lang = dir.path() + "/Cobol/Batch/";
    write(lang + "F010-Bon.txt", "bon");
    write(lang + "G070-Pas F.txt", "g");
    QVERIFY(QDir().mkpath(lang + "F030-Dossier.txt"));
    write(lang + "F040-Gros.txt", "");
    // The file is grown to one byte past library::kTemplateSizeLimit without writing content, so
    // the size alone must trigger TooLarge.
    QVERIFY(QFile::resize(lang + "F040-Gros.txt", library::kTemplateSizeLimit + 1));
    // QFile::link(target, link): F060 points at "absent", which is never created.
    QVERIFY(QFile::link(lang + "absent", lang + "F060-Perdu.txt"));
    // F070 points at itself, so resolving it loops.
    QVERIFY(QFile::link(lang + "F070-Boucle.txt", lang + "F070-Boucle.txt"));
    write(lang + "F050-Ferme.txt", "secret");
    // Mode 0 removes every permission bit, including the owner's.
    QVERIFY(::chmod(QFile::encodeName(lang + "F050-Ferme.txt"), 0) == 0);
    // A superuser still opens a mode-0 file, so only this row is skipped, after probing with a
    // real open.
    if (name == "F050-Ferme.txt" && QFile(lang + name).open(QIODevice::ReadOnly))
        QSKIP("this user reads files without permission (superuser)");
    // An empty fourth argument means no line prefix, so a good read gives the file's text
    // unchanged as toPaste.
    const store::TemplateRead read = store::Library(dir.path()).read("Cobol", language, name, u"");
    QCOMPARE(read.failure, failure);
    // ok() must be true exactly when the failure is None, and text is only filled on success.
    QCOMPARE(read.ok(), failure == ReadFailure::None);
    QCOMPARE(read.text.toPaste, read.ok() ? QStringLiteral("bon") : QString());
    // readFailureText gives a message for every failure kind and nothing for None.
    QCOMPARE(store::readFailureText(failure).isEmpty(), read.ok());
}

// With "<User>-" as the line prefix, each line, including the empty one after the final LF, starts
// with the prefix, and CR LF and LF both become CR. The text's own "<User>" is already U19xxx in
// shaped, while toPaste also replaces the prefix's "<User>". "<Recup />" is left as is in both.
void Store::readShapes() {
    QTemporaryDir dir;
    write(dir.path() + "/Cobol/Batch/F010-A.txt", "<User> <Recup />\r\nB\n");
    const store::TemplateRead read =
        store::Library(dir.path()).read("Cobol", "Batch", "F010-A.txt", u"<User>-");
    QVERIFY(read.ok());
    QCOMPARE(read.text.shaped, QStringLiteral("<User>-U19xxx <Recup />\r<User>-B\r<User>-"));
    QCOMPARE(read.text.toPaste, QStringLiteral("U19xxx-U19xxx <Recup />\rU19xxx-B\rU19xxx-"));
}

QTEST_MAIN(Store)
// A save killed before its rename leaves "<name>.quipstack-<host>-<pid>.tmp" beside the template: no list,
// no check shows it, and the editor removes it once its writer is gone (a running writer keeps it).
void Store::ourTemporaryFilesAreNeitherListedNorKept() {
    QTemporaryDir dir;
    const QString lang = dir.path() + "/Cobol/Batch/";
    write(lang + "F010-A.txt", "a");
    // The child exits at once and is reaped, so its pid names no running process.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0); // a process id that no longer runs
    // The name this process would use, carrying this host and this pid.
    const QString ours = platform::temporaryFileName(QStringLiteral("F010-A.txt"));
    // The same name with the reaped child's pid, as left by a writer that is gone.
    const QString gone = QString(ours).replace(QString::number(::getpid()) + QStringLiteral(".tmp"),
                                               QString::number(child) + QStringLiteral(".tmp"));
    // A name from another host, whose pid cannot be checked from here.
    const QString otherHost = QStringLiteral("F010-A.txt.quipstack-ailleurs-%1.tmp").arg(child);
    write(lang + ours, "moitié");
    write(lang + gone, "moitié");
    write(lang + otherHost, "moitié");
    const store::Library lib(dir.path());
    const store::ObjectListing listing = lib.objects("Cobol", "Batch");
    // None of the three temporary files becomes a row or a hidden entry, and the library check
    // reports nothing.
    QCOMPARE(listing.rows.size(), 1);
    QCOMPARE(listing.rows[0].fileName, QStringLiteral("F010-A.txt"));
    QVERIFY(listing.hidden.isEmpty());
    QCOMPARE(store::libraryProblems(lib), QStringList());

    // Only the file of the dead local writer may go; ours is still running and the other host's is
    // left alone.
    platform::removeStaleTemporaryFiles(lang);
    // The listing is sorted before comparing, since QDir's order need not match the literal list.
    QStringList left = QDir(lang).entryList(QDir::Files | QDir::Hidden);
    QStringList kept{"F010-A.txt", ours, otherHost};
    left.sort();
    kept.sort();
    QCOMPARE(left, kept);
}

#include "tst_store.moc"
