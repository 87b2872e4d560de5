#pragma once

#include <QByteArray>

class Page;

// What a page sells or collects, derived from its sections and never stored.
enum class PageType { PlainPage, ShoppingPage, OrderPage, Both };

// "Plain Page", "Shopping Page", "Order Page" or "Both".
QByteArray pageTypeText(PageType type);

// Scans slot 0 and then every following visible slot up to the first hidden
// one (slot 100 at most): a shop-item mark makes it a shopping page, an
// input-field mark an order page, both "Both". Cart and plain-HTML sections
// count as neither.
PageType pageTypeOf(const Page &page);
QByteArray SetPageType(const Page &page); // the page type's text
