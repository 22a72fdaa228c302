#include "editor/TemplateEditor.h"

#include <algorithm>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QToolTip>

#include "library/Placeholders.h"
#include "output/CobolColumns.h"
#include "ui/MonoFont.h"

namespace editor {

namespace {
constexpr int kPlaceholderIndicator = 8;
constexpr int kPastEdgeIndicator = 9;
constexpr int kMovedLineMarker = 1;
constexpr int kLastColumn = 72;
constexpr int kCardWidth = 80;

// The tags the copy replaces, exactly as its placeholder table has them (any letter case), nothing looser.
const QRegularExpression& placeholderPattern() {
    static const QRegularExpression pattern = [] {
        QStringList tags;
        for (const library::Placeholder& p : library::kPlaceholders)
            tags.append(QRegularExpression::escape(library::latin1(p.tag)));
        return QRegularExpression(tags.join(u'|'), QRegularExpression::CaseInsensitiveOption);
    }();
    return pattern;
}

// A template line as the copy pastes it at a head of `headWidth` columns: the tags filled when reading
// take their value (those filled at copy time are left for the column rule, which takes them out).
QList<output::CobolColumnFault> faultsOfLine(const QString& line, int headWidth) {
    QString pasted = QString(headWidth, u' ') + line;
    for (const library::Placeholder& p : library::kPlaceholders)
        if (p.when == library::FilledWhen::Reading)
            pasted.replace(library::latin1(p.tag), library::latin1(p.value), Qt::CaseInsensitive);
    return output::cobolColumnFaultsAsPasted(pasted, headWidth);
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
    // A marked line says why when the pointer rests on it.
    send(SCI_SETMOUSEDWELLTIME, 500);
    connect(this, &QsciScintillaBase::SCN_DWELLSTART, this, [this](int position, int x, int y) {
        if (position < 0)
            return;
        const QString reason = markReason(int(send(SCI_LINEFROMPOSITION, position)));
        if (!reason.isEmpty())
            QToolTip::showText(viewport()->mapToGlobal(QPoint(x, y)), reason, viewport());
    });
    connect(this, &QsciScintillaBase::SCN_DWELLEND, this, [](int, int) { QToolTip::hideText(); });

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
            [this](int position, int type, const char*, int, int linesAdded, int, int, int, int, int) {
                if (!(type & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT)))
                    return;
                emit linesEdited(int(send(SCI_LINEFROMPOSITION, position)), linesAdded);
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

// A document without style bytes (the text is drawn in one style; the marks are indicators and markers),
// and a new one for every template: Scintilla keeps the capacity of a cleared text, so a large template's
// would stay resident after another was opened. What Scintilla keeps in the document rather than the view
// (code page, tab width) is set on it again.
void TemplateEditor::useFreshDocument() {
    const long codePage = send(SCI_GETCODEPAGE);
    const long tabWidth = send(SCI_GETTABWIDTH);
    const long lines = send(SCI_GETLINECOUNT);
    const long document = send(SCI_CREATEDOCUMENT, 0, SC_DOCUMENTOPTION_STYLES_NONE);
    send(SCI_SETDOCPOINTER, 0, document);   // the former document goes with its last holder
    send(SCI_RELEASEDOCUMENT, 0, document); // the view holds it now
    send(SCI_SETCODEPAGE, codePage);
    send(SCI_SETTABWIDTH, tabWidth);
    // The former text went without a notice of its own.
    emit linesEdited(0, int(1 - lines));
}

void TemplateEditor::setContent(const QByteArray& utf8, Ending ending) {
    useFreshDocument();
    send(SCI_SETREADONLY, 0);
    send(SCI_SETUNDOCOLLECTION, 0);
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

QByteArray TemplateEditor::linesUtf8(int first, int last) const {
    const long from = send(SCI_POSITIONFROMLINE, first);
    const long to = send(SCI_GETLINEENDPOSITION, last - 1);
    if (to <= from)
        return QByteArray("");
    // Copied where it lies: the text's gap stays at the cursor (a look at the whole text would move it).
    QByteArray bytes(to - from, Qt::Uninitialized); // Scintilla ends it with the terminator Qt keeps
    SendScintilla(SCI_GETTEXTRANGE, from, to, bytes.data());
    return bytes;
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
    for (long line = first; line < last; ++line) {
        send(SCI_MARKERDELETE, line, kMovedLineMarker);
        const long start = send(SCI_POSITIONFROMLINE, line);
        const long end = send(SCI_GETLINEENDPOSITION, line);
        const QString text = lineText(line);
        send(SCI_SETINDICATORCURRENT, kPlaceholderIndicator);
        for (auto it = placeholderPattern().globalMatch(text); it.hasNext();) {
            const auto match = it.next();
            const long at = start + text.left(match.capturedStart()).toUtf8().size();
            send(SCI_INDICATORFILLRANGE, at, match.captured().toUtf8().size());
        }
        if (!cobol_)
            continue;
        const QList<output::CobolColumnFault> faults = faultsOfLine(text, shapingWidth_);
        if (faults.isEmpty())
            continue;
        send(SCI_MARKERADD, line, kMovedLineMarker);
        if (std::any_of(faults.cbegin(), faults.cend(), [](const output::CobolColumnFault& fault) {
                return fault.kind == output::CobolColumnFault::Kind::PastLastColumn;
            })) {
            // The part that the shaping pushes past column 72.
            const long past = send(SCI_FINDCOLUMN, line, std::max(0, kLastColumn - shapingWidth_));
            send(SCI_SETINDICATORCURRENT, kPastEdgeIndicator);
            send(SCI_INDICATORFILLRANGE, past, end - past);
        }
    }
}

QString TemplateEditor::lineText(long line) const {
    const long start = send(SCI_POSITIONFROMLINE, line);
    const long end = send(SCI_GETLINEENDPOSITION, line);
    QByteArray bytes(int(send(SCI_LINELENGTH, line)) + 1, '\0');
    SendScintilla(SCI_GETLINE, static_cast<unsigned long>(line), static_cast<void*>(bytes.data()));
    bytes.truncate(int(end - start));
    return QString::fromUtf8(bytes);
}

QString TemplateEditor::markReason(int line) const {
    if (!cobol_ || line < 0 || line >= send(SCI_GETLINECOUNT))
        return {};
    QStringList reasons;
    for (const output::CobolColumnFault& fault : faultsOfLine(lineText(line), shapingWidth_))
        reasons.append(fault.kind == output::CobolColumnFault::Kind::PastLastColumn
                           ? QStringLiteral("dépasse la colonne 72 à l'indentation %1").arg(shapingWidth_)
                           : QStringLiteral("indicateur déplacé en colonne %1").arg(fault.column));
    return reasons.join(QLatin1String(" ; "));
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
