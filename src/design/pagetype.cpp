/*
 * Derives a page's type from the shop-item and input-field marks of its sections and turns it into
 * the text the design view shows.
 */
#include "design/pagetype.h"

#include "model/page.h"
#include "model/sectionkind.h"

QByteArray pageTypeText(PageType type)
{
    switch (type) {
    case PageType::ShoppingPage:
        return QByteArrayLiteral("Shopping Page");
    case PageType::OrderPage:
        return QByteArrayLiteral("Order Page");
    case PageType::Both:
        return QByteArrayLiteral("Both");
    case PageType::PlainPage:
        break;
    }
    return QByteArrayLiteral("Plain Page");
}

PageType pageTypeOf(const Page &page)
{
    constexpr int LastTested = 100;
    bool shop = false;
    bool order = false;
    // Slot 0 is tested whether or not it is visible. With slots 0..2 visible and slot 3 hidden the
    // loop tests 0, 1 and 2, and it never goes past slot 100.
    for (int c = 0;; ++c) {
        const SectionSlot &s = page.slot(c);
        shop = shop || SectionKinds::hasShopItemMark(s);
        order = order || SectionKinds::hasInputFieldMark(s);
        if (c + 1 > LastTested || !page.slot(c + 1).boxVisible)
            break;
    }
    if (shop && order)
        return PageType::Both;
    if (order)
        return PageType::OrderPage;
    return shop ? PageType::ShoppingPage : PageType::PlainPage;
}

QByteArray SetPageType(const Page &page)
{
    return pageTypeText(pageTypeOf(page));
}
