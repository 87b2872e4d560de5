#pragma once

#include <functional>
#include <optional>

// Counters a caller may hand to the layout engine (tests and benchmarks).
struct LayoutCounters
{
    int slotLayouts = 0;   // slots laid out by their kind
    int reflows = 0;       // re-flows that ran past the skip test
    int pictureLoads = 0;  // stock pictures the engine tried to load
};

// What the layout engine asks of the windows around the page. Every member
// may be left empty.
struct LayoutHooks
{
    // The height in twips of the control that has the keyboard focus, or
    // nullopt when nothing has the focus (then only a forced re-flow runs). Left empty,
    // the engine behaves as if a control of constant height
    // (HeadlessFocusHeight) had the focus, as the page list has while a page
    // is loaded: a re-flow then runs only when it is forced.
    std::function<std::optional<float>()> focusHeight;

    // Runs after a paragraph caption set by the engine has had its change
    // handling (and the nested layout); the design window hides its field-kind
    // and yes/no choosers here.
    std::function<void(int slot, int paragraph)> afterCaptionChange;

    // Runs at the end of every re-flow with the slot of CurrentSection (when
    // it is a slot): the box is repainted in its own colour, which clears the
    // selection frame until the timer draws it again. The whole-page layout
    // also runs it for every slot from 99 down to 0.
    std::function<void(int slot)> boxRepainted;

    LayoutCounters *counters = nullptr;

    static constexpr float HeadlessFocusHeight = 315;
    std::optional<float> readFocusHeight() const
    {
        return focusHeight ? focusHeight() : std::optional<float>(HeadlessFocusHeight);
    }
};
