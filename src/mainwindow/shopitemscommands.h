#pragma once

class MainWindow;

// Export Shop Items and Import Shop Items over every page of the site.
namespace ShopItemsCommands {
void exportItems(MainWindow *main);
void importItems(MainWindow *main);
} // namespace ShopItemsCommands
