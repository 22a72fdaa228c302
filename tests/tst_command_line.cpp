/*
 * Tests the quipstack command line by running the built program as a child process with no display
 * and checking its standard output, standard error and exit status. The expected bytes are either
 * written out in the test or taken from what a window of this same process puts on the clipboard
 * for the same choices. init gives each test a fresh Sandbox holding a "Gabarit" library and a
 * window opened on it, and cleanup destroys both. run starts the program and collects its result,
 * and onLibrary points it at the sandbox library. choose and windowCopy drive the window's
 * controls. Each data-driven test pairs a _data function, whose rows are read back with QFETCH.
 */
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "app/WColler.h"
#include "cli/CommandLine.h"
#include "library/TemplateText.h"
#include "output/Choices.h"
#include "support/Sandbox.h"
#include "support/WindowHelpers.h"
#include "ui/Controls.h"

// `quipstack list` and `quipstack print`, run as a user runs them: the built program, no display, on a
// library beside a window of this process that is asked for the same things.
class CommandLine : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void printsWhatTheWindowCopies_data();
    void printsWhatTheWindowCopies();
    void printShapesAsTheWorkedCase();
    void namesMatchWithoutLetterCase_data();
    void namesMatchWithoutLetterCase();
    void listsWhatTheWindowShows();
    void lists_data();
    void lists();
    void readsTheLibraryBesideTheProgram();
    void failuresSayOneLineWithTheirStatus_data();
    void failuresSayOneLineWithTheirStatus();
    void templateOverTheSizeLimitIsUnreadable();
    void cobolColumnGuardWarnsOrRefuses();
    void completionOffersTheTables();
    void helpAndVersion_data();
    void helpAndVersion();
    void onlyCommandsLeaveTheWindowOut_data();
    void onlyCommandsLeaveTheWindowOut();
    void namesAreWrittenEscaped();
    void mergeInputIsDecodedAsATemplate_data();
    void mergeInputIsDecodedAsATemplate();
    void mergeInputOverTheLimitIsRefused();

private:
    // Result of one run; a Run left at its defaults (status -1, no output) means the process
    // failed to start, timed out or did not exit normally.
    struct Run {
        int status = -1;
        QByteArray out;
        QByteArray err;
    };
    // An empty program means the built executable; input is fed to standard input, which is then
    // closed.
    Run run(const QStringList& words, const QByteArray& input = {}, const QString& program = {}) const;
    // Places the option before the command, e.g. {"list"} becomes {"--library", <sandbox library>,
    // "list"}, so every command must accept options given ahead of it.
    QStringList onLibrary(const QStringList& words) const {
        return QStringList{"--library", s->library()} + words;
    }
    // A null prefix leaves the prefix check box off; a null former makes a plain copy, while a
    // non-null one merges that text.
    QByteArray windowCopy(const QString& category, const QString& language, const QString& fileName,
                          int level, const QString* prefix, const QString& ending, const QString* former);
    void choose(const QString& category, const QString& language);

    // cleanup resets w before s, so the window is gone before the sandbox it was opened from.
    std::unique_ptr<Sandbox> s;
    std::unique_ptr<app::WColler> w;
};

void CommandLine::init() {
    s = std::make_unique<Sandbox>();
    // Written in Windows-1252 with é and €, so both print and the window must decode it the same
    // way before writing UTF-8.
    s->writeFile(
        "Gabarit/Cobol/Batch/F010-Trace.txt",
        cp1252Template(QStringLiteral("DISPLAY <Recup /> caf\u00e9 \u20ac\n  <user> <RECUP />\nEND\n")));
    // Mixed breaks (CR, CR, LF) and no final break, for checking how each ending rewrites them.
    s->writeFile("Gabarit/Cobol/Batch/F020-Simple.txt", "A\r\rB\nC");
    s->writeFile("Gabarit/Cobol/Batch/F030-Lecture fichier.txt", "READ <recup/> <Recup />");
    // The dashed file name makes this entry a separator: list shows a dash line for it, and print
    // by file name fails with status 4.
    s->writeFile("Gabarit/Cobol/Batch/F050--------.txt", "----\n");
    // The name lacks the leading F, yet the listing shows "Essai" first, in file-name order. Print
    // refuses it with status 4 and names the file, so the content is never output.
    s->writeFile("Gabarit/Cobol/Batch/0040-Essai.txt", "never read");
    // A folder shaped like a template file: it is listed as "Dossier", but print fails with
    // "cannot read".
    s->makeFolders("Gabarit/Cobol/Batch/F060-Dossier.txt");
    // An empty language, whose listing prints nothing.
    s->makeFolders("Gabarit/Cobol/Online");
    // A hidden language: it is listed under Cobol, but its objects list as nothing and print
    // reports it "has none".
    s->writeFile("Gabarit/Cobol/.svn/F010-Cache.txt", "hidden");
    s->writeFile("Gabarit/Scripts/Shell/F010-Boucle.txt", "for f in *; do\n\techo \"$f\"\ndone\n");
    // A plain file at the library root, which must not show up among the categories.
    s->writeFile("Gabarit/notes.txt", "not a category");
    w = s->open();
}

