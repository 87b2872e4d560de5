/*
 * Builds the apply-options hook for moved and pasted sections by running the section options
 * load-then-apply path on the target slot, with the source's image alignment put into the loaded
 * options in between.
 */
#include "arrangement/sectionoptionscarrier.h"

#include "model/page.h"
#include "model/programstate.h"
#include "sectionoptions/sectionoptionsapply.h"
#include "sectionoptions/sectionoptionsload.h"

namespace {
// Maps the arrangement's alignment onto the options' alignment; the final return is reached only
// by a value outside the three cases.
ImageAlignOption optionOf(ImageAlignment alignment)
{
    switch (alignment) {
    case ImageAlignment::Left: return ImageAlignOption::Left;
    case ImageAlignment::Center: return ImageAlignOption::Center;
    case ImageAlignment::Right: return ImageAlignOption::Right;
    }
    return ImageAlignOption::Left;
}
} // namespace

ArrangementHooks::ApplyOptions applyThroughSectionOptions(const TextMeasurer &measurer, LayoutHooks layout)
{
    // The measurer is captured by reference and the layout hooks by copy, so only the measurer has
    // to outlive the returned function.
    return [&measurer, layout](Page &page, ProgramState &state, int slot, ImageAlignment alignment) {
        // Made current before loading, so the options are read from this slot.
        state.currentSection = qint16(slot);
        SectionOptionsState options = OpenSectionOptions(page, state);
        options.imageAlignment = optionOf(alignment);
        ApplySectionOptions(page, state, options, measurer, layout);
        // Set again after applying, so the state ends with this slot current whatever the apply
        // left in it.
        state.currentSection = qint16(slot);
    };
}
