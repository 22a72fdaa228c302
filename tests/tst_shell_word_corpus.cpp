#include <QDir>
#include <QProcess>
#include <QtTest>

#include "settings/ShellPath.h"

// The fuzz corpus of the launcher file's shell word, through a real shell: what the companion does with
// the file's content must give the folder back, byte for byte.
class ShellWordCorpus : public QObject {
    Q_OBJECT
private slots:
    void corpusComesBackThroughSh();
};

void ShellWordCorpus::corpusComesBackThroughSh() {
    QDir corpus(QStringLiteral(QUIPSTACK_SHELL_CORPUS));
    QStringList files = corpus.entryList(QDir::Files, QDir::Name);
    QVERIFY(!files.isEmpty());
    // A fixed sample keeps the run short however much the corpus grows.
    const qsizetype step = qMax<qsizetype>(1, files.size() / 300);
    QByteArray script;
    QList<QByteArray> expected;
    QStringList names;
    for (qsizetype i = 0; i < files.size(); i += step) {
        QFile file(corpus.filePath(files.at(i)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        if (bytes.contains('\0'))
            continue; // no path holds one, and no shell word can
        const QString folder = QString::fromUtf8(bytes);
        script += "printf '%s\\0' " + settings::shellWord(folder).toUtf8() + '\n';
        expected.append(folder.toUtf8());
        names.append(files.at(i));
    }
    QVERIFY(expected.size() > 5);
    QProcess sh;
    sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-s")});
    QVERIFY(sh.waitForStarted());
    sh.write(script);
    sh.closeWriteChannel();
    QVERIFY(sh.waitForFinished(60000));
    QCOMPARE(sh.exitCode(), 0);
    QList<QByteArray> got = sh.readAllStandardOutput().split('\0');
    QCOMPARE(got.takeLast(), QByteArray()); // after the last word's NUL
    QCOMPARE(got.size(), expected.size());
    for (qsizetype i = 0; i < got.size(); ++i)
        QVERIFY2(got.at(i) == expected.at(i), qPrintable(names.at(i)));
}

QTEST_MAIN(ShellWordCorpus)
#include "tst_shell_word_corpus.moc"