void CommandLine::cleanup() {
    w.reset();
    s.reset();
}

CommandLine::Run CommandLine::run(const QStringList& words, const QByteArray& input,
                                  const QString& program) const {
    QProcess process;
    // As over SSH: no display of any kind, and no platform plugin named.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Strips every display variable and any platform choice, so the program has to work without a
    // GUI platform.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(env);
    process.start(program.isEmpty() ? QStringLiteral(QUIPSTACK_EXECUTABLE) : program, words);
    // A child that cannot start yields the default Run, status -1, which any status comparison
    // rejects.
    if (!process.waitForStarted())
        return {};
    process.write(input);
    // Closing the write channel gives the child end of file; with empty input it sees end of file
    // at once.
    process.closeWriteChannel();
    // A run that exceeds 60 seconds or crashes also yields the default Run rather than partial
    // output.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

void CommandLine::choose(const QString& category, const QString& language) {
    // Selects the last row whose text matches exactly; if no row matches, the selection is left as
    // it was, e.g. an empty language name.
    for (int i = 0; i < w->BtCategorie()->rowCount(); ++i)
        if (w->BtCategorie()->rowText(i) == category)
            w->BtCategorie()->setListIndex(i);
    for (int i = 0; i < w->BtLangage()->rowCount(); ++i)
        if (w->BtLangage()->rowText(i) == language)
            w->BtLangage()->setListIndex(i);
}

// What the window puts on the clipboard with these choices.
QByteArray CommandLine::windowCopy(const QString& category, const QString& language, const QString& fileName,
                                   int level, const QString* prefix, const QString& ending,
                                   const QString* former) {
    choose(category, language);
    // level picks the indent button, BtTAB(0) being no indent.
    w->BtTAB(level)->setChecked(true);
    w->BtPrefCar()->setChecked(prefix != nullptr);
    w->ChPrefCar()->setText(prefix ? *prefix : QString());
    // ending is a radio button's object name, such as "BtLF", "BtCR" or "BtCRLF".
    w->findChild<QRadioButton*>(ending)->setChecked(true);
    selectObject(*w, fileName);
    // For a merge the clipboard holds the text to merge; otherwise it holds "not merged", so a
    // copy that merged anyway would show those words.
    QGuiApplication::clipboard()->setText(former ? *former : QStringLiteral("not merged"));
    w->followOptionKey(former != nullptr);
    w->mCopier();
    // Read back as UTF-8, the encoding print writes, so the two can be compared byte for byte.
    return QGuiApplication::clipboard()->text().toUtf8();
}

void CommandLine::printsWhatTheWindowCopies_data() {
    QTest::addColumn<QString>("object");   // as typed
    QTest::addColumn<QString>("fileName"); // the window's row
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("prefix"); // null: check box off
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QString>("former"); // null: plain copy
    QTest::addColumn<QByteArray>("input");

    const QString trace = QStringLiteral("F010-Trace.txt");
    const QString simple = QStringLiteral("F020-Simple.txt");
    const QString none;
    // No options must equal the window's level 0, prefix off and LF ending.
    QTest::newRow("defaults: LF") << "Trace" << trace << QStringList{} << 0 << none << "BtLF" << none
                                  << QByteArray();
    QTest::newRow("--eol cr") << "Trace" << trace << QStringList{"--eol", "cr"} << 0 << none << "BtCR" << none
                              << QByteArray();
    QTest::newRow("--eol=CRLF") << "Trace" << trace << QStringList{"--eol=CRLF"} << 0 << none << "BtCRLF"
                                << none << QByteArray();
    QTest::newRow("--eol lf, mixed breaks")
        << "Simple" << simple << QStringList{"--eol", "lf"} << 0 << none << "BtLF" << none << QByteArray();
    QTest::newRow("--indent 1") << "Trace" << trace << QStringList{"--indent", "1"} << 1 << none << "BtLF"
                                << none << QByteArray();
    QTest::newRow("--indent 7, crlf") << "Simple" << simple << QStringList{"--indent=7", "--eol", "crlf"} << 7
                                      << none << "BtCRLF" << none << QByteArray();
    QTest::newRow("--prefix") << "Trace" << trace << QStringList{"--prefix", "*>"} << 0
                              << QStringLiteral("*>") << "BtLF" << none << QByteArray();
    // An empty but non-null prefix: the check box is on with an empty field.
    QTest::newRow("--prefix empty") << "Simple" << simple << QStringList{"--prefix", ""} << 0 << QString("")
                                    << "BtLF" << none << QByteArray();
    // "-x" is taken as the prefix's value, not as an option, and the later --indent still applies.
    QTest::newRow("--prefix that looks like an option, --indent")
        << "Simple" << simple << QStringList{"--prefix", "-x", "--indent", "2"} << 2 << QStringLiteral("-x")
        << "BtLF" << none << QByteArray();
    // The prefix is written as typed; "<USER>" in it is not treated as a tag.
    QTest::newRow("--prefix holding <User>")
        << "Trace" << trace << QStringList{"--prefix", "<USER>", "--indent", "3", "--eol", "cr"} << 3
        << QStringLiteral("<USER>") << "BtCR" << none << QByteArray();
    QTest::newRow("--merge TEXT") << "Trace" << trace
                                  << QStringList{"--merge", "WS-ZONE\nWS-\u00e9", "--eol", "crlf"} << 0
                                  << none << "BtCRLF" << QStringLiteral("WS-ZONE\nWS-\u00e9") << QByteArray();
    // "--merge=" merges an empty text, which differs from a plain copy because former is non-null.
    QTest::newRow("--merge empty") << "Trace" << trace << QStringList{"--merge="} << 0 << none << "BtLF"
                                   << QString("") << QByteArray();
    // "-" reads the merge text from standard input; input holds the same string as UTF-8, so the
    // window merges exactly what the child reads.
    QTest::newRow("--merge - (standard input)")
        << "Trace" << trace << QStringList{"--merge", "-", "--indent", "2", "--prefix", ")", "--eol", "crlf"}
        << 2 << QStringLiteral(")") << "BtCRLF" << QStringLiteral("from stdin \u20ac\r\nline <recup /> two\n")
        << QStringLiteral("from stdin \u20ac\r\nline <recup /> two\n").toUtf8();
}

void CommandLine::printsWhatTheWindowCopies() {
    QFETCH(QString, object);
    QFETCH(QString, fileName);
    QFETCH(QStringList, options);
    QFETCH(int, level);
    QFETCH(QString, prefix);
    QFETCH(QString, ending);
    QFETCH(QString, former);
    QFETCH(QByteArray, input);
    // e.g. {"print", "Cobol/Batch/Trace", "--eol", "cr"} on the sandbox library.
    const Run r = run(onLibrary(QStringList{"print", "Cobol/Batch/" + object} + options), input);
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.status, 0);
    const QByteArray copied =
        windowCopy("Cobol", "Batch", fileName, level, prefix.isNull() ? nullptr : &prefix, ending,
                   former.isNull() ? nullptr : &former);
    // Guards against both sides being empty, which would otherwise compare equal.
    QVERIFY(!copied.isEmpty());
    QCOMPARE(r.out, copied);
}

