#pragma once

#include "dialogs/helptools.h"

#include <QString>
#include <functional>

class MainWindow;
class QWidget;

// The Help menu, the about box, the sales report, system information and the
// update page. None of them changes the site.
namespace HelpCommands {
void contents(MainWindow *main);       // Help > Contents
void index(MainWindow *main);          // Help > Index
void printableManual(MainWindow *main);
void about(MainWindow *main);
void salesReport(MainWindow *main);    // Tools > Sales Report
void downloadUpdate(MainWindow *main); // Options > Download Update

// Shows the update page file with the view button reading "Cancel". Download
// Update uses the viewer installed here, else the main window's preview (the
// embedded browser); without either it writes the page and only captions the
// view button.
using UpdatePageViewer = std::function<void(MainWindow *main, const QString &path)>;
void setUpdatePageViewer(UpdatePageViewer viewer);
} // namespace HelpCommands
