#pragma once

#include <QByteArray>

// What making and renaming pages changes besides the page stores: the design
// made ready for a new page and the page list's entries. The Page Options
// dialog gives the main window's; tests give a stand-in. Names are
// Windows-1252 bytes.
class PageMaking
{
public:
    virtual ~PageMaking() = default;

    // Makes room for a page about to be made: the section slots in their first
    // state, the page settings kept but for the background picture, title,
    // description and keywords.
    virtual void clearDesignForNewPage() = 0;
    // A name into the page list in its sorted place, or out of it.
    virtual void addPage(const QByteArray &name) = 0;
    virtual void removePage(const QByteArray &name) = 0;
};
