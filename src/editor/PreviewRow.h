#pragma once

#include <QWidget>

#include "output/CopyTransform.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace ui {
class TextDisplay;
}

namespace editor {

class TemplateEditor;

// The window's copy controls in small (indentation 0-21, prefix, line ending) and, under them, exactly
// what "Copier" would put on the clipboard for the text being edited at that setting: the window's own
// reading and shaping functions, "<User>" filled, "<Recup />" taken out. The copy makes each line of the
// text into one line of its own (placeholders hold no line break), so an edit shapes again only the lines
// it touched and replaces those in the display: typing in a 30 MB template costs what it costs in a small
// one. The preview holds no copy of the text: it reads the editor's.
// "1 ligne", "3 lignes": the lines a paste of `text` makes ("0 ligne" for nothing).
QString lineCountText(QStringView text);
// The line ending the main window copies with: its state file's, else the system's own.
output::LineEnding windowLineEnding();

class PreviewRow : public QWidget {
    Q_OBJECT
public:
    explicit PreviewRow(QWidget* parent = nullptr);

    // The text it shows, followed edit by edit from now on.
    void follow(const TemplateEditor* editor);
    // Shows the text as it stands now, whole, at once (edits are shown a moment after the last one
    // otherwise).
    void refreshNow();
    // Shows the lines in sight at once and shapes the rest a step at a time after, between other events: a
    // large template's window is complete without waiting for lines no one sees yet, and the keys typed
    // meanwhile are not held up. An edit before the lines done so far takes them back to it.
    void refreshInSight();
    // The display shows the whole text as it stands, shaped (no edit nor step waits).
    bool isComplete() const { return !stale_; }
    // Empties the display and gives its memory back (the preview is hidden); the next refresh shapes the
    // whole text.
    void release();

    // What the shaping puts in front of every line (output::lineHead) at the chosen setting.
    QString head() const;
    // The clipboard's text "Copier" would give: the whole text as it stands, at the chosen setting.
    QString copiedText() const;
    ui::TextDisplay* display() const { return display_; }
    QComboBox* indentation() const { return indentation_; }
    QCheckBox* prefixOn() const { return prefixOn_; }
    QLineEdit* prefix() const { return prefix_; }
    QComboBox* ending() const { return ending_; }
    QLabel* lineCount() const { return lineCount_; }
    // Puts the text shown on the clipboard.
    QPushButton* copyButton() const { return copy_; }

signals:
    // The head changed: the editor's marks follow it.
    void headChanged(const QString& head);

private:
    output::LineEnding chosenEnding() const;
    // Text was put in or taken out at `line`, with `linesAdded` lines more after it.
    void noteEdit(int line, int linesAdded);
    // The setting changed: every line is shaped again, the view stays where it is.
    void reshapeAll();
    // Lines `first` to `last` - 1 of the text as the copy makes them, UTF-8 with LF between them.
    QByteArray shownLines(int first, int last) const;
    // Shapes again the lines between the same head and tail, from the top: all of them when `budget` is
    // negative, else as many as `budget` bytes of the text hold, at least `atLeast` (and one).
    void refreshStep(qsizetype budget, int atLeast);
    void showCount();

    QComboBox* indentation_;
    QCheckBox* prefixOn_;
    QLineEdit* prefix_;
    QComboBox* ending_;
    QLabel* lineCount_;
    QPushButton* copy_;
    ui::TextDisplay* display_;
    QTimer* delay_;
    QTimer* steps_; // the next step of a refresh in steps, once the events waiting are done
    const TemplateEditor* editor_ = nullptr;
    // What the display shows against the text: its first `sameHead_` lines and its last `sameTail_` lines
    // are the text's own, shaped; the lines between them are to be shaped again.
    bool stale_ = true;
    int sameHead_ = 0;
    int sameTail_ = 0;
    bool keepView_ = false;
};

} // namespace editor
