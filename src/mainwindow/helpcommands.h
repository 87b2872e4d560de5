#pragma once

class MainWindow;

// The Help menu, the about box, the sales report, system information and the
// update page.
namespace HelpCommands {
void contents(MainWindow *main);       // Help > Contents
void index(MainWindow *main);          // Help > Index
void printableManual(MainWindow *main);
void about(MainWindow *main);
void salesReport(MainWindow *main);    // Tools > Sales Report
void downloadUpdate(MainWindow *main); // Options > Download Update
} // namespace HelpCommands
