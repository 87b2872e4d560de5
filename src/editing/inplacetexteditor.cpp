#include "editing/inplacetexteditor.h"

#include "editing/editrules.h"

#include <QMimeData>
#include <QTextCursor>
#include <QTextOption>

InPlaceTextEditor::InPlaceTextEditor(const QString &objectName, Qt::Alignment alignment, QWidget *parent)
    : QPlainTextEdit(parent), m_alignment(alignment)
{
    setObjectName(objectName);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setFrameShape(QFrame::NoFrame);
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document()->setDefaultTextOption(option);
    document()->setDocumentMargin(1);
    hide();
}

qsizetype InPlaceTextEditor::room() const
{
    return TypingLimit - EditRules::fileLength(toPlainText()) + EditRules::fileLength(textCursor().selectedText());
}

void InPlaceTextEditor::keyPressEvent(QKeyEvent *event)
{
    Q_EMIT keyPressed();
    const QString typed = event->text();
    const bool lineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool inserts =
        (!typed.isEmpty() && (typed.at(0).isPrint() || typed.at(0).isHighSurrogate())) || lineBreak;
    const qsizetype needs = lineBreak ? 2 : EditRules::fileLength(typed);
    if (inserts && !(event->modifiers() & Qt::ControlModifier) && room() < needs)
        return; // the typing limit is reached
    QPlainTextEdit::keyPressEvent(event);
}

void InPlaceTextEditor::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        Q_EMIT focusGained();
}

void InPlaceTextEditor::insertFromMimeData(const QMimeData *source)
{
    if (!source || !source->hasText())
        return;
    const QString text = EditRules::fitToRoom(source->text(), room());
    if (!text.isEmpty())
        textCursor().insertText(text);
}
