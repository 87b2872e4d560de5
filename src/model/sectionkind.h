#pragma once

#include <QByteArray>
#include <optional>

struct SectionSlot;

enum class SectionKind {
    DesignSection,
    ShopItemSection,
    UserInputSection,
    PlainHtmlSection,
    CartSection,
};

enum class InputFieldKind {
    InputTextBox,
    InputEMail,
    InputTextArea,
    InputCheckBox,
    InputOptionButton,
    InputSubmitButton,
};

namespace SectionKinds {

// The six keywords in the order the field-kind chooser lists them.
const QByteArray &keyword(InputFieldKind kind);
// Exact, case-sensitive match of a paragraph-1 caption.
std::optional<InputFieldKind> inputFieldKind(const QByteArray &caption);

// The single marks, compared exactly.
bool hasShopItemMark(const SectionSlot &slot);
bool hasInputFieldMark(const SectionSlot &slot);
bool hasPlainHtmlMark(const SectionSlot &slot);
bool hasCartMark(const SectionSlot &slot);

// The layout engine's order: shop item, input field, design section.
SectionKind layoutKind(const SectionSlot &slot);
// The page writer's order: plain HTML, cart, input field, shop item, design section.
SectionKind writerKind(const SectionSlot &slot);

} // namespace SectionKinds
