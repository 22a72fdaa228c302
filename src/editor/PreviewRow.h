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

// The window's copy controls in small (indentation 0-21, prefix, line ending) and, under them, exactly
// what "Copier" would put on the clipboard for the text being edited at that setting: the window's own
// reading and shaping functions, "<User>" filled, "<Recup />" taken out.
// "1 ligne", "3 lignes": the lines a paste of `text` makes ("0 ligne" for nothing).
QString lineCountText(QStringView text);
// The line ending the main window copies with: its state file's, else the system's own.
output::LineEnding windowLineEnding();

class PreviewRow : public QWidget {
    Q_OBJECT
public:
    explicit PreviewRow(QWidget* parent = nullptr);

    // The template's text as UTF-8, line breaks as in the file; shown again a moment after the last call.
    void setSource(const QByteArray& utf8);
    // At once, without waiting.
    void refreshNow();

    // What the shaping puts in front of every line (output::lineHead) at the chosen setting.
    QString head() const;
    // The clipboard's text "Copier" would give now.
    QString copiedText() const { return copied_; }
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

    QComboBox* indentation_;
    QCheckBox* prefixOn_;
    QLineEdit* prefix_;
    QComboBox* ending_;
    QLabel* lineCount_;
    QPushButton* copy_;
    ui::TextDisplay* display_;
    QTimer* delay_;
    QByteArray source_;
    QString copied_;
};

} // namespace editor
