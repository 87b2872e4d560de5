// Shop-items file reader: any bytes read as records without a crash or a hang;
// every record read holds filtered texts and a price that is a two-decimal
// number or a text the shop-item editor lets a user type (digits, "." and "%"
// only, the empty price included), and a record written back from it reads as
// the same record.

#include "mainwindow/shopitemfilters.h"
#include "mainwindow/shopitemsfile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const ShopItemsFile::Records read = ShopItemsFile::read(bytes);
    for (const ShopItemsFile::Record &r : read.records) {
        if (ShopItemFilters::code(r.code) != r.code || ShopItemFilters::description(r.description) != r.description)
            std::abort();
        const qsizetype point = r.price.indexOf('.');
        const bool number = point >= 1 && point == r.price.size() - 3;
        if (!number && ShopItemFilters::price(r.price) != r.price)
            std::abort();
        const ShopItemsFile::Records again =
            ShopItemsFile::read(ShopItemsFile::record(r.code, r.description, r.price));
        if (again.invalid || again.records.size() != 1 || !(again.records[0] == r))
            std::abort();
    }
    return 0;
}
