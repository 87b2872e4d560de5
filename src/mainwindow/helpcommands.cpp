#include "mainwindow/helpcommands.h"

namespace HelpCommands {
void contents(MainWindow *) {}
void index(MainWindow *) {}
void printableManual(MainWindow *) {}
void about(MainWindow *) {}
void salesReport(MainWindow *) {}
void downloadUpdate(MainWindow *) {}
} // namespace HelpCommands