void CommandLine::printShapesAsTheWorkedCase() {
    // Three lines, level 2, prefix ")": every line gets ")" and six spaces; "<Recup />" removed.
    s->writeFile("Gabarit/Cobol/Batch/F070-Worked.txt", "A\r\n\r\nB <Recup />");
    const Run r = run(onLibrary({"print", "Cobol/Batch/Worked", "--indent", "2", "--prefix", ")"}));
    // CRLF becomes the default LF, the empty middle line still gets prefix and indent, and no
    // break follows "B " because the template has none.
    QCOMPARE(r.out, QByteArray(")      A\n)      \n)      B "));
    QCOMPARE(r.status, 0);
}

void CommandLine::namesMatchWithoutLetterCase_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("as listed") << "Cobol/Batch/Lecture fichier";
    QTest::newRow("other letter case") << "COBOL/batch/lecture FICHIER";
    QTest::newRow("file name") << "Cobol/Batch/F030-Lecture fichier.txt";
    QTest::newRow("file name, other letter case") << "cobol/BATCH/f030-lecture fichier.TXT";
}

void CommandLine::namesMatchWithoutLetterCase() {
    QFETCH(QString, path);
    // Matching ignores letter case, whether the object is named by its listed title or by its full
    // file name.
    const Run r = run(onLibrary({"print", path, "--merge", "X"}));
    QCOMPARE(r.status, 0);
    // Only the spaced "<Recup />" is replaced by X; "<recup/>" is left as written, and no line
    // break is added.
    QCOMPARE(r.out, QByteArray("READ <recup/> X"));
}

