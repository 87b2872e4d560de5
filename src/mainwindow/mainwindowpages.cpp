/*
 * Adapts a MainWindow to the PageSite interface, so that code written against PageSite can work on
 * the window's pages. Each method forwards to the main window, and page names are converted
 * through FileNames between the byte form PageSite uses and the strings the window's page list
 * holds.
 */
#include "mainwindow/mainwindowpages.h"

#include "mainwindow/mainwindow.h"
#include "model/sectionfiles.h"

#include <QComboBox>

QList<QByteArray> MainWindowPages::pageNames() const
{
    QList<QByteArray> names;
    // Names are taken in the combo box's order, so the index from shownPage (-1 when no entry is
    // chosen) points into this same list.
    const QComboBox *list = m_main->pageList();
    for (int i = 0; i < list->count(); ++i)
        names << FileNames::toBytes(list->itemText(i));
    return names;
}

int MainWindowPages::shownPage() const
{
    return m_main->pageList()->currentIndex();
}

const WorkFolder &MainWindowPages::workFolder() const
{
    return m_main->state().work;
}

bool MainWindowPages::saveShownPage()
{
    return m_main->saveShownPage();
}

void MainWindowPages::clearDesignForNewPage()
{
    m_main->clearDesignForNewPage();
}

void MainWindowPages::addPage(const QByteArray &name)
{
    m_main->addPageEntry(FileNames::fromBytes(name));
}

void MainWindowPages::removePage(const QByteArray &name)
{
    m_main->removePageEntry(FileNames::fromBytes(name));
}

void MainWindowPages::showPage(const QByteArray &name)
{
    m_main->selectPage(FileNames::fromBytes(name));
}
