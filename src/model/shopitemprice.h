#pragma once

#include <QByteArray>
#include <optional>

// The number form of a shop item's price, as the shop-item editor files a
// typed price and the shop-items import files a price read.
namespace ShopItemPrice {

// A price value read as a decimal number (an optional sign, digits, an optional
// "." and digits) written with two decimals, rounded half away from zero, and a
// full stop whatever the locale: "5" gives "5.00". Nothing when it is not such a
// number.
std::optional<QByteArray> format(const QByteArray &value);

} // namespace ShopItemPrice