// For each category and each of its languages, compares list at every depth with the rows the
// window shows for the same choices.
void CommandLine::listsWhatTheWindowShows() {
    QStringList categories;
    for (int i = 0; i < w->BtCategorie()->rowCount(); ++i)
        categories << w->BtCategorie()->rowText(i);
    QCOMPARE(run(onLibrary({"list"})).out, (categories.join('\n') + '\n').toUtf8());
    for (const QString& category : std::as_const(categories)) {
        // Selecting only the category refreshes the language rows for it.
        choose(category, {});
        QStringList languages;
        for (int i = 0; i < w->BtLangage()->rowCount(); ++i)
            languages << w->BtLangage()->rowText(i);
        QCOMPARE(run(onLibrary({"list", category})).out, (languages.join('\n') + '\n').toUtf8());
        for (const QString& language : std::as_const(languages)) {
            choose(category, language);
            QByteArray rows;
            // Each row gets its own '\n', so a language with no objects gives empty output.
            for (int i = 0; i < w->LbObjet()->rowCount(); ++i)
                rows += (w->LbObjet()->rowText(i) + '\n').toUtf8();
            QCOMPARE(run(onLibrary({"list", category + '/' + language})).out, rows);
        }
    }
}

void CommandLine::lists_data() {
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QByteArray>("out");
    QTest::newRow("categories") << QStringList{"list"} << QByteArray("Cobol\nScripts\n");
    // "cobol" matches in any letter case; the hidden ".svn" is listed as a language.
    QTest::newRow("languages, hidden one included")
        << QStringList{"list", "cobol"} << QByteArray(".svn\nBatch\nOnline\n");
    // A trailing slash, as shell completion leaves it, names the same category.
    QTest::newRow("a completed folder name")
        << QStringList{"list", "Cobol/"} << QByteArray(".svn\nBatch\nOnline\n");
    QTest::newRow("objects with the separator")
        << QStringList{"list", "COBOL/BATCH"}
        << QByteArray("Essai\nTrace\nSimple\nLecture fichier\n-----------------------------\nDossier\n");
    // A flag given before the command removes the separator row.
    QTest::newRow("--no-separators") << QStringList{"--no-separators", "list", "Cobol/Batch"}
                                     << QByteArray("Essai\nTrace\nSimple\nLecture fichier\nDossier\n");
    // Listing nothing still succeeds: lists checks for status 0 and an empty error.
    QTest::newRow("hidden language lists nothing") << QStringList{"list", "Cobol/.SVN"} << QByteArray();
    QTest::newRow("empty language") << QStringList{"list", "Cobol/Online"} << QByteArray();
}

void CommandLine::lists() {
    QFETCH(QStringList, words);
    QFETCH(QByteArray, out);
    const Run r = run(onLibrary(words));
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, out);
}

void CommandLine::readsTheLibraryBesideTheProgram() {
    // A copied executable finds "Gabarit" in its own folder, as the window does.
    const QString copy = s->appFolder() + QStringLiteral("/quipstack");
    QVERIFY(QFile::copy(QStringLiteral(QUIPSTACK_EXECUTABLE), copy));
    // Owner read, write and execute, so the copy can be started.
    QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // With no --library the copy must find "Gabarit" in its own folder; every line, including the
    // last, ends in CRLF, and the tab is kept.
    const Run r = run({"print", "scripts/shell/boucle", "--eol", "crlf"}, {}, copy);
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, QByteArray("for f in *; do\r\n\techo \"$f\"\r\ndone\r\n"));
    QCOMPARE(run({"list"}, {}, copy).out, QByteArray("Cobol\nScripts\n"));
}

