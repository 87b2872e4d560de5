/*
 * Entry points of the Export and Import Shop Items commands, each given the main window.
 */
#include "mainwindow/shopitemscommands.h"

namespace ShopItemsCommands {
void exportItems(MainWindow *) {}
void importItems(MainWindow *) {}
} // namespace ShopItemsCommands
