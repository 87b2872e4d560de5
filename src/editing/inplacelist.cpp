#include "editing/inplacelist.h"

#include <QFocusEvent>

InPlaceList::InPlaceList(const QString &objectName, const QStringList &items, QWidget *parent)
    : QComboBox(parent)
{
    setObjectName(objectName);
    setEditable(false);
    addItems(items);
    setCurrentIndex(-1);
    hide();
}

void InPlaceList::selectText(const QString &text)
{
    setCurrentIndex(findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void InPlaceList::focusInEvent(QFocusEvent *event)
{
    QComboBox::focusInEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        Q_EMIT focusGained();
}

void InPlaceList::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        Q_EMIT focusLost();
}