void CommandLine::failuresSayOneLineWithTheirStatus_data() {
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says");
    const QString lib = QStringLiteral("--library=%1");
    // Statuses by row: 2 for usage errors, 3 for names that match nothing, 4 for templates that
    // cannot be read, and 5 for a missing library.
    QTest::newRow("unknown category") << QStringList{"list", "Cobl"} << 3 << "closest: Cobol";
    QTest::newRow("unknown language") << QStringList{"list", "cobol/bach"} << 3 << "closest: Batch";
    QTest::newRow("unknown object") << QStringList{"print", "Cobol/Batch/Lecture"} << 3
                                    << "closest: Lecture fichier";
    QTest::newRow("unknown object, only the names that hold it")
        << QStringList{"print", "Cobol/Batch/imple"} << 3 << "closest: Simple\n";
    QTest::newRow("unknown object, fewest edits")
        << QStringList{"print", "Cobol/Batch/Trqce"} << 3 << "closest: Trace, ";
    QTest::newRow("separator text names nothing")
        << QStringList{"print", "Cobol/Batch/-----------------------------"} << 3 << "no object";
    QTest::newRow("object of a hidden language")
        << QStringList{"print", "Cobol/.svn/Cache"} << 3 << "which has none";
    QTest::newRow("name the window does not read")
        << QStringList{"print", "Cobol/Batch/Essai"} << 4 << "0040-Essai.txt";
    QTest::newRow("separator by file name: no object, as in the window")
        << QStringList{"print", "Cobol/Batch/F050--------.txt"} << 4 << "is a separator";
    QTest::newRow("folder named as a template")
        << QStringList{"print", "Cobol/Batch/Dossier"} << 4 << "cannot read";
    QTest::newRow("no library") << QStringList{"list", "--library", "/nonexistent/Gabarit"} << 5
                                << "/nonexistent/Gabarit";
    QTest::newRow("unknown command") << QStringList{"lsit"} << 2
                                     << "unknown command \"lsit\" (list, print, check or sync)";
    QTest::newRow("no command") << QStringList{"--library", "x"} << 2 << "no command";
    QTest::newRow("unknown option") << QStringList{"list", "--bogus"} << 2 << "--bogus";
    QTest::newRow("option of the other command") << QStringList{"list", "--indent", "1"} << 2 << "--indent";
    QTest::newRow("indent out of range")
        << QStringList{"print", "Cobol/Batch/Trace", "--indent", "8"} << 2 << "0 to 7";
    QTest::newRow("indent not a number")
        << QStringList{"print", "Cobol/Batch/Trace", "--indent=+1"} << 2 << "0 to 7";
    QTest::newRow("bad line ending") << QStringList{"print", "Cobol/Batch/Trace", "--eol", "dos"} << 2
                                     << "cr, crlf or lf";
    QTest::newRow("option without its value")
        << QStringList{"print", "Cobol/Batch/Trace", "--merge"} << 2 << "needs a value";
    QTest::newRow("print without an object")
        << QStringList{"print", "Cobol/Batch"} << 2 << "CATEGORY/LANGUAGE/OBJECT";
    QTest::newRow("list too deep") << QStringList{"list", "Cobol/Batch/Trace"} << 2 << "bad name path";
    QTest::newRow("empty name") << QStringList{"print", "Cobol//Trace"} << 2 << "bad name path";
    QTest::newRow("two paths") << QStringList{"list", "Cobol", "Scripts"} << 2 << "one name path";
    QTest::newRow("unknown option alone") << QStringList{"--bogus"} << 2 << "unknown option --bogus";
    QTest::newRow("unknown short option alone") << QStringList{"-l"} << 2 << "unknown option -l";
    QTest::newRow("misspelt --version") << QStringList{"--verison"} << 2 << "unknown option --verison";
    QTest::newRow("a lone hyphen") << QStringList{"-"} << 2 << "unknown command \"-\"";
    QTest::newRow("short options run together") << QStringList{"list", "-xh"} << 2 << "unknown option -xh";
    QTest::newRow("flag given a value") << QStringList{"list", "--no-separators=1"} << 2 << "takes no value";
    QTest::newRow("first bad value in the order typed")
        << QStringList{"print", "Cobol/Batch/Trace", "--eol", "dos", "--indent", "9"} << 2 << "--eol takes";
}

void CommandLine::failuresSayOneLineWithTheirStatus() {
    QFETCH(QStringList, words);
    QFETCH(int, status);
    QFETCH(QString, says);
    // contains matches whole words only, so only a separate "--library" word keeps the sandbox
    // library out.
    if (!words.contains("--library"))
        words = onLibrary(words);
    const Run r = run(words);
    QCOMPARE(r.status, status);
    QCOMPARE(r.out, QByteArray());
    // Exactly one line, starting "quipstack: " and ending in a newline, with nothing on standard
    // output.
    QVERIFY2(r.err.startsWith("quipstack: ") && r.err.endsWith('\n') && r.err.count('\n') == 1, r.err);
    QVERIFY2(QString::fromUtf8(r.err).contains(says), r.err);
}

