/*
 * Exercises editor::TemplateDocument headlessly against real files in a fresh temporary tree. Each
 * test writes bytes to disk, opens the document with a root, an EntryPlace and a path, then checks
 * what it holds and how it names its encoding. It also checks what write returns and how onDisk
 * reports outside edits, deletions and renames. init runs before every test, so each starts from
 * an empty tree holding only the Cobol/Batch folders. The two helpers are the only direct file
 * access, so the disk is set up and checked without going through the document.
 */
#include <QtTest>

#include <QFile>
#include <QTemporaryDir>

#include "editor/TemplateDocument.h"
#include "store/TemplateSource.h"

namespace {

// A file that can't be opened yields a fixed marker rather than empty bytes, so an expected empty
// content can't match a missing file.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(absent)");
}

// Truncate makes shorter content replace longer; a failing QVERIFY here returns only from this
// helper, but the test is still marked failed.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

// The open template without any window: what it reads, what it writes, what it notices on disk.
class TemplateDocumentTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void opensAndSavesByteForByte_data();
    void opensAndSavesByteForByte();
    void unreadableLeavesItAsItWas();
    void noticesOutsideChanges();
    void conflictWritesNothingUnlessForced();
    void encodingFollowsTheSave();
    void followsARename();

private:
    // Held by pointer so init can replace it before each test; reassignment destroys the previous
    // QTemporaryDir, which by default removes its directory.
    std::unique_ptr<QTemporaryDir> dir_;
    QString root_;
    QString path_;
    // Folder names then file name, relative to root_; it matches path_ as built in init.
    const store::EntryPlace place_{QStringLiteral("Cobol"), QStringLiteral("Batch"),
                                   QStringLiteral("F010-Lecture.txt")};
};

void TemplateDocumentTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    root_ = dir_->path() + QStringLiteral("/Gabarit");
    QVERIFY(QDir().mkpath(root_ + QStringLiteral("/Cobol/Batch")));
    path_ = root_ + QStringLiteral("/Cobol/Batch/F010-Lecture.txt");
}

// Each row gives raw bytes, the encoding the document should detect and the start of its status
// text; the last row expects the whole text because its bytes mix CR LF with LF.
void TemplateDocumentTest::opensAndSavesByteForByte_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("form");
    QTest::newRow("Windows-1252, CR LF")
        << QByteArray("       MOVE 'd\xe9j\xe0' TO X.\r\n       READ F.\r\n")
        << int(store::TextEncoding::Windows1252) << QStringLiteral("Windows-1252 · ");
    QTest::newRow("UTF-8, LF") << QByteArray("echo \xc3\xa9t\xc3\xa9\nexit\n")
                               << int(store::TextEncoding::Utf8) << QStringLiteral("UTF-8 · ");
    QTest::newRow("UTF-8 with its mark, CR")
        << QByteArray("\xef\xbb\xbf\xc3\xa9\rb\r") << int(store::TextEncoding::Utf8WithMark)
        << QStringLiteral("UTF-8 avec BOM · ");
    QTest::newRow("mixed line breaks, ASCII")
        << QByteArray("a\r\nb\nc\r\n") << int(store::TextEncoding::Windows1252)
        << QStringLiteral("Windows-1252 · fins de ligne mêlées");
}

// The checks run in order: open, check the form and encoding, re-encode the read text, then write
// an edit and confirm the written bytes become the new reference for onDisk.
void TemplateDocumentTest::opensAndSavesByteForByte() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, encoding);
    QFETCH(QString, form);
    writeBytes(path_, bytes);
    editor::TemplateDocument doc;
    QVERIFY(doc.open(root_, place_, path_));
    QVERIFY(doc.isOpen());
    QVERIFY(doc.rewritable());
    QCOMPARE(doc.place(), place_);
    QVERIFY(doc.holds(bytes));
    QCOMPARE(int(doc.encoding()), encoding);
    QVERIFY2(doc.formText().startsWith(form), qPrintable(doc.formText()));
    // The text as read gives its bytes back: nothing to write.
    const QString text = QString::fromUtf8(doc.utf8());
    QVERIFY(doc.holds(store::encodeTemplate(text, doc.encoding()).bytes));
    // An edit is written exactly as encoded, and becomes what the disk is compared against.
    const QByteArray edited = store::encodeTemplate(text + QStringLiteral("fin"), doc.encoding()).bytes;
    // The false argument leaves the write unforced; before returns what the disk held just before,
    // which is what an undo would restore.
    const editor::TemplateDocument::Written written = doc.write(edited, doc.encoding(), false);
    QVERIFY2(written.ok(), qPrintable(written.error));
    QCOMPARE(written.before, bytes);
    QCOMPARE(fileBytes(path_), edited);
    QVERIFY(doc.holds(edited));
    QVERIFY(!doc.holds(bytes));
    QCOMPARE(doc.onDisk(), editor::TemplateDocument::OnDisk::Same);
}

void TemplateDocumentTest::unreadableLeavesItAsItWas() {
    writeBytes(path_, "a\r\n");
    editor::TemplateDocument doc;
    QVERIFY(doc.open(root_, place_, path_));
    // Opening a file that was never created fails and leaves the open document alone: its path and
    // held bytes stay those of the first file.
    QVERIFY(!doc.open(root_, {QStringLiteral("Cobol"), QStringLiteral("Batch"), QStringLiteral("F020-X.txt")},
                      root_ + QStringLiteral("/Cobol/Batch/F020-X.txt")));
    QCOMPARE(doc.path(), path_);
    QVERIFY(doc.holds("a\r\n"));
    doc.close();
    QVERIFY(!doc.isOpen());
    // After close the document reports no disk bytes at all.
    QVERIFY(!doc.diskBytes());
}

