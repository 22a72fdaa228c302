#include "editor/TemplateEditor.h"

#include <algorithm>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>

#include "output/CobolColumns.h"
#include "ui/MonoFont.h"

namespace editor {

namespace {
constexpr int kPlaceholderIndicator = 8;
constexpr int kPastEdgeIndicator = 9;
constexpr int kMovedLineMarker = 1;
constexpr int kLastColumn = 72;
constexpr int kCardWidth = 80;
constexpr int kIndicatorColumn = 7;

// The displayed column just after the text of a line, tabs counted to their stop.
int displayedWidth(QStringView line) {
    int column = 0;
    for (const QChar c : line)
        column = c == u'\t' ? (column / ui::kTabStop + 1) * ui::kTabStop : column + 1;
    return column;
}

// The character in displayed column `column` (1-based), or a null character.
QChar characterAtColumn(QStringView line, int column) {
    int at = 0;
    for (const QChar c : line) {
        const int next = c == u'\t' ? (at / ui::kTabStop + 1) * ui::kTabStop : at + 1;
        if (column > at && column <= next)
            return c == u'\t' ? QChar(u' ') : c;
        at = next;
    }
    return {};
}
} // namespace

TemplateEditor::TemplateEditor(QWidget* parent)
    : QsciScintillaBase(parent) {
    face_ = ui::applyTextLook(*this, ui::monospacedFont());
    send(SCI_SETSCROLLWIDTH, 1);
    send(SCI_SETSCROLLWIDTHTRACKING, 1);
    send(SCI_USEPOPUP, SC_POPUP_TEXT);
    send(SCI_SETMODEVENTMASK, SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT);
    // Ctrl+Shift+Z redoes, as Ctrl+Y does.
    send(SCI_ASSIGNCMDKEY, (SCMOD_CTRL | SCMOD_SHIFT) << 16 | 'Z', SCI_REDO);
    send(SCI_INDICSETSTYLE, kPlaceholderIndicator, INDIC_ROUNDBOX);
    // The marks' colours follow the palette, light or dark (ui/TextLook).
    const QColor placeholder = ui::markOverlay(ui::Mark::Placeholder, palette());
    SendScintilla(SCI_INDICSETFORE, kPlaceholderIndicator, QColor(placeholder.rgb()));
    send(SCI_INDICSETALPHA, kPlaceholderIndicator, placeholder.alpha());
    send(SCI_INDICSETSTYLE, kPastEdgeIndicator, INDIC_SQUIGGLE);
    SendScintilla(SCI_INDICSETFORE, kPastEdgeIndicator, ui::markColour(ui::Mark::EdgeGuide, palette()));
    send(SCI_MARKERDEFINE, kMovedLineMarker, SC_MARK_BACKGROUND);
    SendScintilla(SCI_MARKERSETBACK, kMovedLineMarker, ui::markColour(ui::Mark::FlaggedLine, palette()));
    setFocusPolicy(Qt::StrongFocus);

    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int) {
        refreshMarks();
        const ui::ColumnPlacement placement = columnPlacement();
        if (placement != lastPlacement_) {
            lastPlacement_ = placement;
            emit columnsMoved(placement);
        }
        emit cursorMoved(cursorLine(), cursorColumn());
    });
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int, int type, const char*, int, int, int, int, int, int, int) {
                if (type & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT))
                    emit edited();
            });
}

namespace {
// The file's own habit: Tab indents with a tab unless more lines begin with spaces than with tabs.
bool indentsWithTabs(const QByteArray& utf8) {
    qsizetype tabs = 0;
    qsizetype spaces = 0;
    bool lineStart = true;
    for (const char c : utf8) {
        if (lineStart && c == '\t')
            ++tabs;
        else if (lineStart && c == ' ')
            ++spaces;
        lineStart = c == '\n' || c == '\r';
    }
    return spaces <= tabs;
}

// Keys the window answers even while the text has the focus: menus and mnemonics (Alt+letter), zoom,
// moving between the window's parts.
bool isWindowKey(const QKeyEvent& key) {
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    const bool control = modifiers & Qt::ControlModifier;
    // Alt with arrows stays the text's (Alt+Shift+arrows select a block of columns).
    if ((modifiers & Qt::AltModifier) && !control)
        return !key.text().isEmpty() && key.text().at(0).isPrint();
    switch (key.key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
    case Qt::Key_Minus:
    case Qt::Key_0:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return control;
    case Qt::Key_F6:
        return true;
    default:
        return false;
    }
}
} // namespace

bool TemplateEditor::event(QEvent* event) {
    // Scintilla claims every key with a printable text before the window's shortcuts see it.
    if (event->type() == QEvent::ShortcutOverride && isWindowKey(*static_cast<QKeyEvent*>(event))) {
        event->ignore();
        return false;
    }
    return QsciScintillaBase::event(event);
}

