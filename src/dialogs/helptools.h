#pragma once

#include <QString>

class QWidget;

// The parts of the Help and Tools commands that need no main window: the
// about box's System Info, the printable manual, the sales report and the
// update page file. The commands themselves are in mainwindow/helpcommands.h.
namespace HelpCommands {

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

// Writes the update page into the work root and returns its path.
QString writeUpdatePage(const QString &workRoot);
} // namespace HelpCommands
