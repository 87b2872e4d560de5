#pragma once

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

// The about box's System Info: starts the desktop's system information
// program, or says "System Information Is Unavailable At This Time".
void systemInfo(QWidget *parent);

// The printable manual "manual.html" in the work root (written there from the
// installed copy when missing), opened with the desktop's viewer. False when
// it cannot be written or opened.
bool openManual(const QString &workRoot);

// Starts the sales report program "sales" in programFolder (the folder of the
// executable); when it cannot be started, shows salesReportMissingMessage().
bool startSalesReport(QWidget *parent, const QString &programFolder);
QString salesReportMissingMessage();

// Shows the update page file with the view button reading "Cancel". Download
// Update uses the viewer installed here, else the main window's preview (the
// embedded browser); without either it writes the page and only captions the
// view button.
using UpdatePageViewer = std::function<void(MainWindow *main, const QString &path)>;
void setUpdatePageViewer(UpdatePageViewer viewer);

// Writes the update page into the work root and returns its path.
QString writeUpdatePage(const QString &workRoot);
} // namespace HelpCommands
