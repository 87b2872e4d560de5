/*
 * Builds measurement requests from a page store without loading the page. PageStoreReader streams
 * the fields, and the three paragraphs of the current slot record start from a fresh SectionSlot's
 * defaults. Each record's last field turns them into requests and resets them. Reading stops at
 * the first record that is not a slot, and a record cut off before its last field adds nothing.
 */
#include "design/measureahead.h"

#include "design/layoutengine.h"
#include "model/constants.h"
#include "model/numbers.h"
#include "model/page.h"
#include "storage/pagestorereader.h"

#include <array>

QList<TextMeasurer::Request> StoredPageTexts(const QByteArray &store)
{
    QList<TextMeasurer::Request> requests;
    std::array<Paragraph, 3> paragraphs;
    auto sectionDone = [&] {
        for (int n = 0; n < 3; ++n)
            if (n == 0 || paragraphs[size_t(n)].visible)
                requests << MeasureRequestOf(paragraphs[size_t(n)]);
        paragraphs = SectionSlot().paragraphs;
    };
    paragraphs = SectionSlot().paragraphs;

    PageStoreReader reader(store);
    PageStoreReader::Field field;
    while (reader.next(field)) {
        if (field.index < 14)
            continue;
        if (!Page::isSlot(field.record))
            break;
        // The record-end field is tested before the range skip below, so it closes the section
        // whatever its index.
        if (field.index == PageStoreReader::FieldsPerRecord) {
            sectionDone();
            continue;
        }
        if (field.index > 55)
            continue;
        // Fields 14..55 hold three runs of 14, one run per paragraph: field 45 is paragraph (45 -
        // 14) / 14 = 2, entry 31 % 14 = 3, its width.
        Paragraph &p = paragraphs[size_t((field.index - 14) / 14)];
        const QByteArray text = field.text();
        switch ((field.index - 14) % 14) {
        case 0:
            if (const auto v = Numbers::textToFlag(text))
                p.visible = *v;
            break;
        case 3:
            if (const auto v = Numbers::textToSingle(text); v && *v >= 0)
                p.width = *v;
            break;
        case 7: p.fontName = text; break;
        case 8:
            if (const auto v = Numbers::textToSingle(text); v && *v > 0 && *v <= 2160)
                p.fontSize = *v;
            break;
        case 9:
            if (const auto v = Numbers::textToFlag(text))
                p.bold = *v;
            break;
        case 10:
            if (const auto v = Numbers::textToFlag(text))
                p.italic = *v;
            break;
        case 11:
            if (const auto v = Numbers::textToFlag(text))
                p.underline = *v;
            break;
        case 13:
            if (!text.isEmpty())
                p.caption = text;
            break;
        default: break;
        }
    }
    return requests;
}
