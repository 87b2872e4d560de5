#pragma once

#include "sectionoptions/sectionoptionsstate.h"

class Page;
struct ProgramState;

// Which Add New Section arrows and whether Delete Section are usable for a
// slot: a right half adds nothing above, left or right; a left half nothing
// left, right or below; a page with 100 sections adds nothing; a page with one
// section deletes nothing.
struct AddSectionButtons
{
    bool left = true;
    bool up = true;
    bool down = true;
    bool right = true;
    bool deleteSection = true;

    bool operator==(const AddSectionButtons &) const = default;
};
AddSectionButtons addSectionButtons(const Page &page, int slot);

// Copies the options of slot `slot` (0..101) into the dialog state: shop-item
// and input-field kind, colours, underline, alignments, image name, fonts and
// sizes, paragraph count and image alignment; OK ends disabled. What the
// section does not decide (Design and Plain html kinds, the cart box, a size
// above 36 points, the Remove button for a section without an image) is left as
// it was. Returns false, changing nothing, for a slot outside 0..101.
bool LoadSectionOptions(const Page &page, int slot, SectionOptionsState &options);

// The dialog's load step for state.currentSection: a fresh dialog state
// filled from that section (its kind by its marks, the cart box, the images
// folder as the image folder, then LoadSectionOptions), or for PageBackground
// the page's background picture name with OK and Remove usable when it has one.
SectionOptionsState OpenSectionOptions(const Page &page, const ProgramState &state);

// The image alignment a slot's picture encodes in its left edge, read
// against paragraph 1's width (a hidden picture reads as Left).
ImageAlignOption imageAlignmentOf(const Page &page, int slot);