// The window's size limit holds here too: a sparse 64 GB template is refused, not read into memory.
void CommandLine::templateOverTheSizeLimitIsUnreadable() {
    // A library of its own, so the 64 GiB file never sits in the sandbox.
    QTemporaryDir library;
    QVERIFY(QDir(library.path()).mkpath("Gros/Batch"));
    QFile huge(library.path() + "/Gros/Batch/F010-Creux.txt");
    QVERIFY(huge.open(QIODevice::WriteOnly));
    // 64 << 30 = 68,719,476,736 bytes; resize extends the file without writing its data.
    QVERIFY(huge.resize(qint64(64) << 30));
    huge.close();
    const Run r = run({"print", "Gros/Batch/Creux", "--library", library.path()});
    QCOMPARE(r.status, 4);
    QCOMPARE(r.out, QByteArray());
    QVERIFY2(r.err.contains("cannot read"), r.err);
}

void CommandLine::cobolColumnGuardWarnsOrRefuses() {
    // 68 columns, and a comment line whose indicator stands in column 7.
    const QByteArray compute = "           COMPUTE WS-MONTANT ROUNDED = WS-MONTANT * 1,2 + WS-AJOUT1";
    // The comment line's '*' is in column 7 until the indent moves it to column 13.
    s->writeFile("Gabarit/Cobol/Batch/F070-Calcul.txt", "000100* CALCUL\r\n" + compute + "\r\n");
    s->writeFile("Gabarit/Scripts/Shell/F070-Calcul.txt", "000100* CALCUL\r\n" + compute + "\r\n");

    // Without an indent both lines keep their columns, so nothing is warned.
    const Run plain = run(onLibrary({"print", "Cobol/Batch/Calcul"}));
    QCOMPARE(plain.status, 0);
    QCOMPARE(plain.err, QByteArray());

    const Run warned = run(onLibrary({"print", "Cobol/Batch/Calcul", "--indent", "2"}));
    QCOMPARE(warned.status, 0); // warnings change nothing else
    // CRLF becomes LF, and the empty line after the last break still gets the six spaces.
    QCOMPARE(warned.out, "      000100* CALCUL\n      " + compute + "\n      ");
    QCOMPARE(warned.err,
             QByteArray("quipstack: warning: line 1: the indicator '*' stands in column 13, not in "
                        "column 7\nquipstack: warning: line 2 ends at column 74, past column 72 "
                        "(the compiler ignores columns 73 and beyond)\n"));

    // --strict turns the two warnings into a refusal: status 8, no output, and three lines on
    // standard error (two warnings and the refusal).
    const Run refused = run(onLibrary({"print", "Cobol/Batch/Calcul", "--indent", "2", "--strict"}));
    QCOMPARE(refused.status, 8);
    QCOMPARE(refused.out, QByteArray());
    QCOMPARE(refused.err.count('\n'), 3);
    QVERIFY2(refused.err.endsWith("refused (--strict): 2 line(s) would compile otherwise than written\n"),
             refused.err.constData());
    // --strict alone passes, since unindented lines keep their columns.
    QCOMPARE(run(onLibrary({"print", "Cobol/Batch/Calcul", "--strict"})).status, 0);

    // Outside COBOL categories nothing is checked.
    const Run script = run(onLibrary({"print", "Scripts/Shell/Calcul", "--indent", "2", "--strict"}));
    QCOMPARE(script.status, 0);
    QCOMPARE(script.err, QByteArray());
}

