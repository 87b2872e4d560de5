// Link files: any bytes list, split and lose records without a crash or a
// hang; removing a listed link never grows the file and never removes more
// links than the file holds, and an image link splits back into its bytes.

#include "sectionoptions/linkfiles.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<QByteArray> entries = LinkFiles::listEntries(bytes);
    if (entries.size() != bytes.count(LinkFiles::RecordEnd))
        std::abort();
    if (LinkFiles::withoutRecord(bytes, QByteArray()) != bytes)
        std::abort();
    for (const QByteArray &entry : entries.mid(0, 8)) {
        const auto split = LinkFiles::splitEntry(entry);
        if (!split)
            continue;
        const QByteArray record = split->text + LinkFiles::TextEnd + split->address + LinkFiles::RecordEnd;
        const QByteArray rest = LinkFiles::withoutRecord(bytes, record);
        if (rest.size() > bytes.size() || LinkFiles::listEntries(rest).size() > entries.size())
            std::abort();
    }
    const LinkFiles::Target image = LinkFiles::splitTarget(bytes, '"');
    if (!image.target.isEmpty() && LinkFiles::imageLink(image.address, image.target) != bytes)
        std::abort();
    QByteArray address = image.address;
    const QByteArray made = LinkFiles::makeRecord(QByteArrayLiteral("w"), &address, image.target);
    if (!made.endsWith(LinkFiles::RecordEnd))
        std::abort();
    return 0;
}
