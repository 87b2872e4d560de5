#pragma once

#include "arrangement/sectionarrangement.h"

class TextMeasurer;

// The program's way of placing a moved or pasted section: the section options
// are loaded from the slot as the section options dialog loads them, given the
// image alignment the section had where it came from, and applied to the slot.
// The measurer must outlive the function.
ArrangementHooks::ApplyOptions applyThroughSectionOptions(const TextMeasurer &measurer, LayoutHooks layout = {});
