/*
 * Runs a page switch without windows. SwitchToStoredPage records the focus height, marks the
 * program busy and loads the store through hooks built by PageSwitchLoadHooks. It then derives the
 * page type, sizes the design window and lays the whole page out, which leaves the program idle.
 * The load hooks hand the same measurer and layout hooks to every section the load lays out.
 */
#include "design/pageswitch.h"

#include "design/layoutengine.h"
#include "design/pagetype.h"
#include "design/qttextmeasurer.h"
#include "model/page.h"
#include "model/programstate.h"

#include <cmath>

PageLoadHooks PageSwitchLoadHooks(const TextMeasurer &measurer, const LayoutHooks &layout, const QString &workRoot,
                                  WorkFiles *inMemory)
{
    PageLoadHooks hooks;
    // A font is there when it or the twin the measurer draws it with is.
    hooks.fontExists = &QtTextMeasurer::fontInstalled;
    hooks.captionChanged = makeCaptionChangedHook(measurer, layout);
    hooks.layoutSection = makeLayoutSectionHook(measurer, layout);
    hooks.stockPictureFolder = workRoot;
    hooks.inMemory = inMemory;
    return hooks;
}

void FitWindowToLoadedPage(Page &page)
{
    // The loop stops before the first hidden slot, and each pass overwrites the height, so the
    // next-to-last visible box wins: with slots 0..3 visible the last pass has i = 2, and with
    // slot 1 hidden the height is left as it was.
    for (int i = 0; i + 1 < Slots::Count && page.slot(i + 1).boxVisible; ++i) {
        const SectionSlot &box = page.slot(i);
        float bottom = box.boxBottom();
        if (box.boxLeft > 0 && i > 0)
            bottom = qMax(bottom, page.slot(i - 1).boxBottom());
        page.windowHeight = bottom + 20000;
    }
}

void LayOutLoadedPage(Page &page, ProgramState &state, const TextMeasurer &measurer, const LayoutHooks &layout)
{
    page.slot(Slots::ParkingSlot).boxVisible = false;
    state.busyState = Idle;
    LayoutWholePage(page, state, measurer, layout);
    state.currentSection = Slots::NoSection;
}

SwitchedPage SwitchToStoredPage(Page &page, ProgramState &state, const QByteArray &pageName, const QByteArray &store,
                                const TextMeasurer &measurer, const LayoutHooks &layout)
{
    // The last re-flow recorded the height of the control with the focus.
    const std::optional<float> focus = layout.readFocusHeight();
    // A focus height that is not finite or lies beyond ±32767 leaves the recorded value unchanged;
    // 315.4 is stored as 315.
    if (!focus)
        state.activeControlHeight = NoFocusHeight;
    else if (std::isfinite(*focus) && std::fabs(*focus) <= 32767)
        state.activeControlHeight = qint16(std::nearbyint(*focus));
    state.busyState = Busy;
    SwitchedPage switched;
    switched.warnings = LoadPageFromBytes(page, state, store,
                                          PageSwitchLoadHooks(measurer, layout, state.work.workRoot(), state.filesInMemory),
                                          &switched.unwritten);
    switched.pageType = SetPageType(page);
    FitWindowToLoadedPage(page);
    LayOutLoadedPage(page, state, measurer, layout);
    state.loadedPageName = pageName;
    return switched;
}
