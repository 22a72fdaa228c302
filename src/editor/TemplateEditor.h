#pragma once

#include <QByteArray>
#include <QFont>
#include <Qsci/qsciscintillabase.h>
#include <QStringDecoder>

#include "ui/TextLook.h"

namespace editor {

// The editable template view: the window's face, tab stops and column ruler (ui/TextLook), Scintilla's own
// undo for typing, and the line breaks of the file kept as they are (CR LF, CR, LF, even mixed); a new
// line takes the template's own ending. For COBOL categories: guides after columns 6, 7, 11 and 72,
// columns 1-6 and 73-80 shaded, and the lines that the copy's shaping would push past column 72 or whose
// column-7 indicator it would move, marked by the copy's own column rule (output/CobolColumns) on the
// line as pasted. The placeholders the copy replaces are highlighted.
class TemplateEditor : public QsciScintillaBase {
    Q_OBJECT
public:
    enum class Ending { CRLF, CR, LF };

    explicit TemplateEditor(QWidget* parent = nullptr);

    // Replaces the text (UTF-8, line breaks as in the file) with an empty undo history, unmodified.
    void setContent(const QByteArray& utf8, Ending ending);
    // Replaces the whole text as one edit that Ctrl+Z takes back; new lines take `ending` from now on.
    void replaceContent(const QByteArray& utf8, Ending ending);
    // The text as UTF-8 with its line breaks as they stand.
    QByteArray content() const;
    // Lines `first` to `last` - 1 (from 0) as UTF-8, with the breaks between them; the last one's break is
    // left out.
    QByteArray linesUtf8(int first, int last) const;
    int lineCount() const { return int(send(SCI_GETLINECOUNT)); }
    qsizetype lineStart(int line) const { return send(SCI_POSITIONFROMLINE, line); }
    int lineAt(qsizetype position) const { return int(send(SCI_LINEFROMPOSITION, position)); }
    // A mark at the start is a character of the text (fromUtf8 would drop it): the file's own mark is not in
    // the editor, so one there is a second mark and is kept.
    QString text() const {
        return QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom)
            .decode(content());
    }
    bool isModified() const;
    // The current text becomes the unmodified state (after a save).
    void markSaved();
    void setEditable(bool editable);
    bool isEditable() const { return send(SCI_GETREADONLY) == 0; }

    void insertAtCursor(const QString& text);
    // The cursor before the character `column` (UTF-16 units from 0) of `line` (from 0), nothing selected,
    // in sight: typing goes there and replaces nothing.
    void goTo(int line, int column);
    int cursorLine() const;
    int cursorColumn() const; // 0-based, tabs counted to their stop

    void setCobol(bool cobol);
    bool isCobol() const { return cobol_; }
    // What the copy puts in front of every line, in columns (0 when nothing); the marks follow it.
    void setShapingWidth(int columns);
    // 0-based lines marked now as passing column 72 or moving a column-7 indicator (those drawn so far).
    QList<int> markedLines() const;
    // Why line `line` (from 0) is marked, in French ("dépasse la colonne 72 à l'indentation 6"), or empty.
    QString markReason(int line) const;

    ui::ColumnPlacement columnPlacement() const { return ui::columnPlacement(*this, face_); }

    // Ctrl++ / Ctrl+- / Ctrl+0 as the window's display has them.
    void zoomBy(int steps);
    void resetZoom();
    int zoom() const { return int(send(SCI_GETZOOM)); }

    bool canUndoText() const;
    bool canRedoText() const;
    void undoText();
    void redoText();

signals:
    void cursorMoved(int line, int column);
    void edited();
    // Text was put in or taken out at line `line`; `linesAdded` lines more follow it (fewer when negative).
    // Sent as the text changes, before `edited`.
    void linesEdited(int line, int linesAdded);
    void columnsMoved(const ui::ColumnPlacement& placement);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void useFreshDocument();
    void refreshMarks();
    QString lineText(long line) const; // without its line break
    // Spaces up to the next COBOL tab stop in place of the selection; false for a selection over lines.
    bool insertCobolTab();
    long send(unsigned int message, unsigned long w = 0, long l = 0) const {
        return SendScintilla(message, w, l);
    }

    QFont face_;
    bool cobol_ = false;
    int shapingWidth_ = 0;
    ui::ColumnPlacement lastPlacement_;
};

} // namespace editor
