#pragma once

#include <QByteArray>
#include <QString>

class Page;
class WorkFolder;

// What the shop-items export and import need of the open site: its pages in
// page-list order, the page switch, the page shown and its page store, and the
// progress display. The program binds it to the main window; qmtool binds it to
// a project file unpacked into a working folder.
class ShopItemsSite
{
public:
    virtual ~ShopItemsSite() = default;

    virtual int pageCount() const = 0;
    virtual QByteArray pageName(int index) const = 0;
    // The page-list entry selected when the run starts (-1: none).
    virtual int shownPageIndex() const = 0;
    // The page switch: loads page index into page(). False with *error when the
    // page cannot be loaded.
    virtual bool showPage(int index, QString *error) = 0;
    // The page shown, read from its section slots.
    virtual const Page &page() const = 0;
    virtual const WorkFolder &workFolder() const = 0;
    // Writes the page shown to its page store (texts from its paragraph files).
    virtual bool savePage(QString *error) = 0;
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
// again. Nothing exported: no file is left at path.
ShopItemsOutcome exportItems(ShopItemsSite &site, const QString &path);

// Gives every shop item whose code matches a record's code the record's
// description and price, saving each page at each match; the page shown before
// is shown again (reloaded when anything was imported). The file is read when
// the first shop item is met. A failure ends the run on the page reached,
// which is loaded again when anything was imported.
ShopItemsOutcome importItems(ShopItemsSite &site, const QString &path);

} // namespace ShopItemsRun
