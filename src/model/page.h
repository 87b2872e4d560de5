#pragma once

#include "model/pagesettings.h"
#include "model/sectionslot.h"

#include <array>

// The page shown: its settings and the 102 section slots of the design window.
// A fresh Page is the freshly created design window: only slot 0's box visible.
class Page
{
public:
    Page();

    PageSettings settings;
    std::array<SectionSlot, Slots::Count> slots;
    float windowWidth = Geometry::FullBoxWidth;
    float windowHeight = Geometry::InitialWindowHeight;

    SectionSlot &slot(int i) { return slots[std::size_t(i)]; }
    const SectionSlot &slot(int i) const { return slots[std::size_t(i)]; }
    static bool isSlot(int i) { return i >= 0 && i < Slots::Count; }

    // Number of slots in use: slots 0..n-1 have visible boxes, slot n is the
    // first hidden one (at most 100 count for saving and output).
    int sectionCount() const;
    int storedSectionCount() const; // capped at 100

    // Sets a paragraph's caption. False, and nothing changed, when it already
    // holds that text (the change handling then does not run).
    bool setCaption(int slot, int paragraph, const QByteArray &text);

    // Gives the page colour to the window and to every slot's box and paragraph
    // backgrounds, with black paragraph text (as loading a page does).
    void spreadBackgroundColor(qint32 color);

    bool operator==(const Page &) const = default;
};
