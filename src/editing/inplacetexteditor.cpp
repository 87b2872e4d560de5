#include "editing/inplacetexteditor.h"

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

int InPlaceTextEditor::room() const
{
    const int length = document()->characterCount() - 1;
    return TypingLimit - length + int(textCursor().selectedText().size());
}

void InPlaceTextEditor::keyPressEvent(QKeyEvent *event)
{
    Q_EMIT keyPressed();
    const QString typed = event->text();
    const bool inserts = (!typed.isEmpty() && typed.at(0).isPrint()) || event->key() == Qt::Key_Return
                         || event->key() == Qt::Key_Enter;
    if (inserts && !(event->modifiers() & Qt::ControlModifier) && room() <= 0)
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
    const QString text = source->text().left(std::max(0, room()));
    if (!text.isEmpty())
        textCursor().insertText(text);
}
