#include "mainwindow/pagelistbox.h"

#include <QFocusEvent>

#include <algorithm>

PageListBox::PageListBox(QWidget *parent)
    : QComboBox(parent)
{
    setObjectName(QStringLiteral("pagename"));
    setEditable(false);
    setInsertPolicy(QComboBox::NoInsert);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
}

bool PageListBox::lessThan(const QString &a, const QString &b)
{
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    if (c != 0)
        return c < 0;
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
}

int PageListBox::addSorted(const QString &name)
{
    int at = 0;
    while (at < count() && !lessThan(name, itemText(at)))
        ++at;
    const QSignalBlocker block(this); // inserting is not choosing
    const int chosen = currentIndex();
    insertItem(at, name);
    // Keep the chosen entry (or none) as it was; an insertion into an empty
    // list would otherwise choose the new entry.
    setCurrentIndex(chosen < 0 ? -1 : (chosen >= at ? chosen + 1 : chosen));
    return at;
}

void PageListBox::setNamesSorted(QStringList names)
{
    std::stable_sort(names.begin(), names.end(), lessThan);
    const QSignalBlocker block(this); // filling is not choosing
    clear();
    insertItems(0, names);
    setCurrentIndex(-1);
}

int PageListBox::indexOfName(const QString &name) const
{
    for (int i = 0; i < count(); ++i)
        if (itemText(i) == name)
            return i;
    return -1;
}

QStringList PageListBox::names() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << itemText(i);
    return out;
}

void PageListBox::showPopup()
{
    Q_EMIT popupShown();
    QComboBox::showPopup();
}

void PageListBox::focusInEvent(QFocusEvent *event)
{
    QComboBox::focusInEvent(event);
    // The list had the focus already when it comes back with its window
    // (after a message box, say) or from its own drop-down list: that is no
    // new visit, and asks for nothing (a save that failed would otherwise be
    // asked for again by the very box that told of it).
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    Q_EMIT gotFocus();
}
