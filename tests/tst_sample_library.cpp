/*
 * Checks the shipped COBOL template library. Every file under the Cobol samples folder must have
 * an entry in kSlots, which says where it belongs in a program. Each template is read, shaped and
 * turned into the clipboard text a user copy gives. Whole programs, and statements or paragraphs
 * placed in a host program built from every declaration template, then go to GnuCOBOL's cobc for a
 * syntax-only check that must print nothing. Separately, every sample file must use CRLF line
 * endings and, when it holds bytes above 0x7F, must not be valid UTF-8.
 */
#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

#include "library/TemplateText.h"
#include "output/CopyTransform.h"
#include "output/Shaping.h"
#include "platform/TextFiles.h"

// Every COBOL template of the shipped library, copied as a user copies it, compiles inside a host program.
namespace {

// Only Program, Statements and Paragraphs get rows of their own; declaration slots enter every
// host program through allOf, and Separator templates are compiled nowhere.
enum class Slot { FileControl, FileSection, WorkingStorage, Statements, Paragraphs, Program, Separator };

// Where each template goes in a program. A new COBOL template must be added here, so that it is compiled.
const QMap<QString, Slot> kSlots = {
    {"Batch/F010-Squelette de programme.txt", Slot::Program},
    {"Batch/F020-Paragraphe.txt", Slot::Paragraphs},
    {"Batch/F030-EVALUATE.txt", Slot::Statements},
    {"Batch/F040-PERFORM VARYING.txt", Slot::Statements},
    {"Batch/F050--------.txt", Slot::Separator},
    {"Batch/F060-IF ELSE.txt", Slot::Statements},
    {"Batch/F070-STRING.txt", Slot::Statements},
    {"Batch/F080-Comptage et remplacement.txt", Slot::Statements},
    {"Batch/F090--------.txt", Slot::Separator},
    {"Batch/F100-Zones de travail.txt", Slot::WorkingStorage},
    {"Batch/F110-Table OCCURS.txt", Slot::WorkingStorage},
    {"Batch/F120-Date du jour.txt", Slot::WorkingStorage},
    {"Batch/F130-ACCEPT date.txt", Slot::Statements},
    {"Batch/F140-Trace DISPLAY.txt", Slot::Statements},
    {"Batch/F150-Montant édité.txt", Slot::Statements},
    {"Fichiers/F010-SELECT séquentiel.txt", Slot::FileControl},
    {"Fichiers/F020-FD séquentiel.txt", Slot::FileSection},
    {"Fichiers/F030-Statuts et fin de fichier.txt", Slot::WorkingStorage},
    {"Fichiers/F040--------.txt", Slot::Separator},
    {"Fichiers/F050-Boucle de lecture.txt", Slot::Statements},
    {"Fichiers/F060-Contrôle du statut.txt", Slot::Statements},
    {"Fichiers/F070--------.txt", Slot::Separator},
    {"Fichiers/F080-SELECT indexé.txt", Slot::FileControl},
    {"Fichiers/F090-FD indexé.txt", Slot::FileSection},
    {"Fichiers/F100-Lecture par clé.txt", Slot::Statements},
};

// The trailing slash matters: everyCobolTemplateIsClassified cuts this length off each path found,
// so the keys left start with the subfolder, as in "Batch/F020-Paragraphe.txt".
const QString kCobolFolder = QStringLiteral(QUIPSTACK_SAMPLES "/Cobol/");

// The text a plain "Copier" with LF puts on the clipboard, shaped at `level`.
QString copiedAsAUserWould(const QString& relative, int level) {
    // An unreadable template aborts the whole test run with qFatal instead of yielding an empty
    // row that would compile trivially.
    const std::optional<QByteArray> bytes = platform::readWholeFile(kCobolFolder + relative);
    if (!bytes)
        qFatal("cannot read %s", qPrintable(relative));
    // The template's text is shaped at `level` (1 for the nested rows of compiles_data), then
    // passed through library::fillUser before clipboardTextFor renders it with LF endings.
    const QString shaped = output::shapeText(library::templateText(*bytes), level, false, QString());
    return output::clipboardTextFor(library::fillUser(shaped), output::LineEnding::LF, false, QString());
}

// Concatenates, in kSlots key order, every template of `slot`, each followed by a newline; gives
// an empty string when no template has that slot.
QString allOf(Slot slot) {
    QString text;
    for (auto it = kSlots.cbegin(); it != kSlots.cend(); ++it)
        if (it.value() == slot)
            text += copiedAsAUserWould(it.key(), 0) + u'\n';
    return text;
}

// The fixed divisions use DECIMAL-POINT IS COMMA and hold all FileControl, FileSection and
// WorkingStorage templates. `statements` goes after DEBUT. and before STOP RUN, `paragraphs` after
// it; with both empty, DEBUT holds only STOP RUN.
QString hostProgram(const QString& statements, const QString& paragraphs) {
    return QStringLiteral("       IDENTIFICATION DIVISION.\n"
                          "       PROGRAM-ID. HOTE.\n"
                          "       ENVIRONMENT DIVISION.\n"
                          "       CONFIGURATION SECTION.\n"
                          "       SPECIAL-NAMES.\n"
                          "           DECIMAL-POINT IS COMMA.\n"
                          "       INPUT-OUTPUT SECTION.\n"
                          "       FILE-CONTROL.\n") +
           allOf(Slot::FileControl) +
           QStringLiteral("       DATA DIVISION.\n"
                          "       FILE SECTION.\n") +
           allOf(Slot::FileSection) + QStringLiteral("       WORKING-STORAGE SECTION.\n") +
           allOf(Slot::WorkingStorage) +
           QStringLiteral("       PROCEDURE DIVISION.\n"
                          "       DEBUT.\n") +
           statements + QStringLiteral("           STOP RUN.\n") + paragraphs;
}

} // namespace

