#pragma once

#include <QByteArray>
#include <QString>

class SitePages;

// What the shop-items export and import need of the program besides the site's
// pages (which they visit in page-list order through the page switch, saving
// the page shown): the site's modified flag and the progress display. The
// program binds it to the main window; qmtool and the tests have none.
class ShopItemsHost
{
public:
    virtual ~ShopItemsHost() = default;

    // The site now holds unsaved changes.
    virtual void markModified() {}

    virtual void beginProgress() {} // shows the display at 1 percent
    virtual void setStatus(const QString &) {}
    virtual void setPercent(double) {}
    virtual void endProgress() {}
};

// The outcome of a run: the message to show and whether it reports a failure
// (shown in a plain box with only an OK button) or a result (an information box).
struct ShopItemsOutcome
{
    bool failed = false;
    int count = 0;
    QString message;
};

namespace ShopItemsRun {

// Writes one record for every exportable shop item of every page into path,
// visiting the pages through the page switch, and shows the page shown before
// again. Nothing to export: nothing is written, and a file at path keeps its
// bytes (the message says so).
ShopItemsOutcome exportItems(SitePages &pages, ShopItemsHost &host, const QString &path);

// Gives every shop item whose code matches a record's code the record's
// description and price, saving each page at each match; the page shown before
// is shown again (reloaded when anything was imported). The file is read when
// the first shop item is met. A failure ends the run on the page reached,
// which is loaded again when anything was imported.
ShopItemsOutcome importItems(SitePages &pages, ShopItemsHost &host, const QString &path);

} // namespace ShopItemsRun
