// Template header check and template writer over any bytes.

#include "storage/pagetemplate.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const bool header = IsTemplateHeader(bytes);
    if (header && bytes.size() < TemplateHeaderSize)
        __builtin_trap();
    if (const auto made = TemplateFromPageStore(bytes)) {
        // A template made from any store passes the check and keeps the rest whole.
        if (!IsTemplateHeader(*made) || !bytes.endsWith(made->mid(TemplateHeaderSize)))
            __builtin_trap();
    }
    return 0;
}