void TemplateEditor::keyPressEvent(QKeyEvent* event) {
    if (isWindowKey(*event)) {
        event->ignore(); // a key no menu took: it types nothing
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (cobol_ && event->key() == Qt::Key_Tab && modifiers == Qt::NoModifier && isEditable() &&
        insertCobolTab())
        return event->accept();
    QsciScintillaBase::keyPressEvent(event);
}

bool TemplateEditor::insertCobolTab() {
    const long anchor = send(SCI_GETANCHOR);
    const long caret = send(SCI_GETCURRENTPOS);
    if (send(SCI_LINEFROMPOSITION, anchor) != send(SCI_LINEFROMPOSITION, caret))
        return false;
    const int column = int(send(SCI_GETCOLUMN, std::min(anchor, caret)));
    insertAtCursor(QString(output::nextCobolTabStop(column) - column, u' '));
    return true;
}

void TemplateEditor::zoomBy(int steps) {
    send(SCI_SETZOOM, zoom() + steps);
}

void TemplateEditor::resetZoom() {
    send(SCI_SETZOOM, 0);
}

void TemplateEditor::setContent(const QByteArray& utf8, Ending ending) {
    send(SCI_SETREADONLY, 0);
    send(SCI_SETUNDOCOLLECTION, 0);
    send(SCI_CLEARALL);
    send(SCI_SETSCROLLWIDTH, 1);
    send(SCI_ALLOCATE, utf8.size() + 1);
    SendScintilla(SCI_APPENDTEXT, uintptr_t(utf8.size()), utf8.constData());
    send(SCI_SETUNDOCOLLECTION, 1);
    send(SCI_EMPTYUNDOBUFFER);
    send(SCI_SETSAVEPOINT);
    send(SCI_SETEOLMODE, ending == Ending::CRLF ? SC_EOL_CRLF : ending == Ending::CR ? SC_EOL_CR : SC_EOL_LF);
    send(SCI_SETUSETABS, indentsWithTabs(utf8) ? 1 : 0);
    send(SCI_GOTOPOS, 0);
    send(SCI_SETXOFFSET, 0);
    refreshMarks();
}

void TemplateEditor::replaceContent(const QByteArray& utf8, Ending ending) {
    const bool editable = isEditable();
    send(SCI_SETREADONLY, 0);
    send(SCI_BEGINUNDOACTION);
    send(SCI_TARGETWHOLEDOCUMENT);
    SendScintilla(SCI_REPLACETARGET, uintptr_t(utf8.size()), utf8.constData());
    send(SCI_ENDUNDOACTION);
    send(SCI_SETEOLMODE, ending == Ending::CRLF ? SC_EOL_CRLF : ending == Ending::CR ? SC_EOL_CR : SC_EOL_LF);
    setEditable(editable);
}

QByteArray TemplateEditor::content() const {
    const auto* bytes = static_cast<const char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
    return bytes ? QByteArray(bytes, send(SCI_GETLENGTH)) : QByteArray();
}

bool TemplateEditor::isModified() const {
    return send(SCI_GETMODIFY) != 0;
}

void TemplateEditor::markSaved() {
    send(SCI_SETSAVEPOINT);
}

void TemplateEditor::setEditable(bool editable) {
    send(SCI_SETREADONLY, editable ? 0 : 1);
}

void TemplateEditor::insertAtCursor(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    SendScintilla(SCI_REPLACESEL, 0UL, bytes.constData());
}

void TemplateEditor::goTo(int line, int column) {
    send(SCI_ENSUREVISIBLEENFORCEPOLICY, line);
    const long start = send(SCI_POSITIONFROMLINE, line);
    const long end = send(SCI_GETLINEENDPOSITION, line);
    QByteArray bytes(int(send(SCI_LINELENGTH, line)) + 1, '\0');
    SendScintilla(SCI_GETLINE, static_cast<unsigned long>(line), static_cast<void*>(bytes.data()));
    bytes.truncate(int(end - start));
    const long at = start + long(QString::fromUtf8(bytes).left(column).toUtf8().size());
    send(SCI_GOTOPOS, at);
    send(SCI_SCROLLCARET);
}

int TemplateEditor::cursorLine() const {
    return int(send(SCI_LINEFROMPOSITION, send(SCI_GETCURRENTPOS)));
}

int TemplateEditor::cursorColumn() const {
    return int(send(SCI_GETCOLUMN, send(SCI_GETCURRENTPOS)));
}

void TemplateEditor::setCobol(bool cobol) {
    cobol_ = cobol;
    send(SCI_SETEDGEMODE, EDGE_NONE);
    refreshMarks();
    viewport()->update();
}

void TemplateEditor::setShapingWidth(int columns) {
    shapingWidth_ = std::max(0, columns);
    refreshMarks();
}

QList<int> TemplateEditor::markedLines() const {
    QList<int> lines;
    for (long line = send(SCI_MARKERNEXT, 0, 1 << kMovedLineMarker); line >= 0;
         line = send(SCI_MARKERNEXT, line + 1, 1 << kMovedLineMarker))
        lines.append(int(line));
    return lines;
}

bool TemplateEditor::canUndoText() const {
    return send(SCI_CANUNDO) != 0;
}
bool TemplateEditor::canRedoText() const {
    return send(SCI_CANREDO) != 0;
}
void TemplateEditor::undoText() {
    send(SCI_UNDO);
}
void TemplateEditor::redoText() {
    send(SCI_REDO);
}

void TemplateEditor::refreshMarks() {
    // Only the lines in sight (and a screen around them) are looked at, so a 30 MB template costs no more
    // per keystroke than a small one; scrolling marks the lines that come into sight.
    const long lines = send(SCI_GETLINECOUNT);
    const long top = send(SCI_DOCLINEFROMVISIBLE, send(SCI_GETFIRSTVISIBLELINE));
    const long screen = std::max(1L, send(SCI_LINESONSCREEN));
    const long first = std::max(0L, top - screen);
    const long last = std::min(lines, top + 2 * screen + 1);
    const long from = send(SCI_POSITIONFROMLINE, first);
    const long to = last >= lines ? send(SCI_GETLENGTH) : send(SCI_POSITIONFROMLINE, last);
    send(SCI_SETINDICATORCURRENT, kPlaceholderIndicator);
    send(SCI_INDICATORCLEARRANGE, from, to - from);
    send(SCI_SETINDICATORCURRENT, kPastEdgeIndicator);
    send(SCI_INDICATORCLEARRANGE, from, to - from);
    static const QRegularExpression placeholder(QStringLiteral("<User>|<Recup\\s*/>"),
                                                QRegularExpression::CaseInsensitiveOption);
    for (long line = first; line < last; ++line) {
        send(SCI_MARKERDELETE, line, kMovedLineMarker);
        const long start = send(SCI_POSITIONFROMLINE, line);
        const long end = send(SCI_GETLINEENDPOSITION, line);
        QByteArray bytes(int(send(SCI_LINELENGTH, line)) + 1, '\0');
        SendScintilla(SCI_GETLINE, static_cast<unsigned long>(line), static_cast<void*>(bytes.data()));
        bytes.truncate(int(end - start));
        const QString text = QString::fromUtf8(bytes);
        send(SCI_SETINDICATORCURRENT, kPlaceholderIndicator);
        for (auto it = placeholder.globalMatch(text); it.hasNext();) {
            const auto match = it.next();
            const long at = start + text.left(match.capturedStart()).toUtf8().size();
            send(SCI_INDICATORFILLRANGE, at, match.captured().toUtf8().size());
        }
        if (!cobol_)
            continue;
        const int width = displayedWidth(text) + shapingWidth_;
        const QChar indicator = characterAtColumn(text, kIndicatorColumn);
        const bool moved = shapingWidth_ > 0 && !indicator.isNull() && indicator != u' ';
        if (width > kLastColumn || moved)
            send(SCI_MARKERADD, line, kMovedLineMarker);
        if (width > kLastColumn) {
            // The part that the shaping pushes past column 72.
            const long past = send(SCI_FINDCOLUMN, line, std::max(0, kLastColumn - shapingWidth_));
            send(SCI_SETINDICATORCURRENT, kPastEdgeIndicator);
            send(SCI_INDICATORFILLRANGE, past, end - past);
        }
    }
}

void TemplateEditor::paintEvent(QPaintEvent* event) {
    QsciScintillaBase::paintEvent(event);
    if (!cobol_)
        return;
    QPainter painter(viewport());
    const int margin = int(send(SCI_GETMARGINLEFT));
    const int first = margin - int(send(SCI_GETXOFFSET));
    const qreal width = ui::columnWidth(*this);
    const int height = viewport()->height();
    const QColor shading = ui::markOverlay(ui::Mark::ColumnShade, palette());
    const auto shade = [&](int fromColumn, int toColumn) {
        const int left = std::max(margin, first + qRound(fromColumn * width));
        const int right = first + qRound(toColumn * width);
        if (right > left)
            painter.fillRect(QRect(left, 0, right - left, height), shading);
    };
    shade(0, 6);
    shade(kLastColumn, kCardWidth);
    ui::drawColumnGuides(painter, *this, {6, 7, 11}, ui::markColour(ui::Mark::ColumnGuide, palette()));
    ui::drawColumnGuides(painter, *this, {kLastColumn}, ui::markColour(ui::Mark::EdgeGuide, palette()));
}

} // namespace editor
