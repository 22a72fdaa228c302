// `quipstack check` run as a git hook runs it: the built program, no display, on a table of broken
// libraries, each with the exact lines and status expected; and the sample library clean.
#include <fcntl.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

namespace {

// Status stays -1 unless run fills it; out and err keep the raw bytes of each stream, so the
// comparisons below are byte for byte.
struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Starts the built program named by QUIPSTACK_EXECUTABLE with these words and waits for it, at
// most 60 000 ms, then reads the exit code and both streams.
Run run(const QStringList& words) {
    QProcess process;
    process.start(QStringLiteral(QUIPSTACK_EXECUTABLE), words);
    process.waitForFinished(60000);
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// Path inside the library ("/" at the end: a folder) and content ("link:T": a symbolic link to T).
using Files = QList<std::pair<QString, QByteArray>>;

// The status check gives when it reports at least one problem; the help text is expected to name
// it as well.
constexpr int kProblemsFound = 9;
// Two COBOL lines with CR LF breaks, well inside column 72, used wherever a template should raise
// nothing.
const QByteArray kClean = "       DISPLAY 'OK'.\r\n      * commentaire\r\n";

} // namespace

class TestCheckCommand : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the files to create under the library, the words after --library, the exact
    // standard output and the exit status.
    void brokenLibraries_data() {
        QTest::addColumn<Files>("files");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("expectedOut");
        QTest::addColumn<int>("expectedStatus");

        // Two clean templates in two categories. The clean row shows that they alone give no
        // output and status 0, and most rows add their own files to them.
        const Files base = {
            {QStringLiteral("Cobol/Batch/F010-Paragraphe.txt"), kClean},
            {QStringLiteral("Scripts/Shell/F010-Boucle.txt"), "for f in *; do\n  echo\ndone\n"}};
        const auto with = [&base](const Files& more) { return base + more; };
        QTest::newRow("clean") << base << QStringList() << QByteArray() << 0;
        // The fifth character, index 4, is S here, not the hyphen the listing needs.
        QTest::newRow("name without a hyphen in 5th place")
            << with({{QStringLiteral("Cobol/Batch/F020Section.txt"), kClean}}) << QStringList()
            << QByteArray(
                   "Cobol/Batch/F020Section.txt: non listé : le cinquième caractère n'est pas un tiret\n")
            << kProblemsFound;
        // Two reader rules: a name must start with F and end in .txt. The whole output is
        // compared, so the order of the lines counts.
        QTest::newRow("names the reader refuses")
            << with({{QStringLiteral("Cobol/Batch/G020-Section.txt"), kClean},
                     {QStringLiteral("Cobol/Batch/F030-Notes.doc"), kClean}})
            << QStringList()
            << QByteArray("Cobol/Batch/F030-Notes.doc: non lu : le nom ne finit pas par .txt\n"
                          "Cobol/Batch/G020-Section.txt: non lu : le nom ne commence pas par F\n")
            << kProblemsFound;
        // A trailing slash makes a folder, and the word sparse makes a file one byte past 32 MiB,
        // both under template names.
        QTest::newRow("a folder named like a template, over the size limit")
            << with({{QStringLiteral("Cobol/Batch/F020-Dossier.txt/"), {}},
                     {QStringLiteral("Cobol/Batch/F030-Enorme.txt"), QByteArray("sparse")}})
            << QStringList()
            << QByteArray("Cobol/Batch/F020-Dossier.txt: non lu : ce gabarit n'est pas un fichier\n"
                          "Cobol/Batch/F030-Enorme.txt: non lu : ce gabarit dépasse 32 Mio\n")
            << kProblemsFound;
        // The folder's problem comes before those of the files, and the tab shows in the output as
        // a backslash and a t.
        QTest::newRow("names a Windows share refuses, as the editor does")
            << with({{QStringLiteral("Cobol/Batch/F020-E:S.txt"), kClean},
                     {QStringLiteral("Cobol/Batch/F030-Fin..txt"), kClean},
                     {QStringLiteral("Cobol/Batch/F040-a\tb.txt"), kClean},
                     {QStringLiteral("Cobol/Lot?/F010-A.txt"), kClean}})
            << QStringList()
            << QByteArray(
                   "Cobol/Lot?: nom refusé : un partage Windows refuse le caractère « ? »\n"
                   "Cobol/Batch/F020-E:S.txt: titre refusé : un partage Windows refuse le caractère « : »\n"
                   "Cobol/Batch/F030-Fin..txt: titre refusé : un partage Windows refuse un nom qui finit "
                   "par « . »\n"
                   "Cobol/Batch/F040-a\\tb.txt: titre refusé : il contient le caractère de contrôle "
                   "U+0009\n")
            << kProblemsFound;
        // f010 and F010 are one sort key once letter case is ignored; the line is about
        // F010-Paragraphe.txt and names the other file.
        QTest::newRow("one sort key twice, letter case ignored")
            << with({{QStringLiteral("Cobol/Batch/f010-Autre.txt"), kClean}}) << QStringList()
            << QByteArray("Cobol/Batch/F010-Paragraphe.txt: a la clé de tri « F010 » de « f010-Autre.txt »\n")
            << kProblemsFound;
        // A clash at the category, language and file level each gives one line.
        QTest::newRow("names equal but for letter case, at every level")
            << with({{QStringLiteral("Scripts/Shell/F010-BOUCLE.txt"), "x\n"},
                     {QStringLiteral("COBOL/Batch/F010-A.txt"), kClean},
                     {QStringLiteral("Scripts/SHELL/F010-A.txt"), "x\n"}})
            << QStringList()
            << QByteArray(
                   "Cobol: ne diffère de « COBOL » que par la casse\n"
                   "Scripts/Shell: ne diffère de « SHELL » que par la casse\n"
                   "Scripts/Shell/F010-Boucle.txt: ne diffère de « F010-BOUCLE.txt » que par la casse\n")
            << kProblemsFound;
        // F020 has two CR LF breaks and one LF, hence the counts; in F030 only the second line's
        // byte is reported.
        QTest::newRow("mixed line endings, bytes undefined in Windows-1252")
            << with({{QStringLiteral("Scripts/Shell/F020-Melange.txt"), "a\r\nb\nc\r\n"},
                     {QStringLiteral("Scripts/Shell/F030-Octets.txt"), "echo \x80\r\necho \x81\r\n"}})
            << QStringList()
            << QByteArray("Scripts/Shell/F020-Melange.txt: fins de ligne mêlées (2 CR+LF, 1 LF, 0 CR)\n"
                          "Scripts/Shell/F030-Octets.txt: ligne 2 : l'octet 0x81 n'a pas de caractère en "
                          "Windows-1252\n")
            << kProblemsFound;
        // The window's column rule at its first look: a "*" where the template puts it moves nothing, and
        // "<Recup />" is taken out by the copy.
        const QByteArray wide = "       DISPLAY '" + QByteArray(60, 'X') +
                                "'.\r\n   *  colonne 4\r\n"
                                "       MOVE <Recup />" +
                                QByteArray(60, 'Y') + "\r\n";
        QTest::newRow("COBOL columns, in a COBOL category only")
            << with({{QStringLiteral("Cobol/Batch/F020-Large.txt"), wide},
                     {QStringLiteral("Scripts/Shell/F020-Large.txt"), wide}})
            << QStringList()
            << QByteArray(
                   "Cobol/Batch/F020-Large.txt: ligne 1 : dépasse la colonne 72 (finit en colonne 78)\n")
            << kProblemsFound;
        // A lock file, .gitattributes and the .git folder raise nothing; a language folder whose
        // name starts with a dot is reported.
        QTest::newRow("dot names: lock files and git's files pass, a dot language does not")
            << with({{QStringLiteral("Cobol/Batch/.~lock.F010-Paragraphe.txt#"), "alice\n"},
                     {QStringLiteral(".gitattributes"), "* -text\n"},
                     {QStringLiteral(".git/HEAD"), "ref: refs/heads/main\n"},
                     {QStringLiteral("Cobol/.brouillon/F010-A.txt"), kClean}})
            << QStringList()
            << QByteArray("Cobol/.brouillon: ne liste aucun objet : le nom du langage commence par « . »\n")
            << kProblemsFound;
        // A leftover temporary file of a save is not a template: no output and status 0.
        QTest::newRow("a killed save's temporary file passes")
            << with({{QStringLiteral("Cobol/Batch/F010-Paragraphe.txt.quipstack-poste-4242.tmp"), "moi"}})
            << QStringList() << QByteArray() << 0;
        // The same folder name, once with a precomposed É and once as E plus a combining accent;
        // the expected line holds the UTF-8 bytes of both forms.
        QTest::newRow("names equal but for Unicode normalisation")
            << with({{QStringLiteral("Scripts/\u00C9lan/F010-A.txt"), "x\n"},
                     {QStringLiteral("Scripts/E\u0301lan/F010-A.txt"), "x\n"}})
            << QStringList()
            << QByteArray(
                   "Scripts/\xC3\x89lan: ne diffère de « E\xCC\x81lan » que par la normalisation Unicode\n")
            << kProblemsFound;
        // What the window refuses, dims or shows otherwise than written, and what the copy changes: each said
        // once, by the reader's and the editor's own rules.
        const QByteArray bad = "       DISPLAY 'ok'.\r\n";
        // The NUL file's line is built with an explicit length of 13, because the literal holds a
        // NUL byte that would end it otherwise. F040 has one UTF-8 line and one line that is not
        // UTF-8, so the whole file is read as Windows-1252.
        QTest::newRow("what the window and the copy change in a template's bytes")
            << with({{QStringLiteral("Cobol/Batch/F020-Marque.txt"),
                      "\xEF\xBB\xBF" + bad + "      * Caf\xE9\r\n"},
                     {QStringLiteral("Cobol/Batch/F030-Nul.txt"), bad + QByteArray("      * a\0b\r\n", 13)},
                     {QStringLiteral("Cobol/Batch/F040-Melange.txt"),
                      bad + "      * Caf\xC3\xA9\r\n      * Caf\xE9\r\n"}})
            << QStringList()
            << QByteArray(
                   "Cobol/Batch/F020-Marque.txt: ligne 2 : octets qui ne sont pas de l'UTF-8 après la "
                   "marque UTF-8 : la fenêtre et la copie les remplacent par « \xEF\xBF\xBD », et "
                   "l'éditeur ouvre le gabarit en lecture seule\n"
                   "Cobol/Batch/F030-Nul.txt: ligne 2 : octet nul (0x00) : un texte n'en contient pas, et "
                   "le programme où l'on colle coupe souvent la ligne à cet endroit\n"
                   "Cobol/Batch/F040-Melange.txt: UTF-8 et Windows-1252 mêlés : la ligne 2 est en UTF-8, "
                   "la ligne 3 non ; tout le gabarit est lu en Windows-1252 et « é » s'affiche « Ã© »\n")
            << kProblemsFound;
        // The line break in the name shows as a backslash and an n. F040-PARAGRAPHE.txt differs
        // from F010-Paragraphe.txt only by letter case and is named for sharing its title.
        QTest::newRow("names: an empty title, a line break, one title twice")
            << with({{QStringLiteral("Cobol/Batch/F020-.txt"), kClean},
                     {QStringLiteral("Cobol/Batch/F030-a\nb.txt"), kClean},
                     {QStringLiteral("Cobol/Batch/F040-PARAGRAPHE.txt"), kClean}})
            << QStringList()
            << QByteArray("Cobol/Batch/F020-.txt: titre refusé : il est vide\n"
                          "Cobol/Batch/F030-a\\nb.txt: titre refusé : il contient le caractère de contrôle "
                          "U+000A\n"
                          "Cobol/Batch/F040-PARAGRAPHE.txt: a le même titre que « F010-Paragraphe.txt » : la "
                          "liste montre deux fois « PARAGRAPHE » et `quipstack print` prend le premier\n")
            << kProblemsFound;
        // One link points to its own name and the other to a file that is never made.
        QTest::newRow("links: a loop and a link to nothing, neither said to have vanished")
            << with({{QStringLiteral("Cobol/Batch/F020-Boucle.txt"), "link:F020-Boucle.txt"},
                     {QStringLiteral("Cobol/Batch/F030-Perdu.txt"), "link:absent.txt"}})
            << QStringList()
            << QByteArray("Cobol/Batch/F020-Boucle.txt: non lu : ce gabarit est un lien qui mène à lui-même "
                          "(une boucle de liens)\n"
                          "Cobol/Batch/F030-Perdu.txt: non lu : ce gabarit est un lien vers un fichier qui "
                          "n'existe pas\n")
            << kProblemsFound;
        // The argument cobol/batch picks Cobol/Batch whatever the case; the same broken name under
        // Online is not read.
        QTest::newRow("one language, letter case ignored, others not read")
            << with({{QStringLiteral("Cobol/Batch/F020Section.txt"), kClean},
                     {QStringLiteral("Cobol/Online/F020Section.txt"), kClean}})
            << QStringList{QStringLiteral("cobol/batch")}
            << QByteArray(
                   "Cobol/Batch/F020Section.txt: non listé : le cinquième caractère n'est pas un tiret\n")
            << kProblemsFound;
        // A category alone takes all its languages: Online is reported and Scripts is not.
        QTest::newRow("one category")
            << with({{QStringLiteral("Cobol/Online/F020Section.txt"), kClean},
                     {QStringLiteral("Scripts/Shell/F020Section.txt"), kClean}})
            << QStringList{QStringLiteral("Cobol")}
            << QByteArray(
                   "Cobol/Online/F020Section.txt: non listé : le cinquième caractère n'est pas un tiret\n")
            << kProblemsFound;
        // --quiet prints nothing yet keeps status 9.
        QTest::newRow("--quiet: the status alone")
            << with({{QStringLiteral("Cobol/Batch/F020Section.txt"), kClean}})
            << QStringList{QStringLiteral("--quiet")} << QByteArray() << kProblemsFound;
        // An unknown category gives status 3 and, per the check below, one line on standard error.
        QTest::newRow("unknown category")
            << base << QStringList{QStringLiteral("Pascal")} << QByteArray() << 3;
        // An unknown option gives status 2, also with one error line.
        QTest::newRow("unknown option") << base << QStringList{QStringLiteral("--fix")} << QByteArray() << 2;
    }
    // Each row builds a fresh library in a temporary folder, runs check on it, and compares
    // stdout, the status and the count of stderr lines.
    void brokenLibraries() {
        QFETCH(Files, files);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, expectedOut);
        QFETCH(int, expectedStatus);
        QTemporaryDir root;
        const QString library = root.path() + QStringLiteral("/Gabarit");
        for (const auto& [path, content] : files) {
            const QString full = library + u'/' + path;
            // Paths ending in / are made as folders and get no content.
            if (path.endsWith(u'/')) {
                QVERIFY(QDir().mkpath(full));
                continue;
            }
            QVERIFY(QDir().mkpath(QFileInfo(full).path()));
            // QFile::link makes a symbolic link whose target is the text after link:, such as
            // F020-Boucle.txt.
            if (content.startsWith("link:")) {
                QVERIFY(QFile::link(QString::fromUtf8(content.mid(5)), full));
                continue;
            }
            QFile file(full);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // resize on an empty file grows it without writing, to 32 × 1024 × 1024 + 1 = 33 554
            // 433 bytes, one past the limit.
            if (content == "sparse")
                QVERIFY(file.resize(32 * 1024 * 1024 + 1)); // no disk used
            else
                file.write(content);
        }
        // --library always comes first, then the row's own words.
        const Run result =
            run(QStringList{QStringLiteral("check"), QStringLiteral("--library"), library} + arguments);
        QCOMPARE(result.out, expectedOut);
        QCOMPARE(result.status, expectedStatus);
        // Errors are one line on standard error; problems go to standard output only.
        QCOMPARE(result.err.count('\n'), expectedStatus == 2 || expectedStatus == 3 ? 1 : 0);
    }

    // A name whose bytes are no UTF-8 (Latin-1 "é" here) is invisible in the window and the editor: check
    // names it.
    void nameThatIsNotUtf8() {
        // The name is made with POSIX open on raw bytes, since it must hold a byte that is not
        // UTF-8. O_EXCL fails if the file is already there, and the file stays empty.
        QTemporaryDir root;
        const QByteArray folder = QFile::encodeName(root.path()) + "/Gabarit/Cobol/Batch";
        QVERIFY(QDir().mkpath(QFile::decodeName(folder)));
        const int fd = ::open((folder + "/F020-Caf\xE9.txt").constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        const Run result = run(
            {QStringLiteral("check"), QStringLiteral("--library"), root.path() + QStringLiteral("/Gabarit")});
        // The expected line has the replacement character where the byte stood; the whole output
        // goes into the failure message.
        QVERIFY2(result.out.contains("Cobol/Batch/F020-Caf\xEF\xBF\xBD.txt: le nom n'est pas de l'UTF-8"),
                 result.out.constData());
        QCOMPARE(result.status, kProblemsFound);
    }

    // Two objects one title reaches (a sync let both in; the editor refuses a second): `print` takes the
    // first without a word, so check names the other, for each way a title can match.
    void printReachesOneOfTwoTitles_data() {
        // second is the other file's name next to F010-Fin.txt; typed is the title given to print.
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("typed");
        QTest::newRow("the same title") << QStringLiteral("F020-Fin.txt") << QStringLiteral("Fin");
        QTest::newRow("letter case") << QStringLiteral("F020-FIN.txt") << QStringLiteral("fin");
        // Even with a G name, print still gives the F010 file and check names the other.
        QTest::newRow("a dimmed row") << QStringLiteral("G020-Fin.txt") << QStringLiteral("Fin");
    }
    void printReachesOneOfTwoTitles() {
        QFETCH(QString, second);
        QFETCH(QString, typed);
        QTemporaryDir root;
        const QString library = root.path() + QStringLiteral("/Gabarit");
        const QString folder = library + QStringLiteral("/Scripts/Shell/");
        QVERIFY(QDir().mkpath(folder));
        // F010-Fin.txt always holds premier and the other file holds second, so the output shows
        // which file print chose.
        for (const auto& [name, text] : {std::pair{QStringLiteral("F010-Fin.txt"), QByteArray("premier\n")},
                                         std::pair{second, QByteArray("second\n")}}) {
            QFile file(folder + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        const Run printed = run({QStringLiteral("print"), QStringLiteral("Scripts/Shell/") + typed,
                                 QStringLiteral("--library"), library});
        QCOMPARE(printed.out, QByteArray("premier\n"));
        const Run checked = run({QStringLiteral("check"), QStringLiteral("--library"), library});
        // check has to name the second file against F010-Fin.txt in each case and report problems.
        QVERIFY2(checked.out.contains("Scripts/Shell/" + second.toUtf8() +
                                      ": a le même titre que « F010-Fin.txt »"),
                 checked.out.constData());
        QCOMPARE(checked.status, kProblemsFound);
    }

    // Permissions cannot stop the superuser: only as another user.
    void unreadableTemplate() {
        if (::geteuid() == 0)
            QSKIP("the superuser reads every file");
        QTemporaryDir root;
        const QString path = root.path() + QStringLiteral("/Gabarit/Cobol/Batch/F010-Secret.txt");
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // Only the owner's write bit is left, so nobody but the superuser can read the file back.
        QVERIFY(file.setPermissions(QFileDevice::WriteOwner));
        const Run result = run(
            {QStringLiteral("check"), QStringLiteral("--library"), root.path() + QStringLiteral("/Gabarit")});
        QCOMPARE(
            result.out,
            QByteArray("Cobol/Batch/F010-Secret.txt: non lu : la lecture de ce gabarit n'est pas permise\n"));
        QCOMPARE(result.status, kProblemsFound);
    }

    // The sample library from QUIPSTACK_SAMPLES must give nothing on either stream and status 0.
    void sampleLibraryIsClean() {
        const Run result =
            run({QStringLiteral("check"), QStringLiteral("--library"), QStringLiteral(QUIPSTACK_SAMPLES)});
        QCOMPARE(result.out, QByteArray());
        QCOMPARE(result.err, QByteArray());
        QCOMPARE(result.status, 0);
    }

    // A missing library gives status 5 and one line on stderr; --quiet keeps the status but drops
    // that line. --help and check --help both exit 0 with their usage text.
    void noLibraryAndHelp() {
        const Run missing = run(
            {QStringLiteral("check"), QStringLiteral("--library"), QStringLiteral("/nonexistent/Gabarit")});
        QCOMPARE(missing.status, 5);
        QCOMPARE(missing.err, QByteArray("quipstack: no library folder at /nonexistent/Gabarit\n"));
        const Run quiet = run({QStringLiteral("check"), QStringLiteral("--quiet"),
                               QStringLiteral("--library"), QStringLiteral("/nonexistent/Gabarit")});
        QCOMPARE(quiet.status, 5);
        QCOMPARE(quiet.err, QByteArray());
        const Run help = run({QStringLiteral("--help")});
        QCOMPARE(help.status, 0);
        QVERIFY(help.out.contains("  check [CATEGORY[/LANGUAGE]] [--quiet]\n"));
        QVERIFY(help.out.contains("9 problems found"));
        const Run checkHelp = run({QStringLiteral("check"), QStringLiteral("--help")});
        QCOMPARE(checkHelp.status, 0);
        QVERIFY(checkHelp.out.startsWith(
            "Usage: quipstack check [CATEGORY[/LANGUAGE]] [--library DIR] [--quiet]\n"));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no display needed.
QTEST_GUILESS_MAIN(TestCheckCommand)
#include "tst_check_command.moc"
