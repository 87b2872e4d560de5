// The page output's readers of outside bytes: the picture size reader, the
// link records of a section (all of them, within a page's bounds), and the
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
    // Every record, however many: the page's two bounds hold what they cost
    // (small ones here, so that each input runs fast; a page's are larger),
    // the work as the functions that do it count it.
    constexpr qsizetype Growth = 256 * 1024;
    constexpr qsizetype Work = 4 * 1024 * 1024;
    LinkBudget budget(Growth, Work);
    const qsizetype workedBefore = LinkWorkDone();
    const QByteArray linked = InsertAllLinks(text, links, budget);
    if (links.isEmpty() && linked != text)
        __builtin_trap();
    if (linked.size() > text.size() + Growth || EscapedSize(linked) > EscapedSize(text) + Growth
        || budget.growthLeft() < 0 || budget.workLeft() < 0 || budget.workDone() > Work
        || LinkWorkDone() - workedBefore != budget.workDone())
        __builtin_trap();
    qsizetype leftOut = 0;
    for (const LeftOutLink &left : budget.leftOut())
        leftOut += left.count;
    if (leftOut > links.size() || (leftOut > 0) != (budget.boundsReached() != NoLinkBound) || budget.leftOut().size() > 1)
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
