/*
 * Carries out the section operations on a Page: inserting a blank section below, above, left or
 * right of state.currentSection, deleting it, and placing images and paragraphs again for a box
 * width. Each operation first renames the working files through SectionFileMoves and undoes them
 * on failure. Only then does it edit slots with moveContent, vacate, blank and setBox. Moved or
 * resized slots then go through placeSection and layout, and both leave state.currentSection on
 * the slot they handled, so callers set it back afterwards. insertBelowFilesMoved is the page step
 * shared by all four inserts and must run only after the files have moved.
 */
#include "arrangement/sectionarrangement.h"

#include "arrangement/errortext.h"
#include "arrangement/sectionclipboard.h"
#include "arrangement/sectionfilemoves.h"
#include "design/layoutengine.h"
#include "model/page.h"
#include "model/programstate.h"
#include "model/sectionfiles.h"
#include "model/sectionkind.h"

#include <QDir>
#include <QFile>

namespace SectionArrangement {

namespace {

// Upper bound of the free-slot search in shiftSectionsUp and of the rename loop in DeleteSection.
constexpr int LastSearchSlot = Slots::Count - 1; // 101
// Also the highest number ShiftSectionFiles renames into, so the files of slot 101 end up under
// this number.
constexpr int UnownedFileNumber = Slots::Count;  // 102: files there belong to no slot

using ArrangementErrors::addError;

// placeImage returns at once for any slot whose layout kind is not DesignSection.
bool laidOutByKind(const SectionSlot &slot)
{
    return SectionKinds::layoutKind(slot) != SectionKind::DesignSection;
}

// An image counts as present only when the underline bar has a caption; the picture itself is not
// looked at.
bool hasImage(const SectionSlot &slot) { return !slot.bar.caption.isEmpty(); }

// LayoutSections works on state.currentSection, so it is set first and stays on `slot` afterwards.
void layout(Page &page, ProgramState &state, const TextMeasurer &measurer, const ArrangementHooks &hooks, int slot)
{
    state.currentSection = qint16(slot);
    LayoutSections(page, state, measurer, hooks.layout);
}

// The content of a section: everything but the box's place in the column.
void moveContent(SectionSlot &to, const SectionSlot &from)
{
    // Only the button caption is copied, not the rest of the button; boxLeft, boxTop, boxWidth and
    // boxVisible stay with the target slot.
    to.boxHeight = from.boxHeight;
    to.boxColor = from.boxColor;
    to.button.caption = from.button.caption;
    to.paragraphs = from.paragraphs;
    to.bar = from.bar;
    to.image = from.image;
}

// The slot a section left, with no image and empty paragraphs.
void vacate(SectionSlot &slot)
{
    // Box geometry, visibility and paragraph styles are left untouched; in shiftSectionsUp every
    // vacated slot is overwritten by the next move down, except slot c+1, which the caller then
    // blanks.
    slot.bar.caption.clear();
    slot.image.width = 0;
    slot.image.height = 0;
    slot.image.left = 75;
    Paragraph &p1 = slot.paragraph(1);
    p1.left = 75;
    p1.width = 9045;
    for (Paragraph &p : slot.paragraphs)
        p.caption.clear();
}

// A new blank section: one empty paragraph, Arial 9, black on the page colour,
// no image, no underline. The box keeps its place and width.
void blank(SectionSlot &slot, qint32 pageColor)
{
    slot.boxHeight = 880;
    for (Paragraph &p : slot.paragraphs) {
        p.backColor = pageColor;
        p.foreColor = Colors::Black;
        p.fontName = QByteArrayLiteral("Arial");
        p.fontSize = 9;
        p.italic = p.bold = p.underline = false;
        p.caption.clear();
        p.alignment = AlignLeft;
    }
    Paragraph &p1 = slot.paragraph(1);
    p1.top = 390;
    p1.left = 75;
    p1.visible = true;
    slot.paragraph(2).visible = false;
    slot.paragraph(3).visible = false;
    slot.button.caption = Marks::NormalCaption;
    slot.image.clearPicture();
    slot.image.left = 75;
    slot.image.visible = false;
    slot.bar.caption.clear();
    slot.bar.visible = false;
    // This overwrites the 880 set above: paragraph 1's height is kept, so a height of 300 gives
    // 300 + 390 + 100 = 790.
    slot.boxHeight = p1.height + p1.top + 100;
    // Depends on boxWidth, so callers set the box with setBox before calling blank.
    p1.width = slot.boxWidth - 200;
}

void setBox(SectionSlot &slot, float left, float width)
{
    slot.boxLeft = left;
    slot.boxWidth = width;
}

// Whether paragraphs 2 and 3 of a section are shown. A moved section keeps
// them as they were: placing it again by its options would show every
// paragraph up to the last one shown (a hidden paragraph 2 under a shown
// paragraph 3 would come back).
struct ShownParagraphs
{
    bool second;
    bool third;

