/*
 * Decides the selection feedback from a slot's marks, its paragraph visibility and its box size.
 */
#include "design/parame.h"

#include "model/page.h"
#include "model/sectionkind.h"

namespace Parame {

bool paragraphCountChoosable(const Page &page, int slot)
{
    if (!Page::isSlot(slot))
        return false;
    const SectionSlot &s = page.slot(slot);
    if (SectionKinds::hasShopItemMark(s) || SectionKinds::hasInputFieldMark(s) || SectionKinds::hasCartMark(s)
        || SectionKinds::hasPlainHtmlMark(s))
        return false;
    // In a 3000-twip box, an image 2750 wide blocks the choice and one 2749 wide allows it.
    return !(s.image.width >= s.boxWidth - 250);
}

int paragraphCountButton(const SectionSlot &slot)
{
    // Returns the highest visible paragraph, so with 1 and 3 shown it gives 3 even though 2 is
    // hidden.
    for (int n = 3; n >= 1; --n)
        if (slot.paragraph(n).visible)
            return n;
    return 0;
}

QRectF selectionFrame(const SectionSlot &slot)
{
    return QRectF(QPointF(20, 20), QPointF(slot.boxWidth - 50, slot.boxHeight - 70));
}

} // namespace Parame
