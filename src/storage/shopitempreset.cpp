/*
 * Gives a shop-item slot its caption and places its three paragraphs for either a full-width or a
 * half box, then names the stock picture that matches that shape.
 */
#include "storage/shopitempreset.h"

#include "model/constants.h"
#include "model/stockpictures.h"

QString ApplyShopItemPreset(SectionSlot &slot)
{
    slot.button.caption = Marks::ShopItemCaption;
    // Only a box exactly 9240 wide takes the full row; paragraph 1 keeps its left.
    const bool full = slot.boxWidth == Geometry::FullBoxWidth;
    Paragraph &p1 = slot.paragraph(1);
    Paragraph &p2 = slot.paragraph(2);
    Paragraph &p3 = slot.paragraph(3);
    p2.left = full ? 1215 : 915;
    p3.left = full ? 7770 : 3520;
    p1.width = full ? 1155 : 860;
    p2.width = full ? 6600 : 2620;
    p3.width = full ? 1320 : 1035;
    // Both shapes leave 340 below the paragraphs: 390+390+340 makes 1120 for a full box, and
    // 390+690+340 makes 1420 for a half box.
    p1.top = p2.top = p3.top = 390;
    p1.height = p2.height = p3.height = full ? 390 : 690;
    slot.boxHeight = full ? 1120 : 1420;
    const StockPicture &picture = full ? StockPictures::ShopItemFull : StockPictures::ShopItemHalf;
    return QString::fromLatin1(picture.fileName);
}
