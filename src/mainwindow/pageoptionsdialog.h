#pragma once

#include <QDialog>

class MainWindow;

// The Page Options dialog (objectName "inandout"): the page's settings and form
// action, and naming, adding, renaming and deleting pages and templates.
class PageOptionsDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Options, NewPage, Rename };

    explicit PageOptionsDialog(MainWindow *main);

    // The Page Options command: options mode, modal.
    static void showOptions(MainWindow *main);
    // Add New Page: new-page mode, modeless beside the main window.
    static void showNewPage(MainWindow *main);
    // Unloads the dialog when it is open (the page switch and closing do so).
    static void unloadIfOpen(MainWindow *main);
};
