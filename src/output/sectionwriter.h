#pragma once

struct OutputContext;

// Which of the three section writers writes a section: a full-width section,
// the left half of a two-column row (which leaves the row's table and first
// cell open) or its right half (which closes them).
enum class SectionVariant { Full, Left, Right };

// Writes section `slot` of the page: its anchor ("<a name=" + the anchor file
// + "></a>" when the section has a name), then its HTML through the writer its
// box calls for: 9240 wide the full-width one, 4620 wide at left 0 the left
// half, 4620 wide further right the right half; any other width writes nothing
// more.
void WriteSectionHtml(OutputContext &ctx, int slot);

// The three writers. Each recognises the section's kind (plain HTML, cart
// display, input field, shop item, design section, in that order) and writes
// it in its own variant.
void WriteFullSection(OutputContext &ctx, int slot);
void WriteLeftSection(OutputContext &ctx, int slot);
void WriteRightSection(OutputContext &ctx, int slot);
void WriteSectionVariant(OutputContext &ctx, int slot, SectionVariant variant);