    // Read before placeSection because placeImage hides every paragraph when the image leaves no
    // room for text.
    static ShownParagraphs of(const SectionSlot &slot)
    {
        return {slot.paragraph(2).visible, slot.paragraph(3).visible};
    }
    // Applied after placeSection so the visibility read before the move wins over whatever the
    // placement set.
    void restore(SectionSlot &slot) const
    {
        slot.paragraph(2).visible = second;
        slot.paragraph(3).visible = third;
    }
};

// The first free slot after c is shown; the sections c+1..f-1 move one slot
// up, highest first. Returns f.
int shiftSectionsUp(Page &page, ProgramState &state, const ArrangementHooks &hooks, int c)
{
    // Stops at the first hidden slot after c; -1 when slots c+1..101 are all visible. With
    // canInsert true and c at most MaxStored-2, the hidden slot MaxStored-1 bounds f.
    int f = -1;
    for (int v = c + 1; v <= LastSearchSlot; ++v) {
        if (!page.slot(v).boxVisible) {
            f = v;
            break;
        }
    }
    if (f < 0)
        return -1;
    SectionSlot &free = page.slot(f);
    free.boxVisible = true;
    free.paragraph(1).visible = true;
    // A free box must not be taken for a right half.
    setBox(free, 0, Geometry::FullBoxWidth);

    // Highest first, so each slot's content has moved on before it is overwritten. Example: c=3,
    // f=7 moves 6→7, 5→6, 4→5 and leaves slot 4 vacated for the new section.
    for (int t = f; t >= c + 2; --t) {
        const int s = t - 1;
        SectionSlot &target = page.slot(t);
        SectionSlot &source = page.slot(s);
        // The alignment and shown paragraphs are read before vacate zeroes the image size and
        // clears the bar caption, because vacate would change both.
        const ImageAlignment alignment = readImageAlignment(source);
        const ShownParagraphs shown = ShownParagraphs::of(source);
        moveContent(target, source);
        vacate(source);
        if (target.boxLeft > 0) {
            // The left half of a pair arrives in the right half's box; its
            // partner moved on into t+1 just before: the pair takes t and t+1.
            setBox(target, 0, Geometry::HalfBoxWidth);
            // Keeps t+1 inside the slot array when the pair reaches the top slot.
            if (t + 1 < Slots::Count) {
                SectionSlot &partner = page.slot(t + 1);
                const ImageAlignment partnerAlignment = readImageAlignment(partner);
                const ShownParagraphs partnerShown = ShownParagraphs::of(partner);
                setBox(partner, Geometry::HalfBoxWidth, Geometry::HalfBoxWidth);
                placeSection(page, state, hooks, t + 1, partnerAlignment);
                partnerShown.restore(partner);
            }
            // Slot s held the left half of the old pair; it is widened, and the next iteration
            // fills it with full-width content (or the caller blanks it).
            source.boxWidth = Geometry::FullBoxWidth;
        }
        placeSection(page, state, hooks, t, alignment);
        shown.restore(target);
        state.currentSection = qint16(t);
        // FitSectionToImage reads its slot from state.currentSection, hence the assignment just
        // before.
        FitSectionToImage(page, state);
    }
    return f;
}

} // namespace

// Worked example with paragraph 1 width 9045: left 75 gives Left, 4000 gives Center (below 9245),
// 9500 gives Right. A hidden image gives Left wherever it stands.
ImageAlignment readImageAlignment(const SectionSlot &slot)
{
    if (!slot.image.visible)
        return ImageAlignment::Left;
    const float left = slot.image.left;
    ImageAlignment result = ImageAlignment::Right;
    if (left == 75)
        result = ImageAlignment::Left;
    if (left > 75 && left < slot.paragraph(1).width + 200)
        result = ImageAlignment::Center;
    return result;
}

char alignmentLetter(ImageAlignment alignment)
{
    switch (alignment) {
    case ImageAlignment::Left: return 'l';
    case ImageAlignment::Center: return 'c';
    case ImageAlignment::Right: return 'r';
    }
    // Reached only for a value outside the three enumerators.
    return 'l';
}

// Worked example, box 9245, image 3000×2000. Left: every paragraph at left 3200, width 5925.
// Center: image left 3122.5, paragraph 1 top 2400, widths 9045. Right: paragraph 1 width 5925,
// image left 6125. In all three the box grows to at least 2400.
void placeImage(SectionSlot &slot, ImageAlignment alignment)
{
    if (laidOutByKind(slot))
        return;
    const float boxWidth = slot.boxWidth;
    Paragraph &p1 = slot.paragraph(1);
    if (!hasImage(slot)) {
        slot.image.width = 0;
        slot.image.height = 0;
        p1.top = 390;
        p1.width = boxWidth - 200;
        return;
    }
    SectionPicture &image = slot.image;
    const float iw = image.width;
    const float ih = image.height;
    image.visible = true;
    // With box 9245, any image 8995 or wider takes this path; the box height is then not raised.
    if (iw >= boxWidth - 250) {
        // No room for text beside it: the image alone, at the left.
        image.left = 75;
        for (Paragraph &p : slot.paragraphs)
            p.visible = false;
        return;
    }
    switch (alignment) {
    case ImageAlignment::Left:
        image.left = 75;
        p1.top = image.top;
        for (Paragraph &p : slot.paragraphs) {
            // Left alignment moves every paragraph beside the image; Right alignment below resizes
            // only paragraph 1.
            p.left = iw + 200;
            p.width = boxWidth - iw - 320;
        }
        break;
    case ImageAlignment::Center:
        image.left = (boxWidth - iw) / 2;
        p1.left = 75;
        p1.top = ih + 400;
        for (Paragraph &p : slot.paragraphs)
            p.width = boxWidth - 200;
        break;
    case ImageAlignment::Right:
        p1.top = image.top;
        p1.left = 75;
        p1.width = boxWidth - iw - 320;
        image.left = p1.width + 200;
        break;
    }
    if (slot.boxHeight < ih + 400)
        slot.boxHeight = ih + 400;
}

void replaceImageForWidth(SectionSlot &slot) { placeImage(slot, readImageAlignment(slot)); }

// currentSection is set before the hook so the slot is current during it, and again after so it is
// `slot` whatever applyOptions did to the state.
void placeSection(Page &page, ProgramState &state, const ArrangementHooks &hooks, int slot, ImageAlignment alignment)
{
    state.currentSection = qint16(slot);
    if (hooks.applyOptions)
        hooks.applyOptions(page, state, slot, alignment);
    else
        placeImage(page.slot(slot), alignment);
    state.currentSection = qint16(slot);
}

// Sections fill slots from 0 without gaps, so a visible last stored slot means the page is full.
bool canInsert(const Page &page) { return !page.slot(Slots::MaxStored - 1).boxVisible; }

// Example: sections in slots 0..4. c=4 finds slot 5 hidden and appends; c=2 finds slot 3 visible
// and does not. c=-1 appends only on an empty page. Any invalid c, or a full page, gives false.
bool InsertBelowAppends(const Page &page, int c)
{
    if (c < -1 || c > Slots::MaxStored - 2 || (c >= 0 && !page.slot(c).boxVisible) || !canInsert(page))
        return false;
    return !page.slot(c + 1).boxVisible;
}

// Does nothing and succeeds without a valid working folder, or when c is 101 or more so that no
// slot lies above c+1.
bool ShiftSectionFiles(const ProgramState &state, QString *error)
{
    const int c = state.currentSection;
    const WorkFolder &work = state.work;
    if (!work.isValid() || c + 2 > UnownedFileNumber)
        return true;
    // Leftovers numbered past the last slot belong to no section.
    for (const QString &name : SectionFileMoves::slotFiles(UnownedFileNumber))
        work.removeFile(name);
    SectionFileMoves moves(work);
    // Renames 101→102, 100→101, … down to c+1→c+2, stopping at the first rename that returns
    // false. Example: c=3 ends with 4→5.
    for (int x = UnownedFileNumber; x >= c + 2 && moves.renameSlot(x - 1, x); --x) {
    }
    if (moves.failed()) {
        moves.undo();
        addError(error, moves.error());
        return false;
    }
    return true;
}

namespace {
// The page side of the insert below c = state.currentSection, once every
// file of the sections after c has moved up.
void insertBelowFilesMoved(Page &page, ProgramState &state, const TextMeasurer &measurer,
                           const ArrangementHooks &hooks)
{
    const int c = state.currentSection;
    const int n = c + 1;
    // Only the first insert of a run sets the new section's index; a value already set by
    // InsertSectionAbove or InsertSectionLeft is kept.
    if (state.newSectionIndex == Slots::NoNewSection)
        state.newSectionIndex = qint16(n);
    // InsertSectionLeft sets InsertingLeft, so this step leaves busyState to that caller instead
    // of switching it to Busy and back to Idle.
    const bool insertingLeft = state.busyState == InsertingLeft;
    if (!insertingLeft)
        state.busyState = Busy;

    // Read after the file moves, which change only disk files, so the answer is the same as before
    // them.
    const bool append = InsertBelowAppends(page, c);
    const qint32 pageColor = page.settings.backgroundColor;
    SectionSlot &box = page.slot(n);
    if (append) {
        // Append: the free slot becomes a full-width row under section c.
        float top = 0;
        if (c >= 0) {
            const SectionSlot &last = page.slot(c);
            float bottom = last.boxBottom();
            // When c is a right half, the taller box of its pair decides. Example: c's bottom 3000
            // and its partner's 3400 put the new row at 3400 + RowGap.
            if (last.boxLeft > 0 && c > 0 && page.slot(c - 1).boxBottom() > bottom)
                bottom = page.slot(c - 1).boxBottom();
            top = bottom + Geometry::RowGap;
        }
        setBox(box, 0, Geometry::FullBoxWidth);
        blank(box, pageColor);
        box.boxTop = top;
        box.boxVisible = true;
        state.activeControlHeight = ForceReflow;
        if (c >= 0)
            layout(page, state, measurer, hooks, c);
        layout(page, state, measurer, hooks, n);
    } else {
        // shiftSectionsUp leaves slot n vacated with the box geometry it had; blank then resets
        // its content inside that box.
        const int f = shiftSectionsUp(page, state, hooks, c);
        blank(box, pageColor);
        // Whatever an emptied editor writes back is an empty paragraph of the
        // new section, never one of a moved section.
        state.currentSection = qint16(n);
        if (hooks.emptyTextEditors)
            hooks.emptyTextEditors();
        state.currentSection = qint16(n);
        FitSectionToImage(page, state);
        // Each moved slot n+1..f is laid out before the new section itself, and n+1 is laid out
        // again after the new section's bar is hidden.
        for (int t = n + 1; t <= f; ++t)
            layout(page, state, measurer, hooks, t);
        state.activeControlHeight = ForceReflow;
        layout(page, state, measurer, hooks, n);
        box.bar.visible = false;
        layout(page, state, measurer, hooks, n + 1);
        state.timerRequest = RedrawAll;
    }
    state.modified = UnsavedChanges;
    if (!insertingLeft)
        state.busyState = Idle;
}
} // namespace

bool InsertSectionBelow(Page &page, ProgramState &state, const TextMeasurer &measurer, const ArrangementHooks &hooks,
                        QString *error)
{
    const int c = state.currentSection;
    // c of -1 is accepted (insert into slot 0); any other c must name a visible slot with room
    // after it.
    if (c < -1 || c > Slots::MaxStored - 2 || (c >= 0 && !page.slot(c).boxVisible)) {
        addError(error, QStringLiteral("There is no section to insert a new one below."));
        return false;
    }
    if (!canInsert(page)) {
        addError(error, QStringLiteral("A page holds at most %1 sections.").arg(Slots::MaxStored));
        return false;
    }
    // The files move first: the page changes only once every one has.
    QString why;
    // On failure the page is untouched and why carries the SectionFileMoves error.
    if (!ShiftSectionFiles(state, &why)) {
        addError(error, QStringLiteral("No section was added: %1").arg(why));
        return false;
    }
    insertBelowFilesMoved(page, state, measurer, hooks);
    return true;
}

bool InsertSectionAbove(Page &page, ProgramState &state, const TextMeasurer &measurer, const ArrangementHooks &hooks,
                        QString *error)
{
    const int c = state.currentSection;
    if (!Page::isSlot(c) || c >= Slots::MaxStored || !page.slot(c).boxVisible) {
        addError(error, QStringLiteral("There is no section to insert a new one above."));
        return false;
    }
    if (!canInsert(page)) {
        addError(error, QStringLiteral("A page holds at most %1 sections.").arg(Slots::MaxStored));
        return false;
    }
    const qint16 newSection = state.newSectionIndex;
    if (state.newSectionIndex == Slots::NoNewSection)
        state.newSectionIndex = qint16(c);
    // The insert runs below c-1, so the blank section lands in slot c; c=0 becomes -1, which puts
    // it into slot 0.
    state.currentSection = qint16(c - 1);
    if (!InsertSectionBelow(page, state, measurer, hooks, error)) {
        // A failed insert leaves the page as it was, so restoring these two fields restores the
        // state.
        state.currentSection = qint16(c);
        state.newSectionIndex = newSection;
        return false;
    }
    state.modified = UnsavedChanges;
    return true;
}

namespace {
bool checkSplit(const Page &page, int c, QString *error)
{
    // c must be below MaxStored-1 so that slot c+1 exists for the second half.
    if (!Page::isSlot(c) || c >= Slots::MaxStored - 1 || !page.slot(c).boxVisible) {
        addError(error, QStringLiteral("There is no section to split."));
        return false;
    }
    const SectionSlot &s = page.slot(c);
    // Only a box at left 0 with the full width counts as splittable; a half of an existing pair is
    // refused.
    if (s.boxLeft != 0 || s.boxWidth != Geometry::FullBoxWidth) {
        addError(error, QStringLiteral("Only a full-width section can be split into two halves."));
        return false;
    }
    if (!canInsert(page)) {
        addError(error, QStringLiteral("A page holds at most %1 sections.").arg(Slots::MaxStored));
        return false;
    }
    return true;
}
} // namespace

bool InsertSectionLeft(Page &page, ProgramState &state, const TextMeasurer &measurer, const ArrangementHooks &hooks,
                       QString *error)
{
    const int c = state.currentSection;
    if (!checkSplit(page, c, error))
        return false;
    const qint16 newSection = state.newSectionIndex;
    const qint16 busy = state.busyState;
    if (state.newSectionIndex == Slots::NoNewSection)
        state.newSectionIndex = qint16(c);
    // Slot c is visible, so the insert below c-1 never appends: section c moves to c+1 and slot c
    // is blanked.
    state.currentSection = qint16(c - 1);
    state.busyState = InsertingLeft;
    if (!InsertSectionBelow(page, state, measurer, hooks, error)) {
        state.currentSection = qint16(c);
        state.newSectionIndex = newSection;
        state.busyState = busy;
        return false;
    }
    state.busyState = Idle;

    // The former section becomes the right half.
    SectionSlot &former = page.slot(c + 1);
    const ImageAlignment alignment = readImageAlignment(former);
    setBox(former, Geometry::HalfBoxWidth, Geometry::HalfBoxWidth);
    former.paragraph(1).width = former.boxWidth - 200;
    placeSection(page, state, hooks, c + 1, alignment);
    layout(page, state, measurer, hooks, c + 1);

    // The new section is the left half.
    SectionSlot &fresh = page.slot(c);
    fresh.button.caption = Marks::NormalCaption;
    fresh.image.clearPicture();
    fresh.boxWidth = Geometry::HalfBoxWidth;
    fresh.paragraph(1).width = fresh.boxWidth - 200;
    fresh.paragraph(1).visible = true;
    state.activeControlHeight = ForceReflow;
    layout(page, state, measurer, hooks, c);
    // Set after layout, which moved currentSection, so the editor being emptied writes into the
    // new left half.
    state.currentSection = qint16(c);
    if (hooks.emptyCurrentEditor)
        hooks.emptyCurrentEditor();

    state.busyState = Idle;
    state.modified = UnsavedChanges;
    state.timerRequest = RedrawAll;
    return true;
}

bool InsertSectionRight(Page &page, ProgramState &state, const TextMeasurer &measurer, const ArrangementHooks &hooks,
                        bool pasteFromClipboard, bool *pastedNow, QString *error)
{
    if (pastedNow)
        *pastedNow = false;
    const int c = state.currentSection;
    if (!checkSplit(page, c, error))
        return false;
    // Sections after c move up: their files first, and the page only once
    // every one has moved.
    const bool moves = page.slot(c + 1).boxVisible;
    QString why;
    if (moves && !ShiftSectionFiles(state, &why)) {
        addError(error, QStringLiteral("No section was added: %1").arg(why));
        return false;
    }
    if (state.newSectionIndex == Slots::NoNewSection)
        state.newSectionIndex = qint16(c + 1);
    state.busyState = Busy;

    SectionSlot &left = page.slot(c);
    const ImageAlignment alignment = readImageAlignment(left);
    // Only the width changes; boxLeft stays 0 as checkSplit required.
    left.boxWidth = Geometry::HalfBoxWidth;
    placeSection(page, state, hooks, c, alignment);

    SectionSlot &right = page.slot(c + 1);
    // Append case: slot c+1 is free and becomes the right half directly, with the same top as
    // section c.
    if (!moves) {
        right.boxHeight = 880;
        setBox(right, Geometry::HalfBoxWidth, Geometry::HalfBoxWidth);
        right.boxTop = left.boxTop;
        blank(right, page.settings.backgroundColor);
        right.boxVisible = true;
        if (!hasImage(left))
            left.paragraph(1).width = left.boxWidth - 200;
        right.paragraph(1).width = right.boxWidth - 200;
        state.activeControlHeight = ForceReflow;
        layout(page, state, measurer, hooks, c);
        // BusyState stays Busy until the next selection highlight.
    } else {
        // Slot c+1 gets the right-half box before the insert, and shiftSectionsUp moves only
        // content, so the blank new section keeps this box.
        setBox(right, Geometry::HalfBoxWidth, Geometry::HalfBoxWidth);
        right.boxTop = left.boxTop;
        if (!hasImage(left))
            left.paragraph(1).width = left.boxWidth - 200;
        right.paragraph(1).width = right.boxWidth - 200;
        state.currentSection = qint16(c);
        insertBelowFilesMoved(page, state, measurer, hooks);
        SectionSlot &fresh = page.slot(c + 1);
        // Set again because the move loop widens slot c+1 to full width when slot c+2 receives a
        // right half.
        setBox(fresh, Geometry::HalfBoxWidth, Geometry::HalfBoxWidth);
        fresh.paragraph(1).width = fresh.boxWidth - 200;
        state.activeControlHeight = ForceReflow;
        layout(page, state, measurer, hooks, c);
        if (pasteFromClipboard) {
            state.currentSection = qint16(c + 1);
            // PastePendingSection runs with the request raised and the new half current; the flag
            // is cleared afterwards whatever it returns.
            state.pastePending = PasteRequested;
            // A clipboard without a section leaves the new half blank; the
            // reason goes to the caller beside a done insert.
            const bool pasted = SectionClipboard::PastePendingSection(page, state, measurer, hooks, error);
            state.pastePending = NoPaste;
            if (pastedNow)
                *pastedNow = pasted;
        }
    }
    state.modified = UnsavedChanges;
    state.timerRequest = RedrawAll;
    return true;
}

bool DeleteSection(Page &page, ProgramState &state, const TextMeasurer &measurer, const ArrangementHooks &hooks,
                   QString *error)
{
    const int c = state.currentSection;
    const int n = page.sectionCount();
    // c must be one of the n visible sections.
    if (!Page::isSlot(c) || c >= n) {
        addError(error, QStringLiteral("There is no section to delete."));
        return false;
    }
    if (n < 2) {
        addError(error, QStringLiteral("The only section of a page cannot be deleted."));
        return false;
    }
    // The files move first: the section's own set aside, those after it one
    // number down. The page changes only once every file has moved.
    if (state.work.isValid()) {
        SectionFileMoves moves(state.work);
        // The section's own files are set aside, then slots c+1, c+2, … are renamed one number
        // down until a rename returns false or slot 102 has moved.
        moves.removeSlot(c);
        for (int v = c; v <= LastSearchSlot && moves.renameSlot(v + 1, v); ++v) {
        }
        if (moves.failed()) {
            moves.undo();
            addError(error, QStringLiteral("The section was not deleted: %1").arg(moves.error()));
            return false;
        }
        // finish is called only once every move has succeeded; a failure undoes them instead.
        moves.finish();
    }
    state.busyState = Busy;

    enum class Shape { Full, LeftHalf, RightHalf };
    // The shape of each slot comes from boxLeft alone. Example: slot 2 at left 0 followed by slot
    // 3 at left > 0 gives LeftHalf for 2 and RightHalf for 3.
    std::array<Shape, Slots::Count> shape{};
    std::array<ImageAlignment, Slots::Count> alignment{};
    for (int i = 0; i < n; ++i) {
        const bool right = i > 0 && page.slot(i).boxLeft > 0;
        const bool leftHalf = !right && i + 1 < n && page.slot(i + 1).boxLeft > 0;
        shape[i] = right ? Shape::RightHalf : leftHalf ? Shape::LeftHalf : Shape::Full;
        alignment[i] = readImageAlignment(page.slot(i));
    }
    // The deleted section's pair partner becomes a full-width row.
    if (shape[c] == Shape::LeftHalf)
        shape[c + 1] = Shape::Full;
    else if (shape[c] == Shape::RightHalf)
        shape[c - 1] = Shape::Full;

    // Content, shape and alignment move down together; entry n-1 is left stale and no later loop
    // reads it.
    for (int v = c; v < n - 1; ++v) {
        moveContent(page.slot(v), page.slot(v + 1));
        shape[v] = shape[v + 1];
        alignment[v] = alignment[v + 1];
    }
    // Deleting a right half leaves its left partner marked Full while its box is still half wide.
    // Example: deleting 5 of the pair 4/5 makes first 4, so slot 4 is placed again at full width.
    const bool leftPartnerWidened = c > 0 && shape[c - 1] == Shape::Full && page.slot(c - 1).boxWidth != Geometry::FullBoxWidth;
    const int first = leftPartnerWidened ? c - 1 : c;
    // Boxes are reset from c-1, while only slots from `first` on are placed again.
    for (int v = std::max(0, c - 1); v < n - 1; ++v) {
        SectionSlot &s = page.slot(v);
        switch (shape[v]) {
        case Shape::Full: setBox(s, 0, Geometry::FullBoxWidth); break;
        case Shape::LeftHalf: setBox(s, 0, Geometry::HalfBoxWidth); break;
        case Shape::RightHalf: setBox(s, Geometry::HalfBoxWidth, Geometry::HalfBoxWidth); break;
        }
        if (v >= first)
            placeSection(page, state, hooks, v, alignment[v]);
    }

    // The last slot leaves the page.
    SectionSlot &last = page.slot(n - 1);
    setBox(last, 0, Geometry::FullBoxWidth);
    blank(last, page.settings.backgroundColor);
    last.paragraph(1).width = 9045;
    last.boxVisible = false;

    for (int v = std::max(0, c - 1); v < n - 1; ++v)
        layout(page, state, measurer, hooks, v);
    state.activeControlHeight = ForceReflow;
    // Each changed slot is laid out, then a forced reflow from slot 0 follows.
    layout(page, state, measurer, hooks, 0);

    state.busyState = Idle;
    state.modified = UnsavedChanges;
    state.timerRequest = RedrawAll;
    // The layout calls moved currentSection, so it is set back to c, which now holds the section
    // that followed the deleted one.
    state.currentSection = qint16(c);
    return true;
}

void ReformRightHalves(Page &page, ProgramState &state, const TextMeasurer &measurer, const ArrangementHooks &hooks)
{
    // Walks the visible sections from slot 0 and stops at the first hidden slot; currentSection
    // ends on the last slot visited.
    for (int i = 0; i <= Slots::ParkingSlot; ++i) {
        state.currentSection = qint16(i);
        if (!page.slot(i).boxVisible)
            break;
        if (page.slot(i).boxLeft > 0) {
            placeSection(page, state, hooks, i, readImageAlignment(page.slot(i)));
            state.activeControlHeight = ForceReflow;
            // The row is laid out through its left partner, slot i-1, after the right half has
            // been placed again.
            layout(page, state, measurer, hooks, i - 1);
        }
    }
}

} // namespace SectionArrangement
