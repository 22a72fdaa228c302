#pragma once

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "platform/GitLibrary.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

// The editor's rooms for a team's library: the check report, a template's history, the sync with its
// conflict view. Each works over platform::GitLibrary or the check's lines, with no knowledge of the tree.
namespace editor {

// A template's bytes as text for reading (the window's encoding rule, line breaks as "\n").
QString templateDisplayText(const QByteArray& bytes);

// Text in the form of `model`: its encoding (UTF-8 with or without mark, else Windows-1252 when every
// character fits) and its first line ending.
QByteArray templateBytesLike(const QString& text, const QByteArray& model);

// Two texts side by side, the lines that differ between them marked on both sides.
class SideBySide : public QWidget {
    Q_OBJECT
public:
    explicit SideBySide(QWidget* parent = nullptr);
    void show(const QString& leftTitle, const QByteArray& left, const QString& rightTitle,
              const QByteArray& right);
    // 0-based lines marked as different, left and right.
    QList<int> markedLeft() const { return markedLeft_; }
    QList<int> markedRight() const { return markedRight_; }

private:
    QLabel* leftTitle_;
    QLabel* rightTitle_;
    QPlainTextEdit* left_;
    QPlainTextEdit* right_;
    QList<int> markedLeft_;
    QList<int> markedRight_;
};

// "Vérifier la bibliothèque": one row per problem; activating a row asks to open its entry.
class CheckReport : public QDialog {
    Q_OBJECT
public:
    explicit CheckReport(QWidget* parent = nullptr);
    // Lines as `quipstack check` prints them: "<path inside the library>: <problem>".
    void setLines(const QStringList& lines);
    QListWidget* list() const { return list_; }

signals:
    void openEntry(const QString& pathInsideLibrary);

private:
    QListWidget* list_;
    QLabel* summary_;
};

// "Historique du gabarit": its versions (date, author, message), any two side by side, and "Restaurer
// cette version" as a new commit.
class HistoryDialog : public QDialog {
    Q_OBJECT
public:
    // `path` inside the library, `title` as the tree names it ("Cobol/Batch/Paragraphe").
    HistoryDialog(platform::GitLibrary& git, QString path, QString title, QWidget* parent = nullptr);

    QListWidget* versions() const { return versions_; }
    SideBySide* comparison() const { return comparison_; }
    QPushButton* restoreButton() const { return restore_; }
    QString lastMessage() const;
    void reload();

signals:
    void restored(const QString& path);

private:
    void compare();
    void restoreSelected();

    platform::GitLibrary& git_;
    QString path_;
    QString title_;
    QList<platform::GitRevision> revisions_;
    QListWidget* versions_;
    SideBySide* comparison_;
    QPushButton* restore_;
    QLabel* message_;
};

// "Synchroniser": the steps with a progress bar and "Annuler"; a template changed on both sides shows both
// versions and an editable result, and the sync starts again with the user's choices.
class SyncDialog : public QDialog {
    Q_OBJECT
public:
    explicit SyncDialog(platform::GitLibrary& git, QWidget* parent = nullptr);

    // Runs one sync with the choices made so far; returns its outcome and shows it.
    platform::SyncOutcome synchronize();

    QLabel* stepLabel() const { return step_; }
    QProgressBar* progressBar() const { return progress_; }
    QPushButton* cancelButton() const { return cancel_; }
    // The conflict shown now, and the choices for it.
    SideBySide* conflictView() const { return versions_; }
    QPlainTextEdit* resultEdit() const { return result_; }
    void keepMine();
    void keepTheirs();
    // Records the result shown for the conflict in view and moves to the next, or syncs again after the last.
    void acceptResult();
    QString message() const { return message_; }

signals:
    void synchronized();

private:
    void showConflict();

    platform::GitLibrary& git_;
    QStackedWidget* pages_;
    QLabel* step_;
    QProgressBar* progress_;
    QPushButton* cancel_;
    QLabel* conflictTitle_;
    SideBySide* versions_;
    QPlainTextEdit* result_;
    QList<platform::SyncConflict> conflicts_;
    int current_ = 0;
    // The version kept as it is (nothing inside: its deletion kept); none once the result was edited.
    std::optional<std::optional<QByteArray>> chosen_;
    platform::SyncResolutions resolutions_;
    QString message_;
};

} // namespace editor
