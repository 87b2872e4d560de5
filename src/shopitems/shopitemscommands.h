#pragma once

class AppWindow;

// Export Shop Items and Import Shop Items over every page of the site: each
// page is shown in turn through the page switch, with the progress display,
// and the page shown before is shown again at the end.
namespace ShopItemsCommands {
void exportItems(AppWindow *main);
void importItems(AppWindow *main);
} // namespace ShopItemsCommands
