#pragma once

#include <QRectF>

class Page;
struct SectionSlot;

// The rules behind the selection feedback of the design window.
namespace Parame {

// Whether the paragraph count of a section can be chosen: not for a shop
// item, an input field, the cart display, plain HTML, or a section whose
// image is at least the box width less 250 wide. False for a non-slot.
bool paragraphCountChoosable(const Page &page, int slot);

// The paragraph-count button to select: the number of the highest visible
// paragraph (3, 2, 1), 0 when none is visible.
int paragraphCountButton(const SectionSlot &slot);

// The selection frame in the box's own twips: from (20, 20) to
// (box width - 50, box height - 70).
QRectF selectionFrame(const SectionSlot &slot);

// Colour value of the selection frame (mid grey).
constexpr qint32 FrameColor = 0x00808080;

} // namespace Parame
