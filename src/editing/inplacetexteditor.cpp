/*
 * A plain-text editor for one paragraph that keeps typed, input-method and pasted text within the
 * file's character limit. It converts each character the file cannot hold to the form the file
 * stores. room() measures what is left from the file length of the whole text minus the selection,
 * which typing or pasting replaces. Key presses are announced before they take effect.
 */
#include "editing/inplacetexteditor.h"

#include "editing/editrules.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextOption>

InPlaceTextEditor::InPlaceTextEditor(const QString &objectName, Qt::Alignment alignment, QWidget *parent)
    : QPlainTextEdit(parent), m_alignment(alignment)
{
    setObjectName(objectName);
    // The vertical scroll bar is always shown and wrapping follows the widget width, so the text
    // area keeps one width and never scrolls sideways.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setFrameShape(QFrame::NoFrame);
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(alignment);
    // A word longer than the line is broken anywhere instead of running past the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document()->setDefaultTextOption(option);
    document()->setDocumentMargin(1);
    hide();
}

QString InPlaceTextEditor::typedText() const
{
    return EditRules::documentText(*document());
}

qsizetype InPlaceTextEditor::room() const
{
    // The selection is added back because input replaces it: with 27990 characters typed and 5
    // selected, room is 28000 - 27990 + 5 = 15.
    return TypingLimit - EditRules::fileLength(typedText()) + EditRules::fileLength(textCursor().selectedText());
}

void InPlaceTextEditor::keyPressEvent(QKeyEvent *event)
{
    // Emitted for every key, including one that is then dropped at the limit.
    Q_EMIT keyPressed();
    const QString typed = event->text();
    const bool lineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // A key inserts when its first character is printable or starts a surrogate pair, or when it
    // is Return or Enter.
    const bool inserts =
        (!typed.isEmpty() && (typed.at(0).isPrint() || typed.at(0).isHighSurrogate())) || lineBreak;
    // A line break is filed as CR LF, so it needs two characters of room.
    const qsizetype needs = lineBreak ? 2 : EditRules::fileLength(typed);
    // Keys with Control are shortcuts rather than typing, so the limit is not applied to them.
    if (inserts && !(event->modifiers() & Qt::ControlModifier) && room() < needs)
        return; // the typing limit is reached
    // A character the file cannot hold comes in as the "?" the file will
    // hold, typed as any other character: it joins the typing around it, so
    // one Undo takes the whole typing back, as with plain text.
    if (inserts && !lineBreak) {
        const QString filed = EditRules::asFiled(typed);
        if (filed != typed) {
            // The copy keeps everything except the text, so the base editor handles it as the same
            // keystroke.
            QKeyEvent asTyped(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                              event->nativeVirtualKey(), event->nativeModifiers(), filed, event->isAutoRepeat(),
                              quint16(event->count()), event->device());
            QPlainTextEdit::keyPressEvent(&asTyped);
            event->setAccepted(asTyped.isAccepted());
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void InPlaceTextEditor::inputMethodEvent(QInputMethodEvent *event)
{
    const QString filed = EditRules::asFiled(event->commitString());
    if (filed == event->commitString()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    // Only the committed text is converted; the preedit string and its attributes pass through
    // unchanged.
    QInputMethodEvent asTyped(event->preeditString(), event->attributes());
    asTyped.setCommitString(filed, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&asTyped);
    event->setAccepted(asTyped.isAccepted());
}

void InPlaceTextEditor::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    // Focus coming back from a popup, such as the context menu, is not reported as a gain.
    if (event->reason() != Qt::PopupFocusReason)
        Q_EMIT focusGained();
}

void InPlaceTextEditor::insertFromMimeData(const QMimeData *source)
{
    if (!source || !source->hasText())
        return;
    // Pasted or dropped text is converted first and then cut to the room left, so the measure is
    // taken on the characters the file will hold.
    const QString text = EditRules::fitToRoom(EditRules::asFiled(source->text()), room());
    if (!text.isEmpty())
        textCursor().insertText(text);
}
