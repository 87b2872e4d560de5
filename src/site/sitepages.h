#pragma once

#include <QByteArray>
#include <QString>

class Page;
class WorkFolder;

// The open site's pages as the commands that walk them see them: the page
// list in its order, the page shown, the page switch and the save of the page
// shown. The main window is the real one; qmtool and the tests give their
// own. Page names are Windows-1252 bytes, as the files hold them.
class SitePages
{
public:
    virtual ~SitePages() = default;

    // How many entries the page list has, and an entry's page name.
    virtual int pageCount() const = 0;
    virtual QByteArray pageName(int index) const = 0;
    // The entry shown (-1: none), and its page as its section slots hold it.
    virtual int shownPageIndex() const = 0;
    virtual const Page &page() const = 0;
    // The folder that holds the page stores and the page shown's section files.
    virtual const WorkFolder &workFolder() const = 0;

    // The page switch: shows entry `index`, loading its page from its page
    // store. False when that page is not the one shown afterwards; *error then
    // holds what to tell the user, or is empty when the page switch has told
    // it already.
    virtual bool showPage(int index, QString *error) = 0;
    // Writes the page shown to its page store. False when that failed, with
    // *error as for showPage.
    virtual bool saveShownPage(QString *error) = 0;
};
