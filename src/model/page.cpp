/*
 * Keeps the page model's rules: a fresh page shows only slot 0, the slots in use are the unbroken
 * run of visible boxes from slot 0, and captions change only when the text differs.
 */
#include "model/page.h"

Page::Page()
{
    slots[0].boxVisible = true;
}

int Page::sectionCount() const
{
    int n = 0;
    // Counting stops at the first hidden box: with boxes 0, 1 and 3 visible the count is 2.
    while (n < Slots::Count && slots[std::size_t(n)].boxVisible)
        ++n;
    return n;
}

int Page::storedSectionCount() const
{
    int n = 0;
    while (n < Slots::MaxStored && slots[std::size_t(n)].boxVisible)
        ++n;
    return n;
}

bool Page::setCaption(int slotIndex, int paragraph, const QByteArray &text)
{
    if (!isSlot(slotIndex) || paragraph < 1 || paragraph > 3)
        return false;
    QByteArray &caption = slot(slotIndex).paragraph(paragraph).caption;
    if (caption == text)
        return false;
    caption = text;
    return true;
}

void Page::spreadBackgroundColor(qint32 color)
{
    settings.backgroundColor = color;
    for (SectionSlot &s : slots) {
        s.boxColor = color;
        for (Paragraph &p : s.paragraphs) {
            p.backColor = color;
            p.foreColor = Colors::Black;
        }
    }
}
