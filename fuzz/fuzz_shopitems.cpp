// Shop-items file reader: any bytes read as records without a crash or a hang;
// every record read holds filtered texts and a price that is a two-decimal
// number or a text the shop-item editor lets a user type (digits, "." and "%"
// only, the empty price included).
//
// A file is read as UTF-8 when it begins with the UTF-8 signature, or when it
// is valid UTF-8 and holds "Â" or "Ã" (bytes C2, C3) or a byte from 80 to BF
// other than the Windows-1252 letters Š Œ Ž š œ ž Ÿ; any other file is
// Windows-1252. So a record written back reads as the same record, unless its
// bytes are such UTF-8: then it reads as the UTF-8 text they spell.

#include "model/shopitemfilters.h"
#include "model/win1252.h"
#include "shopitems/shopitemsfile.h"

#include <QStringDecoder>

#include <cstdint>
#include <cstdlib>

namespace {

bool validUtf8(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return !utf8.hasError();
}

bool utf8Rule(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return true;
    if (!validUtf8(bytes))
        return false;
    for (const char c : bytes) {
        const uchar b = uchar(c);
        if (b == 0xC2 || b == 0xC3)
            return true;
        const bool letter = b == 0x8A || b == 0x8C || b == 0x8E || b == 0x9A || b == 0x9C || b == 0x9E || b == 0x9F;
        if (b >= 0x80 && b <= 0xBF && !letter)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (ShopItemsFile::readsAsUtf8(bytes) != utf8Rule(bytes))
        std::abort();
    const ShopItemsFile::Records read = ShopItemsFile::read(bytes);
    for (const ShopItemsFile::Record &r : read.records) {
        if (ShopItemFilters::code(r.code) != r.code || ShopItemFilters::description(r.description) != r.description)
            std::abort();
        const qsizetype point = r.price.indexOf('.');
        const bool number = point >= 1 && point == r.price.size() - 3;
        if (!number && ShopItemFilters::price(r.price) != r.price)
            std::abort();

        const QByteArray written = ShopItemsFile::record(r.code, r.description, r.price);
        ShopItemsFile::Record expected = r;
        if (utf8Rule(written)) {
            // Code and price are ASCII: only the description can change. It
            // stands inside the file, so a signature at its start is a
            // character (U+FEFF, "?") and not the file's signature.
            QStringDecoder utf8(QStringDecoder::Utf8,
                                QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
            const QString text = utf8.decode(r.description);
            expected.description = ShopItemFilters::description(Win1252::fromUnicode(text));
        }
        const ShopItemsFile::Records again = ShopItemsFile::read(written);
        if (again.invalid || again.records.size() != 1 || !(again.records[0] == expected))
            std::abort();
    }
    return 0;
}
