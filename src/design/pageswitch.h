#pragma once

#include "design/layouthooks.h"
#include "storage/pagestoreloader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class Page;
class TextMeasurer;
struct ProgramState;
struct WorkFiles;

// The page switch of the design view without its windows: the load of a page
// store with every section laid out as the load sets it up, then the layout of
// the whole page. The main window runs these steps with its windows in
// between; tools that write pages as an output run does run them as they are,
// so both lay a page out alike.

// What a page switch plugs into the load: the installed fonts, the layout of
// each section the load changes (with `measurer`, which must outlive the
// hooks), the stock pictures of `workRoot` and, when set, the section files
// and pictures in memory.
PageLoadHooks PageSwitchLoadHooks(const TextMeasurer &measurer, const LayoutHooks &layout, const QString &workRoot,
                                  WorkFiles *inMemory);

// The design window's height once a page is loaded: 20000 below the
// next-to-last visible box (or the taller half of its row).
void FitWindowToLoadedPage(Page &page);

// What follows the load: the editor's parking slot hidden, the program idle
// again and the whole page laid out. Leaves currentSection at NoSection.
void LayOutLoadedPage(Page &page, ProgramState &state, const TextMeasurer &measurer, const LayoutHooks &layout);

struct SwitchedPage
{
    QStringList warnings; // the load's, in order
    QByteArray pageType;  // as the design view shows it after the switch
    // Why the page's section files or pictures could not all be written into
    // the working folder ("" when they were): the page must not be saved then.
    QString unwritten;
};

// A whole page switch to the page `pageName` stored as `store`, without
// windows: the load (into state.filesInMemory when set, else state.work),
// then the layout. The layout runs as it does while the page list has the
// focus, the height of which the last re-flow has recorded. Afterwards
// state.loadedPageName is the page's name.
SwitchedPage SwitchToStoredPage(Page &page, ProgramState &state, const QByteArray &pageName, const QByteArray &store,
                                const TextMeasurer &measurer, const LayoutHooks &layout = {});
