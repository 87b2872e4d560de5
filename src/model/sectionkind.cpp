/*
 * Tells a section slot's kind from marks in its captions: the options button's, the underline
 * bar's, and paragraph 1's (one of six input keywords, or a start with the HTML marker). The
 * layout and the page writer test the marks in different orders.
 */
#include "model/sectionkind.h"

#include "model/constants.h"
#include "model/sectionslot.h"

#include <array>

namespace SectionKinds {

namespace {
const std::array<QByteArray, 6> &keywords()
{
    static const std::array<QByteArray, 6> k = {
        QByteArrayLiteral("TEXTBOX"),       QByteArrayLiteral("E-MAIL"),
        QByteArrayLiteral("TEXT AREA"),     QByteArrayLiteral("CHECKBOX"),
        QByteArrayLiteral("OPTION BUTTON"), QByteArrayLiteral("SUBMIT BUTTON"),
    };
    return k;
}
} // namespace

const QByteArray &keyword(InputFieldKind kind)
{
    // The enum's values index the keyword table, so InputFieldKind's order must match the table's
    // order.
    return keywords()[std::size_t(kind)];
}

std::optional<InputFieldKind> inputFieldKind(const QByteArray &caption)
{
    const auto &k = keywords();
    for (std::size_t i = 0; i < k.size(); ++i)
        if (caption == k[i])
            return InputFieldKind(i);
    return std::nullopt;
}

bool hasShopItemMark(const SectionSlot &slot) { return slot.button.caption == Marks::ShopItemCaption; }
bool hasInputFieldMark(const SectionSlot &slot) { return inputFieldKind(slot.paragraph(1).caption).has_value(); }
bool hasPlainHtmlMark(const SectionSlot &slot) { return slot.paragraph(1).caption.startsWith(Marks::HtmlMarker); }
bool hasCartMark(const SectionSlot &slot) { return slot.bar.caption == Marks::CartImageName; }

SectionKind layoutKind(const SectionSlot &slot)
{
    if (hasShopItemMark(slot))
        return SectionKind::ShopItemSection;
    if (hasInputFieldMark(slot))
        return SectionKind::UserInputSection;
    return SectionKind::DesignSection;
}

SectionKind writerKind(const SectionSlot &slot)
{
    // A slot whose paragraph 1 starts with the HTML marker and whose button has the shop-item
    // caption is plain HTML here, but a shop item to layoutKind.
    if (hasPlainHtmlMark(slot))
        return SectionKind::PlainHtmlSection;
    if (hasCartMark(slot))
        return SectionKind::CartSection;
    if (hasInputFieldMark(slot))
        return SectionKind::UserInputSection;
    if (hasShopItemMark(slot))
        return SectionKind::ShopItemSection;
    return SectionKind::DesignSection;
}

} // namespace SectionKinds