void TemplateDocumentTest::noticesOutsideChanges() {
    writeBytes(path_, "a\r\n");
    editor::TemplateDocument doc;
    QVERIFY(doc.open(root_, place_, path_));
    QCOMPARE(doc.onDisk(), editor::TemplateDocument::OnDisk::Same);
    writeBytes(path_, "b\r\n"); // the same size, in place
    // A rewrite that keeps the file size must still be reported as Changed.
    QCOMPARE(doc.onDisk(), editor::TemplateDocument::OnDisk::Changed);
    // Taking theirs: the disk's text and bytes become the document's.
    QVERIFY(doc.adoptDisk());
    QCOMPARE(doc.utf8(), QByteArray("b\r\n"));
    QCOMPARE(doc.onDisk(), editor::TemplateDocument::OnDisk::Same);
    // Once the file is removed, onDisk reports Gone and adoptDisk fails, there being nothing to
    // take.
    QVERIFY(QFile::remove(path_));
    QCOMPARE(doc.onDisk(), editor::TemplateDocument::OnDisk::Gone);
    QVERIFY(!doc.adoptDisk());
}

void TemplateDocumentTest::conflictWritesNothingUnlessForced() {
    writeBytes(path_, "read\r\n");
    editor::TemplateDocument doc;
    QVERIFY(doc.open(root_, place_, path_));
    writeBytes(path_, "theirs\r\n");
    // The disk changed after open, so an unforced write is refused with changedOnDisk set; neither
    // the file nor the held bytes move.
    const editor::TemplateDocument::Written refused = doc.write("mine\r\n", doc.encoding(), false);
    QVERIFY(refused.changedOnDisk);
    QVERIFY(!refused.ok());
    QCOMPARE(fileBytes(path_), QByteArray("theirs\r\n"));
    QVERIFY(doc.holds("read\r\n"));
    // "Garder ma version": written over theirs; the undo gives theirs back, not what was read before.
    const editor::TemplateDocument::Written forced = doc.write("mine\r\n", doc.encoding(), true);
    QVERIFY2(forced.ok(), qPrintable(forced.error));
    // before is taken at the moment of the forced write, so it holds the outside edit rather than
    // the bytes first read.
    QCOMPARE(forced.before, QByteArray("theirs\r\n"));
    QCOMPARE(fileBytes(path_), QByteArray("mine\r\n"));
    QCOMPARE(doc.onDisk(), editor::TemplateDocument::OnDisk::Same);
}

void TemplateDocumentTest::encodingFollowsTheSave() {
    writeBytes(path_, "caf\xe9\r\n");
    editor::TemplateDocument doc;
    QVERIFY(doc.open(root_, place_, path_));
    QCOMPARE(doc.encoding(), store::TextEncoding::Windows1252);
    const store::EncodedText utf8 =
        store::encodeTemplate(QStringLiteral("caf\u00e9 \u20ac\u2192\r\n"), store::TextEncoding::Utf8);
    QVERIFY(utf8.ok());
    // Saving in another encoding switches the document's encoding with the bytes.
    QVERIFY(doc.write(utf8.bytes, store::TextEncoding::Utf8, false).ok());
    // The status bar says what the file now is, without reopening it.
    QCOMPARE(doc.encoding(), store::TextEncoding::Utf8);
    QVERIFY2(doc.formText().startsWith(QStringLiteral("UTF-8 · ")), qPrintable(doc.formText()));
    editor::TemplateDocument again;
    QVERIFY(again.open(root_, place_, path_));
    // A fresh open detects the same encoding from the saved bytes, so the status after a save
    // agrees with a reopen.
    QCOMPARE(again.encoding(), doc.encoding());
}

void TemplateDocumentTest::followsARename() {
    writeBytes(path_, "a\r\n");
    editor::TemplateDocument doc;
    QVERIFY(doc.open(root_, place_, path_));
    // lives matches whole path components: Cobol is a parent folder of the file, while Cob is only
    // a string prefix and is rejected.
    QVERIFY(doc.lives(root_ + QStringLiteral("/Cobol")));
    QVERIFY(!doc.lives(root_ + QStringLiteral("/Cob")));
    // Arguments are the old folder, the new folder and the root; the path is rebased under the new
    // folder and the place recomputed from the root, so its first folder becomes COBOL.
    doc.moved(root_ + QStringLiteral("/Cobol"), root_ + QStringLiteral("/COBOL"), root_);
    QCOMPARE(doc.path(), root_ + QStringLiteral("/COBOL/Batch/F010-Lecture.txt"));
    QCOMPARE(doc.place(), store::EntryPlace({QStringLiteral("COBOL"), QStringLiteral("Batch"),
                                             QStringLiteral("F010-Lecture.txt")}));
    // A move of a folder the document isn't under leaves path and place as they were.
    doc.moved(root_ + QStringLiteral("/Autre"), root_ + QStringLiteral("/X"), root_);
    QCOMPARE(doc.path(), root_ + QStringLiteral("/COBOL/Batch/F010-Lecture.txt"));
}

// Runs without a GUI application object, since the document needs no window.
QTEST_GUILESS_MAIN(TemplateDocumentTest)
#include "tst_template_document.moc"
