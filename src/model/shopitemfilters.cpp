/*
 * Filters typed shop-item fields character by character: codes keep ASCII letters and digits,
 * descriptions drop a fixed set of punctuation, and prices keep digits, "." and "%". Byte texts
 * are taken one byte at a time as code points 0 to 255.
 */
#include "model/shopitemfilters.h"

namespace ShopItemFilters {

bool isCodeCharacter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

bool isDescriptionCharacter(char16_t c)
{
    switch (c) {
    case u':': case u'\\': case u'<': case u'>': case u',': case u';': case u'#':
    case u'\'': case u'[': case u']': case u'{': case u'}': case u'"':
        return false;
    default:
        return true;
    }
}

bool isPriceCharacter(char16_t c)
{
    // No sign, comma or space survives: "-£1,50 %" becomes "150%".
    return (c >= u'0' && c <= u'9') || c == u'.' || c == u'%';
}

namespace {

template <typename Keep>
QByteArray keepBytes(const QByteArray &text, Keep keep)
{
    QByteArray out;
    out.reserve(text.size());
    // Through unsigned char, byte 0xE9 becomes 233 rather than a negative value; such a letter is
    // dropped from codes but kept in descriptions.
    for (char c : text)
        if (keep(char16_t(static_cast<unsigned char>(c))))
            out.append(c);
    return out;
}

template <typename Keep>
QString keepChars(const QString &text, Keep keep)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (keep(c.unicode()))
            out.append(c);
    return out;
}

} // namespace

QByteArray code(const QByteArray &text) { return keepBytes(text, isCodeCharacter); }
QString code(const QString &text) { return keepChars(text, isCodeCharacter); }
QByteArray description(const QByteArray &text) { return keepBytes(text, isDescriptionCharacter); }
QString description(const QString &text) { return keepChars(text, isDescriptionCharacter); }
QByteArray price(const QByteArray &text) { return keepBytes(text, isPriceCharacter); }
QString price(const QString &text) { return keepChars(text, isPriceCharacter); }

} // namespace ShopItemFilters
