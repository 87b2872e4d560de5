#pragma once

#include "output/sectionwriter.h"

#include <QByteArray>

struct OutputContext;

// Writes a shop item: the item cell ("Item ", code, ": ", the linked
// description), the price cell (currency symbol and price, or a share of the
// total for a price ending in "%") and the order cell with the quantity input
// and the "Add To Cart" button that calls the cart library's addToCart.
void WriteShopItemHtml(OutputContext &ctx, int slot, SectionVariant variant);

// True when a price text is a share of the order total: at least one
// character followed by a final "%".
bool IsPercentagePrice(const QByteArray &price);
