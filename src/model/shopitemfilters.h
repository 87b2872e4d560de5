#pragma once

#include <QByteArray>
#include <QString>

// The character rules of a shop item's three fields. The shop-item editor applies
// them while the user types; the shop-items import applies the code and
// description rules to every record it reads.
namespace ShopItemFilters {

// Item code: only the letters A to Z and a to z and the digits 0 to 9 remain.
QByteArray code(const QByteArray &text);
QString code(const QString &text);

// Description: every character remains except : \ < > , ; # ' [ ] { } and ".
QByteArray description(const QByteArray &text);
QString description(const QString &text);

// Price as typed: only digits, "." and "%" remain.
QByteArray price(const QByteArray &text);
QString price(const QString &text);

bool isCodeCharacter(char16_t c);
bool isDescriptionCharacter(char16_t c);
bool isPriceCharacter(char16_t c);

} // namespace ShopItemFilters
