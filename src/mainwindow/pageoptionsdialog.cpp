/*
 * Builds the Page Options dialog as a child of the main window and names it "inandout", the
 * objectName other code finds it by.
 */
#include "mainwindow/pageoptionsdialog.h"

#include "mainwindow/mainwindow.h"

PageOptionsDialog::PageOptionsDialog(MainWindow *main)
    : QDialog(main)
{
    setObjectName(QStringLiteral("inandout"));
}

void PageOptionsDialog::showOptions(MainWindow *) {}
void PageOptionsDialog::showNewPage(MainWindow *) {}
void PageOptionsDialog::unloadIfOpen(MainWindow *) {}
