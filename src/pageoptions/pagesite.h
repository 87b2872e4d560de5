#pragma once

#include <QByteArray>
#include <QList>

class WorkFolder;

// The open site as the making and renaming of pages sees it: the page list,
// the page shown and the working folder. The main window is the real one
// (MainWindowPages); tests give a stand-in. Names are Windows-1252 bytes.
class PageSite
{
public:
    virtual ~PageSite() = default;

    // The page list's names in its order, and the index of the page shown (-1: none).
    virtual QList<QByteArray> pageNames() const = 0;
    virtual int shownPage() const = 0;
    virtual const WorkFolder &workFolder() const = 0;

    // Writes the page shown to its page store. False when that failed; the
    // failure has been shown to the user.
    virtual bool saveShownPage() = 0;
    // Makes room for a page about to be made: the section slots in their first
    // state, the page settings kept but for the background picture, title,
    // description and keywords.
    virtual void clearDesignForNewPage() = 0;
    // A name into the page list in its sorted place, or out of it.
    virtual void addPage(const QByteArray &name) = 0;
    virtual void removePage(const QByteArray &name) = 0;
    // Chooses a page in the page list: the page switch loads it from its store
    // and unloads the Page Options dialog.
    virtual void showPage(const QByteArray &name) = 0;
};
