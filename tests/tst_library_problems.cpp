// The rules behind `quipstack check`: one template's bytes and one folder's names, as tables.
#include <QtTest>

#include "library/LibraryProblems.h"
#include "library/ShapedTemplate.h"
#include "library/TemplateText.h"
#include "output/CobolColumns.h"
#include "output/CopyTransform.h"
#include "store/LibraryCheck.h"
#include "store/TemplateSource.h"

using library::NamedProblem;

namespace library {
// Found by argument-dependent lookup, so a failing QCOMPARE on NamedProblem lists prints each
// entry as its name and problem; QTest frees the returned buffer.
char* toString(const NamedProblem& p) {
    return QTest::toString(p.name + QStringLiteral(": ") + p.problem);
}
} // namespace library

// Declared before any use: a release build instantiates QMetaTypeId for the table column at its first use.
Q_DECLARE_METATYPE(QList<NamedProblem>)

class TestLibraryProblems : public QObject {
    Q_OBJECT

private slots:
    // One template's problems as check reports them. In a COBOL category the column lines are the window's
    // notice at its first look (indentation 0, no prefix) and `print`'s warnings: the rows marked "window"
    // are lines where check once counted its own way (its indicators, its last non-blank column, the
    // "<Recup />" the copy takes out).
    void templateProblems_data() {
        // Each row: a template's raw bytes, whether it sits in a COBOL category, and the exact
        // lines check reports, in order.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("cobol");
        QTest::addColumn<QStringList>("expected");
        // Seven blanks and 65 letters end the line in column 72, the last one allowed.
        const QByteArray ok72 = "       " + QByteArray(65, 'X') + "\r\n"; // ends at column 72 exactly
        QTest::newRow("clean CR+LF") << QByteArray("       DISPLAY 'A'.\r\n      * note\r\n") << true
                                     << QStringList();
        QTest::newRow("column 72 is the last allowed") << ok72 << true << QStringList();
        // Seven blanks and 66 letters end in column 73; the short second line adds nothing.
        QTest::newRow("column 73") << QByteArray("       " + QByteArray(66, 'X') + "\r\nB\r\n") << true
                                   << QStringList{QStringLiteral(
                                          "ligne 1 : dépasse la colonne 72 (finit en colonne 73)")};
        // The 72-column line with three blanks added before CR+LF ends in column 75: trailing
        // blanks are counted, not trimmed.
        QTest::newRow("window: trailing blanks past 72 are pasted and counted")
            << QByteArray(ok72.chopped(2) + "   \r\n") << true
            << QStringList{QStringLiteral("ligne 1 : dépasse la colonne 72 (finit en colonne 75)")};
        // Nine tabs, each to the next multiple of 8, fill columns 1 to 72, so X stands in column
        // 73.
        QTest::newRow("a tab counts to the next multiple of 8")
            << QByteArray("\t\t\t\t\t\t\t\t\tX\r\n") << true
            << QStringList{QStringLiteral("ligne 1 : dépasse la colonne 72 (finit en colonne 73)")};
        // Columns are characters: "é" in UTF-8 is two bytes, one column; an emoji is one column too.
        QTest::newRow("UTF-8 counts characters")
            << QByteArray("       " + QByteArray(64, 'X') + "\xC3\xA9\n") << true << QStringList();
        // Seven blanks and 65 emoji make 72 columns although each emoji is two UTF-16 units and
        // four UTF-8 bytes; a line with no ending still counts.
        QTest::newRow("characters outside the BMP count once")
            << QByteArray("       " + QStringLiteral("\U0001F600").repeated(65).toUtf8()) << true
            << QStringList();
        // E9 E9 is no UTF-8, so the file is read as Windows-1252, one byte per column: 7 + 64 + 2
        // = 73.
        QTest::newRow("Windows-1252 counts bytes as characters")
            << QByteArray("       " + QByteArray(64, 'X') + "\xE9\xE9\r\n") << true
            << QStringList{QStringLiteral("ligne 1 : dépasse la colonne 72 (finit en colonne 73)")};
        // Without the nine characters of the tag the line is 7 + 60 + 5 = 72 columns; with it, it
        // would reach 81.
        QTest::newRow("window: \"<Recup />\" is taken out by the copy")
            << QByteArray("       " + QByteArray(60, 'X') + "<Recup />" + QByteArray(5, 'Y') + "\r\n") << true
            << QStringList();
        // Only the tag at the line's start differs in case; without it 7 + 65 = 72.
        QTest::newRow("window: \"<recup />\" in any letter case")
            << QByteArray("       <rEcUp />" + QByteArray(65, 'X') + "\r\n") << true << QStringList();
        // Without the blank before the slash it stays in the text: 7 + 60 + 8 = 75.
        QTest::newRow("\"<Recup/>\" is no tag: pasted as written")
            << QByteArray("       " + QByteArray(60, 'X') + "<Recup/>\r\n") << true
            << QStringList{QStringLiteral("ligne 1 : dépasse la colonne 72 (finit en colonne 75)")};
        // At indentation 0 nothing moves an indicator: the window says nothing of these lines.
        QTest::newRow("window: indicators where the template puts them")
            << QByteArray("      * bien\r\n* colonne 1\r\n        * colonne 9\r\n   / colonne 4\r\n"
                          "   *  colonne 4\r\n      D debug\r\n           *> commentaire libre\r\n")
            << true << QStringList();
        // 102 characters on one line, yet without COBOL no column rule applies.
        QTest::newRow("not COBOL: columns are free")
            << QByteArray("* " + QByteArray(100, 'X') + "\r\n") << false << QStringList();
        // CR+LF after a and d, LF after b, CR after c; the final e has no ending and is still a
        // line.
        QTest::newRow("mixed line endings, last line counted")
            << QByteArray("a\r\nb\nc\rd\r\ne") << false
            << QStringList{QStringLiteral("fins de ligne mêlées (2 CR+LF, 1 LF, 1 CR)")};
        // A single kind of ending, however unusual, is no problem.
        QTest::newRow("one kind only: CR") << QByteArray("a\rb\r") << false << QStringList();
        QTest::newRow("undefined Windows-1252 bytes, one line each")
            << QByteArray("ok \x80\r\nbad \x81 and \x9D\r\nalso \x8F\r\n") << false
            << QStringList{QStringLiteral("ligne 2 : l'octet 0x81 n'a pas de caractère en Windows-1252"),
                           QStringLiteral("ligne 3 : l'octet 0x8F n'a pas de caractère en Windows-1252")};
        // The same bytes in a UTF-8 file are parts of characters (U+0081 is C2 81), not Windows-1252.
        QTest::newRow("UTF-8 file: no Windows-1252 rule")
            << QByteArray("\xEF\xBB\xBFok \xC2\x81\r\n") << false << QStringList();
        // What the window and the editor do to a file that is no clean text, said by check.
        QTest::newRow("a mark, then bytes that are no UTF-8: shown and copied as U+FFFD")
            << QByteArray("\xEF\xBB\xBF       DISPLAY 'ok'.\r\n      * Caf\xE9\r\n      * \xC3\xA9t\xE9\r\n")
            << false
            << QStringList{
                   QStringLiteral("ligne 2 : octets qui ne sont pas de l'UTF-8 après la marque UTF-8 : la "
                                  "fenêtre et la copie les remplacent par « \uFFFD », et l'éditeur ouvre "
                                  "le gabarit en lecture seule"),
                   QStringLiteral("ligne 3 : octets qui ne sont pas de l'UTF-8 après la marque UTF-8 : la "
                                  "fenêtre et la copie les remplacent par « \uFFFD », et l'éditeur ouvre "
                                  "le gabarit en lecture seule")};
        // The length is given because the literal holds a NUL and would end there otherwise: 3 + 3
        // + 5 = 11 bytes.
        QTest::newRow("a mark, then UTF-8 with a NUL byte")
            << QByteArray("\xEF\xBB\xBF"
                          "A\r\nB\0C\r\n",
                          11)
            << false
            << QStringList{QStringLiteral("ligne 2 : octet nul (0x00) : un texte n'en contient pas, et le "
                                          "programme où l'on colle coupe souvent la ligne à cet endroit")};
        QTest::newRow("NUL bytes in Windows-1252, one line each")
            << QByteArray("\0\0A\nB\nC\0\n", 9) << false
            << QStringList{QStringLiteral("ligne 1 : octet nul (0x00) : un texte n'en contient pas, et le "
                                          "programme où l'on colle coupe souvent la ligne à cet endroit"),
                           QStringLiteral("ligne 3 : octet nul (0x00) : un texte n'en contient pas, et le "
                                          "programme où l'on colle coupe souvent la ligne à cet endroit")};
        QTest::newRow("UTF-8 and Windows-1252 in one file: read as Windows-1252")
            << QByteArray("      * Ligne 1\r\n      * \xE2\x82\xAC et Caf\xC3\xA9\r\n      * Caf\xE9\r\n")
            << true
            << QStringList{
                   QStringLiteral("UTF-8 et Windows-1252 mêlés : la ligne 2 est en UTF-8, la ligne 3 non ; "
                                  "tout le gabarit est lu en Windows-1252 et « \u20AC » s'affiche "
                                  "« \u00E2\u201A\u00AC »")};
        // "CRÉ :" with the no-break space makes C9 A0 in Windows-1252, valid UTF-8 by chance ("ɠ"): no text
        // written in UTF-8 reads so, and the whole file is Windows-1252.
        QTest::newRow("Windows-1252 that chances into UTF-8 on one line is no mixture")
            << QByteArray("CR\xC9\xA0: oui\r\nd\xE9j\xE0\r\n") << false << QStringList();
        // Every line decodes as UTF-8, so no mark is needed and nothing is reported.
        QTest::newRow("all UTF-8 without a mark")
            << QByteArray("Caf\xC3\xA9\r\n\xE2\x82\xAC\r\n") << false << QStringList();
        QTest::newRow("COBOL line numbers after LF and mark")
            << QByteArray("\xEF\xBB\xBF       A.\n" + QByteArray(80, 'B') + "\n") << true
            << QStringList{QStringLiteral("ligne 2 : dépasse la colonne 72 (finit en colonne 80)")};
    }
    // Besides the exact list, each report is tied to what other readers of the same bytes do.
    void templateProblems() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, cobol);
        QFETCH(QStringList, expected);
        // The cobol flag alone switches the column rule on; the encoding, ending and NUL rules
        // apply either way.
        const QStringList problems = store::templateProblems(bytes, cobol);
        QCOMPARE(problems, expected);
        // Said where the editor's own reading cannot give the bytes back (it opens them read-only), and
        // where the window's reading holds a NUL.
        const auto says = [&problems](const QString& words) {
            return std::any_of(problems.cbegin(), problems.cend(),
                               [&words](const QString& p) { return p.contains(words); });
        };
        // Both ways: the phrase appears exactly when the editor's decoding cannot give the bytes
        // back.
        QCOMPARE(says(QStringLiteral("après la marque UTF-8")), !store::decodeTemplate(bytes).exact);
        // The NUL report appears exactly when the window's text holds a NUL character.
        QCOMPARE(says(QStringLiteral("octet nul")), library::templateText(bytes).contains(QChar(u'\0')));
        // Outside COBOL no column counts are compared.
        if (!cobol)
            return;
        // As many column lines as the window's notice counts and `print` warns of.
        const QString toPaste = library::shapeTemplate(bytes, QStringView()).toPaste;
        const auto columnLines = std::count_if(problems.cbegin(), problems.cend(), [](const QString& p) {
            return p.contains(QStringLiteral("dépasse la colonne 72"));
        });
        // The window's notice at indentation 0 must count as many column lines as check does.
        QCOMPARE(columnLines, output::cobolColumnFaultsAsPasted(toPaste, 0).size());
        // The text as print would write it, with LF endings, then counted by the same column rule
        // as the window.
        const QString printed = output::clipboardTextFor(toPaste, output::LineEnding::LF, false, QString());
        QCOMPARE(columnLines, output::cobolColumnFaults(printed, 0).size());
    }

    // Each row: the names found in one folder, whether it is a language folder holding templates,
    // and the clashes reported.
    void nameClashes_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("languageFolder");
        QTest::addColumn<QList<NamedProblem>>("expected");
        QTest::newRow("distinct") << QStringList{QStringLiteral("0010-A.txt"), QStringLiteral("0020-B.txt")}
                                  << true << QList<NamedProblem>();
        // The input order does not decide which name is reported: with B, A, C given, C is
        // reported against A, the name that sorts after against the one before.
        QTest::newRow("one sort key")
            << QStringList{QStringLiteral("0020-B.txt"), QStringLiteral("0010-A.txt"),
                           QStringLiteral("0010-C.txt")}
            << true
            << QList<NamedProblem>{{QStringLiteral("0010-C.txt"),
                                    QStringLiteral("a la clé de tri « 0010 » de « 0010-A.txt »")}};
        // Keys compare without letter case, so abcd and ABCD are one key.
        QTest::newRow("sort key, letter case ignored")
            << QStringList{QStringLiteral("abcd-A.txt"), QStringLiteral("ABCD-B.txt")} << true
            << QList<NamedProblem>{{QStringLiteral("ABCD-B.txt"),
                                    QStringLiteral("a la clé de tri « ABCD » de « abcd-A.txt »")}};
        // The dashes sort before A, so the object is the name reported, against the separator.
        QTest::newRow("a separator shares the key")
            << QStringList{QStringLiteral("0010-A.txt"), QStringLiteral("0010--------.txt")} << true
            << QList<NamedProblem>{{QStringLiteral("0010-A.txt"),
                                    QStringLiteral("a la clé de tri « 0010 » de « 0010--------.txt »")}};
        // Only one of the pair is reported, not both.
        QTest::newRow("letter case only")
            << QStringList{QStringLiteral("0010-Para.txt"), QStringLiteral("0010-PARA.txt")} << true
            << QList<NamedProblem>{{QStringLiteral("0010-Para.txt"),
                                    QStringLiteral("ne diffère de « 0010-PARA.txt » que par la casse")}};
        // With languageFolder false no sort keys are read, so only the letter-case rule applies;
        // Cobra differs in a letter and clashes with nothing.
        QTest::newRow("folders: letter case, no sort keys")
            << QStringList{QStringLiteral("Cobol"), QStringLiteral("COBOL"), QStringLiteral("Cobra")} << false
            << QList<NamedProblem>{
                   {QStringLiteral("Cobol"), QStringLiteral("ne diffère de « COBOL » que par la casse")}};
        // The decomposed form sorts first, since e comes before the precomposed letter, so the
        // composed name is reported.
        QTest::newRow("Unicode normalisation only")
            << QStringList{QStringLiteral("Caf\u00E9"), QStringLiteral("Cafe\u0301")} << false
            << QList<NamedProblem>{
                   {QStringLiteral("Caf\u00E9"),
                    QStringLiteral("ne diffère de « Cafe\u0301 » que par la normalisation Unicode")}};
        // A name's undecodable bytes reach this code as U+FFFD, and that alone is reported; Shell
        // has no problem.
        QTest::newRow("not valid UTF-8")
            << QStringList{QStringLiteral("0010-Caf\uFFFD.txt"), QStringLiteral("Shell")} << false
            << QList<NamedProblem>{{QStringLiteral("0010-Caf\uFFFD.txt"),
                                    QStringLiteral("le nom n'est pas de l'UTF-8 (ses octets fautifs "
                                                   "s'affichent « \uFFFD ») : renommez-le")}};
        // Two rows alike in the list: `print` reaches the first only.
        QTest::newRow("one title twice, letter case ignored")
            << QStringList{QStringLiteral("F020-FIN.txt"), QStringLiteral("F010-Fin.txt"),
                           QStringLiteral("F030-Autre.txt")}
            << true
            << QList<NamedProblem>{
                   {QStringLiteral("F020-FIN.txt"),
                    QStringLiteral(
                        "a le même titre que « F010-Fin.txt » : la liste montre deux fois « FIN » et "
                        "`quipstack print` prend le premier")}};
        // Titles compare after Unicode normalisation as well as without letter case.
        QTest::newRow("one title, composed and decomposed")
            << QStringList{QStringLiteral("F010-Caf\u00E9.txt"), QStringLiteral("F020-Cafe\u0301.txt")}
            << true
            << QList<NamedProblem>{
                   {QStringLiteral("F020-Cafe\u0301.txt"),
                    QStringLiteral("a le même titre que « F010-Caf\u00E9.txt » : la liste montre deux fois "
                                   "« Cafe\u0301 » et `quipstack print` prend le premier")}};
        // Separators all share one title, which raises no clash.
        QTest::newRow("separators share no title")
            << QStringList{QStringLiteral("F010--------.txt"), QStringLiteral("F020--------.txt")} << true
            << QList<NamedProblem>();
        // Outside a language folder nothing is read as a key or a title, so two names both ending
        // in Fin are fine.
        QTest::newRow("folders have no titles")
            << QStringList{QStringLiteral("F010-Fin"), QStringLiteral("F020-Fin")} << false
            << QList<NamedProblem>();
        // A blank in place of the dash leaves no key, so the shared 0010 is no clash.
        QTest::newRow("names not listed have no key")
            << QStringList{QStringLiteral("0010 A.txt"), QStringLiteral("0010 B.txt")} << true
            << QList<NamedProblem>();
    }
    void nameClashes() {
        QFETCH(QStringList, names);
        QFETCH(bool, languageFolder);
        QFETCH(QList<NamedProblem>, expected);
        // The whole list must match, the problem words as well as which name is reported.
        QCOMPARE(library::nameClashes(names, languageFolder), expected);
    }
};

// Runs with a QCoreApplication; none of these rules needs a window.
QTEST_GUILESS_MAIN(TestLibraryProblems)
#include "tst_library_problems.moc"
