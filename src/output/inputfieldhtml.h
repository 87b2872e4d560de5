#pragma once

#include "output/sectionwriter.h"

struct OutputContext;

// Writes an input-field section as one labelled control of the order form: a
// prompt cell (the escaped prompt, right-aligned, in the prompt's font) and a
// control cell. Appends the field's name to the page's required and sort field
// lists; the first option button of a radio group is the selected one and
// alone adds the group to the sort list.
void WriteInputFieldHtml(OutputContext &ctx, int slot, SectionVariant variant);