// The bash completion offers exactly the values that --eol and --indent take: it asks the program's help,
// through the completion function itself.
void CommandLine::completionOffersTheTables() {
    const auto offered = [](const QString& option) {
        QProcess bash;
        // $0 is "completion", $1 the completion script, $2 the executable as the command word and
        // $3 the option; COMP_CWORD=3 points at the empty fourth word, so the completion is asked
        // for that option's value.
        bash.start(QStringLiteral("bash"),
                   {QStringLiteral("-c"),
                    QStringLiteral("source \"$1\"; COMP_WORDS=(\"$2\" print \"$3\" ''); COMP_CWORD=3; "
                                   "_quipstack; printf '%s\\n' \"${COMPREPLY[@]}\""),
                    QStringLiteral("completion"), QStringLiteral(QUIPSTACK_COMPLETION),
                    QStringLiteral(QUIPSTACK_EXECUTABLE), option});
        bash.waitForFinished(20000);
        // One offered value per line, empty lines dropped.
        return QString::fromUtf8(bash.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    };
    QStringList endings;
    // The expected list comes from the same table the program's choices use, in its order.
    for (const output::LineEndingChoice& ending : output::kLineEndings)
        endings << QString(ending.name);
    QCOMPARE(offered(QStringLiteral("--eol")), endings);
    QStringList levels;
    // Levels 0 to kLevelCount - 1, as decimal text.
    for (int level = 0; level < output::kLevelCount; ++level)
        levels << QString::number(level);
    QCOMPARE(offered(QStringLiteral("--indent")), levels);
}

void CommandLine::helpAndVersion_data() {
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("says");
    QTest::newRow("--help") << QStringList{"--help"} << "default lf here";
    // -h after a command prints the general usage.
    QTest::newRow("-h after a command") << QStringList{"print", "-h"} << "Usage: quipstack list";
    QTest::newRow("help as a command") << QStringList{"help"} << "--library DIR";
    // --help wins even after an unknown option, and still exits 0.
    QTest::newRow("--help wins over a bad option") << QStringList{"list", "--bogus", "--help"} << "--merge -";
    QTest::newRow("--strict and its status") << QStringList{"--help"} << "8 refused by --strict";
    // The literals are joined at compile time with the version macro; helpAndVersion requires the
    // output to be exactly this line.
    QTest::newRow("--version") << QStringList{"--version"} << "Quipstack " QUIPSTACK_VERSION_STRING "\n";
}

void CommandLine::helpAndVersion() {
    QFETCH(QStringList, words);
    QFETCH(QString, says);
    const Run r = run(words);
    // Help and version write to standard output, exit 0 and leave standard error empty.
    QCOMPARE(r.status, 0);
    QCOMPARE(r.err, QByteArray());
    QVERIFY2(QString::fromUtf8(r.out).contains(says), r.out);
    if (words == QStringList{"--version"})
        QCOMPARE(r.out, says.toUtf8());
}

void CommandLine::onlyCommandsLeaveTheWindowOut_data() {
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<bool>("commandLine");
    // No arguments, or only the toolkit's own options (with one or two hyphens, or with "=value"),
    // open the window.
    QTest::newRow("no argument") << QStringList{} << false;
    QTest::newRow("toolkit option") << QStringList{"-platform", "offscreen"} << false;
    QTest::newRow("toolkit option, two hyphens") << QStringList{"--style", "fusion"} << false;
    QTest::newRow("list") << QStringList{"list"} << true;
    // A misspelt command or an unknown option stays on the command line and gets a usage error,
    // never the window.
    QTest::newRow("misspelt command") << QStringList{"prnt"} << true;
    QTest::newRow("option first") << QStringList{"--library=/x", "list"} << true;
    QTest::newRow("--version") << QStringList{"--version"} << true;
    // Neither a command nor the toolkit's: a usage error, not a window.
    QTest::newRow("unknown option") << QStringList{"--bogus"} << true;
    QTest::newRow("unknown short option") << QStringList{"-l"} << true;
    QTest::newRow("misspelt option") << QStringList{"--verison"} << true;
    QTest::newRow("a lone hyphen") << QStringList{"-"} << true;
    QTest::newRow("toolkit option with its value") << QStringList{"-style=fusion"} << false;
}

void CommandLine::onlyCommandsLeaveTheWindowOut() {
    QFETCH(QStringList, words);
    QFETCH(bool, commandLine);
    // argv starts with the program name, as main receives it.
    QList<QByteArray> bytes{"quipstack"};
    for (const QString& word : std::as_const(words))
        bytes << word.toLocal8Bit();
    QList<char*> argv;
    // The pointers are taken only after bytes is complete, so no later append can move the data
    // they point into.
    for (QByteArray& b : bytes)
        argv << b.data();
    QCOMPARE(cli::isCommandLine(int(argv.size()), argv.data()), commandLine);
}

// A name holding a line break, a terminal's escape sequence, a tab or a backslash: every line the command
// line writes stays one line, nothing reaches the terminal raw, and print takes the written form back.
void CommandLine::namesAreWrittenEscaped() {
    QTemporaryDir library;
    // The category name holds a terminal escape sequence and the language name a line break.
    const QString language = library.path() + QStringLiteral("/Rouge\x1b[31m/Ligne\nDeux");
    QVERIFY(QDir().mkpath(language));
    // Names holding a line break, a backslash, a tab and U+0085; the F010 to F030 prefixes fix
    // their order in the listing.
    const QList<QPair<QString, QByteArray>> objects = {{"F010-Ligne\nDeux.txt", "one"},
                                                       {"F020-Back\\slash.txt", "two"},
                                                       {"F030-Tab\there\u0085.txt", "three"}};
    for (const auto& [name, content] : objects) {
        QFile file(language + u'/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    }
    const QStringList lib{"--library", library.path()};
    Run r = run(QStringList{"list"} + lib);
    // The escape byte is written as \x1b.
    QCOMPARE(r.out, QByteArray("Rouge\\x1b[31m\n"));
    // The escaped form read back is passed straight to the next command.
    const QString category = QString::fromUtf8(r.out).trimmed();
    r = run(QStringList{"list", category} + lib);
    QCOMPARE(r.out, QByteArray("Ligne\\nDeux\n"));
    r = run(QStringList{"list", category + "/Ligne\\nDeux"} + lib);
    // The backslash is doubled, the tab becomes \t and U+0085 becomes \x85; the titles come in the
    // same order as objects.
    QCOMPARE(r.out, QByteArray("Ligne\\nDeux\nBack\\\\slash\nTab\\there\\x85\n"));
    const QStringList titles = QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < titles.size(); ++i) {
        // Each escaped title must print the content of its own file, matched by position.
        r = run(QStringList{"print", category + "/Ligne\\nDeux/" + titles.at(i)} + lib);
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, objects.at(i).second);
    }
    // A name that matches nothing: the one-line message names the closest ones in the same form.
    r = run(QStringList{"print", category + "/Ligne\\nDeux/Ligne"} + lib);
    QCOMPARE(r.status, 3);
    // The message is one line with no raw escape byte.
    QVERIFY2(r.err.count('\n') == 1 && !r.err.contains('\x1b'), r.err);
    QVERIFY2(r.err.contains("in Rouge\\x1b[31m/Ligne\\nDeux; closest: Ligne\\nDeux"), r.err);
}

void CommandLine::mergeInputIsDecodedAsATemplate_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("merged"); // UTF-8, as print writes
    QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9 \xe2\x82\xac")
                           << QByteArray("caf\xc3\xa9 \xe2\x82\xac");
    // Input that is not valid UTF-8 is decoded as Windows-1252; \x81 comes out as U+0081 (C2 81),
    // so every byte survives.
    QTest::newRow("not UTF-8: Windows-1252, no byte lost")
        << QByteArray("caf\xe9 \x80 \x81") << QByteArray("caf\xc3\xa9 \xe2\x82\xac \xc2\x81");
    // A leading UTF-8 byte order mark is removed before merging.
    QTest::newRow("byte order mark dropped") << QByteArray("\xef\xbb\xbf"
                                                           "A")
                                             << QByteArray("A");
    // The merged CRLF and CR are written as they came, even though the default ending is LF.
    QTest::newRow("line breaks as they are") << QByteArray("a\r\nb\rc\n") << QByteArray("a\r\nb\rc\n");
}

void CommandLine::mergeInputIsDecodedAsATemplate() {
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, merged);
    // The template "READ <recup/> <Recup />" puts the merged text after "READ <recup/> ".
    const Run r = run(onLibrary({"print", "Cobol/Batch/Lecture fichier", "--merge", "-"}), input);
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, "READ <recup/> " + merged);
}

// An endless input (< /dev/zero) is read no further than a template may be long.
void CommandLine::mergeInputOverTheLimitIsRefused() {
    // One byte over the limit, enough to be refused.
    const QByteArray input(int(library::kTemplateSizeLimit) + 1, 'x');
    const Run r = run(onLibrary({"print", "Cobol/Batch/Lecture fichier", "--merge", "-"}), input);
    // Status 6, no output, and a single line naming the limit as 32 MiB.
    QCOMPARE(r.status, 6);
    QCOMPARE(r.out, QByteArray());
    QVERIFY2(r.err.startsWith("quipstack: ") && r.err.count('\n') == 1 && r.err.contains("32 MiB"), r.err);
}

QTEST_MAIN(CommandLine)
#include "tst_command_line.moc"
