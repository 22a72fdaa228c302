#pragma once

#include <QAbstractScrollArea>
#include <vector>

namespace ui {

// A read-only, monospaced, unwrapped text view for templates of any size. Setting a text indexes its
// lines in one pass and paints only the lines in sight, so a 30 MB template shows at once, where a
// QPlainTextEdit builds a text block per line. The text can be selected with the pointer and copied.
class TextViewer : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TextViewer(QWidget* parent = nullptr);

    // Lines end at CR, LF or CR LF.
    void setPlainText(QString text);
    // The lines joined by LF, as text areas give their text.
    QString toPlainText() const;
    void clear() { setPlainText(QString()); }
    bool isReadOnly() const { return true; }
    int lineCount() const { return int(lineStarts_.size()); }

    bool hasSelection() const { return anchor_ != cursor_; }
    QString selectedText() const;
    void selectAll();
    void copy() const;

    // Where a column of a line is drawn, in the viewport's coordinates.
    QRect cursorRect(int line, int column) const;
    // The gap between the viewport's left edge and the first column.
    int textMargin() const { return textMargin_; }
    void setTextMargin(int margin);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    qsizetype lineEnd(int line) const;
    int lineOfPosition(qsizetype position) const;
    qsizetype positionAt(QPoint viewportPoint) const;
    qreal charWidth() const;
    int lineHeight() const;
    void updateScrollBars();
    QString textBetween(qsizetype from, qsizetype to) const;

    QString text_;
    std::vector<qsizetype> lineStarts_{0};
    qsizetype longestLine_ = 0;
    qsizetype anchor_ = 0;
    qsizetype cursor_ = 0;
    int textMargin_ = 3;
};

} // namespace ui
