// The page output's readers of outside bytes: the picture size reader, the
// link records of a section (all of them, within a page's budget), and the
// text transforms, over any bytes.

#include "output/imagesize.h"
#include "output/linkrecords.h"
#include "output/texttransforms.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const ImageSize image = ImageSizeOfBytes(bytes, QStringLiteral("fuzz"));
    if (image.known != !image.attribute.isEmpty() && !(image.known && image.width == 0 && image.height == 0))
        __builtin_trap();
    if (image.width < 0 || image.height < 0 || image.width > 65535 || image.height > 65535)
        __builtin_trap();

    // The first half as a link file, the rest as the text it links.
    const qsizetype half = bytes.size() / 2;
    const QList<LinkRecord> links = ParseLinkRecords(bytes.left(half));
    for (const LinkRecord &r : links)
        if (r.words.isEmpty() || r.words.contains('\x01'))
            __builtin_trap();
    const QByteArray text = bytes.mid(half);
    // Every record, however many: the page's budget bounds what they cost
    // (a small one here, so that each input runs fast; a page's is larger).
    constexpr qsizetype Budget = 256 * 1024;
    LinkBudget budget(Budget);
    const QByteArray linked = InsertAllLinks(text, links, budget);
    if (links.isEmpty() && linked != text)
        __builtin_trap();
    if (linked.size() > text.size() + Budget || EscapedSize(linked) > EscapedSize(text) + Budget || budget.left() < 0
        || budget.bytesWorked() > 2 * Budget + links.size() * (text.size() + Budget))
        __builtin_trap();

    const QByteArray escaped = EscapeHtmlText(text);
    if (!text.contains(TextTransforms::QuotePlaceholder) && escaped.contains('"'))
        __builtin_trap();
    const QByteArray name = FieldNameText(text);
    for (char c : name)
        if (c == ' ' || c == '\r' || c == '\n' || c == ':' || c == '"' || c == ',' || c == '.' || c == TextTransforms::DropMark)
            __builtin_trap();
    const QByteArray call = CartCallText(text);
    if (call.contains('\'') || call.contains('"') || call.contains('\\') || call.contains('\r') || call.contains('\n'))
        __builtin_trap();
    const QByteArray script = EscapeJavaScriptText(text);
    if (script.contains('\r') || script.contains('\n') || script.contains("</"))
        __builtin_trap();
    return 0;
}