class SampleLibrary : public QObject {
    Q_OBJECT
private slots:
    void everyCobolTemplateIsClassified();
    void compiles_data();
    void compiles();
    void templatesAreWindows1252WithCrLf();
};

// Sorted lists are compared, so a file missing from kSlots and a key without its file both fail.
// The size check stops a wrong or empty folder from passing with two empty lists.
void SampleLibrary::everyCobolTemplateIsClassified() {
    QStringList found;
    QDirIterator it(kCobolFolder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next().mid(kCobolFolder.size());
    found.sort();
    QStringList known = kSlots.keys();
    known.sort();
    QCOMPARE(found, known);
    QVERIFY(found.size() >= 12);
}

// One row per Program or Paragraphs template and two per Statements template, named after the
// template.
void SampleLibrary::compiles_data() {
    QTest::addColumn<QString>("source");
    for (auto it = kSlots.cbegin(); it != kSlots.cend(); ++it) {
        const QString name = it.key();
        switch (it.value()) {
        case Slot::Program:
            QTest::newRow(qPrintable(name)) << copiedAsAUserWould(name, 0);
            break;
        case Slot::Statements:
            // Statements as they stand, and nested one level deeper as inside an IF.
            QTest::newRow(qPrintable(name)) << hostProgram(copiedAsAUserWould(name, 0), {});
            QTest::newRow(qPrintable(name + " nested")) << hostProgram(copiedAsAUserWould(name, 1), {});
            break;
        case Slot::Paragraphs:
            QTest::newRow(qPrintable(name)) << hostProgram({}, copiedAsAUserWould(name, 0));
            break;
        default:
            break; // declarations are part of every host program
        }
    }
}

// cobc must be on PATH. Channels are merged and -Wall is passed, so any warning on either stream
// fails the row; the message shows cobc's output followed by the source.
void SampleLibrary::compiles() {
    QFETCH(QString, source);
    const QString cobc = QStandardPaths::findExecutable("cobc");
    QVERIFY2(!cobc.isEmpty(), "GnuCOBOL's cobc is missing: scripts/setup-debian.sh installs it");
    QTemporaryDir dir;
    const QString path = dir.filePath("hote.cbl");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(source.toUtf8());
    file.close();
    QProcess compiler;
    compiler.setProcessChannelMode(QProcess::MergedChannels);
    compiler.start(cobc, {"-fsyntax-only", "-Wall", path});
    QVERIFY(compiler.waitForFinished(60000));
    const QString output = QString::fromUtf8(compiler.readAll());
    QVERIFY2(compiler.exitCode() == 0 && output.trimmed().isEmpty(),
             qPrintable(output + "\n--- source ---\n" + source));
}

// Walks the whole samples folder, not only Cobol, and needs at least 20 files.
void SampleLibrary::templatesAreWindows1252WithCrLf() {
    QDirIterator it(QStringLiteral(QUIPSTACK_SAMPLES), QDir::Files, QDirIterator::Subdirectories);
    int count = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray bytes = *platform::readWholeFile(path);
        ++count;
        // Every LF must be part of a CRLF; a file with no LF at all passes.
        QVERIFY2(!bytes.contains('\n') || bytes.count('\n') == bytes.count("\r\n"), qPrintable(path));
        // Accents saved as UTF-8 would show as two characters each: a file with accents is no valid UTF-8.
        const bool hasHighBytes = std::any_of(bytes.cbegin(), bytes.cend(), [](char c) { return c & 0x80; });
        QStringDecoder utf8(QStringDecoder::Utf8);
        // decode runs so that hasError reflects the whole file; a file of pure ASCII bytes passes
        // whatever the result.
        const QString asUtf8 = utf8.decode(bytes);
        QVERIFY2(!hasHighBytes || utf8.hasError(), qPrintable(path + " looks like UTF-8"));
    }
    QVERIFY(count >= 20);
}

QTEST_GUILESS_MAIN(SampleLibrary)
#include "tst_sample_library.moc"
