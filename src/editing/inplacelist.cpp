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

void InPlaceList::showPopup()
{
    m_popupShown = true;
    QComboBox::showPopup();
}

void InPlaceList::hidePopup()
{
    QComboBox::hidePopup();
    m_popupShown = false;
}

// The focus moving into the list's own drop-down and back is neither a gain
// nor a loss of the list's focus.
void InPlaceList::focusInEvent(QFocusEvent *event)
{
    QComboBox::focusInEvent(event);
    if (event->reason() != Qt::PopupFocusReason && !m_popupShown)
        Q_EMIT focusGained();
}

void InPlaceList::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason && !m_popupShown)
        Q_EMIT focusLost();
}
