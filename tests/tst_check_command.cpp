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

struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

Run run(const QStringList& words) {
    QProcess process;
    process.start(QStringLiteral(QUIPSTACK_EXECUTABLE), words);
    process.waitForFinished(60000);
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

using Files = QList<std::pair<QString, QByteArray>>; // path inside the library ("/" at the end: a folder)

constexpr int kProblemsFound = 9;
const QByteArray kClean = "       DISPLAY 'OK'.\r\n      * commentaire\r\n";

} // namespace

class TestCheckCommand : public QObject {
    Q_OBJECT

private slots:
    void brokenLibraries_data() {
        QTest::addColumn<Files>("files");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("expectedOut");
        QTest::addColumn<int>("expectedStatus");

        const Files base = {
            {QStringLiteral("Cobol/Batch/F010-Paragraphe.txt"), kClean},
            {QStringLiteral("Scripts/Shell/F010-Boucle.txt"), "for f in *; do\n  echo\ndone\n"}};
        const auto with = [&base](const Files& more) { return base + more; };
        QTest::newRow("clean") << base << QStringList() << QByteArray() << 0;
        QTest::newRow("name without a hyphen in 5th place")
            << with({{QStringLiteral("Cobol/Batch/F020Section.txt"), kClean}}) << QStringList()
            << QByteArray("Cobol/Batch/F020Section.txt: not listed: character 5 is not a hyphen\n")
            << kProblemsFound;
        QTest::newRow("names the reader refuses")
            << with({{QStringLiteral("Cobol/Batch/G020-Section.txt"), kClean},
                     {QStringLiteral("Cobol/Batch/F030-Notes.doc"), kClean}})
            << QStringList()
            << QByteArray("Cobol/Batch/F030-Notes.doc: not read: the name does not end in \".txt\"\n"
                          "Cobol/Batch/G020-Section.txt: not read: the name does not begin with \"F\"\n")
            << kProblemsFound;
        QTest::newRow("a folder named like a template, over the size limit")
            << with({{QStringLiteral("Cobol/Batch/F020-Dossier.txt/"), {}},
                     {QStringLiteral("Cobol/Batch/F030-Enorme.txt"), QByteArray("sparse")}})
            << QStringList()
            << QByteArray("Cobol/Batch/F020-Dossier.txt: not read: not a file\n"
                          "Cobol/Batch/F030-Enorme.txt: not read: larger than the 32 MiB limit\n")
            << kProblemsFound;
        QTest::newRow("names a Windows share refuses, as the editor does")
            << with({{QStringLiteral("Cobol/Batch/F020-E:S.txt"), kClean},
                     {QStringLiteral("Cobol/Batch/F030-Fin..txt"), kClean},
                     {QStringLiteral("Cobol/Batch/F040-a\tb.txt"), kClean},
                     {QStringLiteral("Cobol/Lot?/F010-A.txt"), kClean}})
            << QStringList()
            << QByteArray(
                   "Cobol/Lot?: name refused: a Windows share cannot hold \"?\"\n"
                   "Cobol/Batch/F020-E:S.txt: name refused: a Windows share cannot hold \":\"\n"
                   "Cobol/Batch/F030-Fin..txt: name refused: a Windows share cannot hold a name ending "
                   "in \".\"\n"
                   "Cobol/Batch/F040-a\tb.txt: name refused: it holds the control character U+0009\n")
            << kProblemsFound;
        QTest::newRow("one sort key twice, letter case ignored")
            << with({{QStringLiteral("Cobol/Batch/f010-Autre.txt"), kClean}}) << QStringList()
            << QByteArray(
                   "Cobol/Batch/F010-Paragraphe.txt: has the sort key \"F010\" of \"f010-Autre.txt\"\n")
            << kProblemsFound;
        QTest::newRow("names equal but for letter case, at every level")
            << with({{QStringLiteral("Scripts/Shell/F010-BOUCLE.txt"), "x\n"},
                     {QStringLiteral("COBOL/Batch/F010-A.txt"), kClean},
                     {QStringLiteral("Scripts/SHELL/F010-A.txt"), "x\n"}})
            << QStringList()
            << QByteArray(
                   "Cobol: differs only in letter case from \"COBOL\"\n"
                   "Scripts/Shell: differs only in letter case from \"SHELL\"\n"
                   "Scripts/Shell/F010-Boucle.txt: differs only in letter case from \"F010-BOUCLE.txt\"\n")
            << kProblemsFound;
        QTest::newRow("mixed line endings, bytes undefined in Windows-1252")
            << with({{QStringLiteral("Scripts/Shell/F020-Melange.txt"), "a\r\nb\nc\r\n"},
                     {QStringLiteral("Scripts/Shell/F030-Octets.txt"), "echo \x80\r\necho \x81\r\n"}})
            << QStringList()
            << QByteArray("Scripts/Shell/F020-Melange.txt: mixed line endings (2 CR+LF, 1 LF, 0 CR)\n"
                          "Scripts/Shell/F030-Octets.txt: line 2: byte 0x81 is undefined in Windows-1252\n")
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
            << QByteArray("Cobol/Batch/F020-Large.txt: line 1: passes column 72 (ends at column 78)\n")
            << kProblemsFound;
        QTest::newRow("dot names: lock files and git's files pass, a dot language does not")
            << with({{QStringLiteral("Cobol/Batch/.~lock.F010-Paragraphe.txt#"), "alice\n"},
                     {QStringLiteral(".gitattributes"), "* -text\n"},
                     {QStringLiteral(".git/HEAD"), "ref: refs/heads/main\n"},
                     {QStringLiteral("Cobol/.brouillon/F010-A.txt"), kClean}})
            << QStringList()
            << QByteArray("Cobol/.brouillon: lists no objects: the language's name begins with \".\"\n")
            << kProblemsFound;
        QTest::newRow("a killed save's temporary file passes")
            << with({{QStringLiteral("Cobol/Batch/F010-Paragraphe.txt.quipstack-poste-4242.tmp"), "moi"}})
            << QStringList() << QByteArray() << 0;
        QTest::newRow("names equal but for Unicode normalisation")
            << with({{QStringLiteral("Scripts/\u00C9lan/F010-A.txt"), "x\n"},
                     {QStringLiteral("Scripts/E\u0301lan/F010-A.txt"), "x\n"}})
            << QStringList()
            << QByteArray(
                   "Scripts/\xC3\x89lan: differs only in Unicode normalisation from \"E\xCC\x81lan\"\n")
            << kProblemsFound;
        QTest::newRow("one language, letter case ignored, others not read")
            << with({{QStringLiteral("Cobol/Batch/F020Section.txt"), kClean},
                     {QStringLiteral("Cobol/Online/F020Section.txt"), kClean}})
            << QStringList{QStringLiteral("cobol/batch")}
            << QByteArray("Cobol/Batch/F020Section.txt: not listed: character 5 is not a hyphen\n")
            << kProblemsFound;
        QTest::newRow("one category")
            << with({{QStringLiteral("Cobol/Online/F020Section.txt"), kClean},
                     {QStringLiteral("Scripts/Shell/F020Section.txt"), kClean}})
            << QStringList{QStringLiteral("Cobol")}
            << QByteArray("Cobol/Online/F020Section.txt: not listed: character 5 is not a hyphen\n")
            << kProblemsFound;
        QTest::newRow("--quiet: the status alone")
            << with({{QStringLiteral("Cobol/Batch/F020Section.txt"), kClean}})
            << QStringList{QStringLiteral("--quiet")} << QByteArray() << kProblemsFound;
        QTest::newRow("unknown category")
            << base << QStringList{QStringLiteral("Pascal")} << QByteArray() << 3;
        QTest::newRow("unknown option") << base << QStringList{QStringLiteral("--fix")} << QByteArray() << 2;
    }
    void brokenLibraries() {
        QFETCH(Files, files);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, expectedOut);
        QFETCH(int, expectedStatus);
        QTemporaryDir root;
        const QString library = root.path() + QStringLiteral("/Gabarit");
        for (const auto& [path, content] : files) {
            const QString full = library + u'/' + path;
            if (path.endsWith(u'/')) {
                QVERIFY(QDir().mkpath(full));
                continue;
            }
            QVERIFY(QDir().mkpath(QFileInfo(full).path()));
            QFile file(full);
            QVERIFY(file.open(QIODevice::WriteOnly));
            if (content == "sparse")
                QVERIFY(file.resize(32 * 1024 * 1024 + 1)); // no disk used
            else
                file.write(content);
        }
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
        QTemporaryDir root;
        const QByteArray folder = QFile::encodeName(root.path()) + "/Gabarit/Cobol/Batch";
        QVERIFY(QDir().mkpath(QFile::decodeName(folder)));
        const int fd = ::open((folder + "/F020-Caf\xE9.txt").constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        const Run result = run(
            {QStringLiteral("check"), QStringLiteral("--library"), root.path() + QStringLiteral("/Gabarit")});
        QVERIFY2(result.out.contains("Cobol/Batch/F020-Caf\xEF\xBF\xBD.txt: the name is not valid UTF-8"),
                 result.out.constData());
        QCOMPARE(result.status, kProblemsFound);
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
        QVERIFY(file.setPermissions(QFileDevice::WriteOwner));
        const Run result = run(
            {QStringLiteral("check"), QStringLiteral("--library"), root.path() + QStringLiteral("/Gabarit")});
        QCOMPARE(result.out, QByteArray("Cobol/Batch/F010-Secret.txt: not read: permission denied\n"));
        QCOMPARE(result.status, kProblemsFound);
    }

    void sampleLibraryIsClean() {
        const Run result =
            run({QStringLiteral("check"), QStringLiteral("--library"), QStringLiteral(QUIPSTACK_SAMPLES)});
        QCOMPARE(result.out, QByteArray());
        QCOMPARE(result.err, QByteArray());
        QCOMPARE(result.status, 0);
    }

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

QTEST_GUILESS_MAIN(TestCheckCommand)
#include "tst_check_command.moc"
