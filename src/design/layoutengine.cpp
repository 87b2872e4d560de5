/*
 * Lays out the design page's section boxes in twips on the Page model. Each LayoutSections call
 * builds an Engine that first lays out the slot named by state.currentSection according to its
 * kind. It then decides from activeControlHeight and the focus height whether to re-flow the rows
 * below. The re-flow places the underline bars, stacks rows, grows the window and records the
 * focus height. Setting an input field's paragraph 3 goes through SetParagraphCaption and
 * ParagraphCaptionChanged, which start a nested LayoutSections. That nested run rewrites
 * currentSection, currentParagraph and activeControlHeight in the shared ProgramState before the
 * outer run carries on.
 */
#include "design/layoutengine.h"

#include "model/constants.h"
#include "model/files.h"
#include "model/page.h"
#include "model/programstate.h"
#include "model/sectionfiles.h"
#include "model/sectionkind.h"
#include "model/stockpictures.h"
#include "model/win1252.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <limits>

namespace {

// A paragraph 2620 wide is measured at 2320, so the text wraps earlier than the label's full
// width.
constexpr float MeasureInset = 300;     // measuring width = paragraph width - 300
// Only the first 1024 bytes of a caption are measured; MeasureRequestOf applies the same limit.
constexpr int MeasuredCharacters = 1024;
// The lower clamp of a measured paragraph, and the fixed paragraph height of shop items and input
// fields.
constexpr float LeastHeight = 390;
constexpr float MostHeight = 5100;
// Each following paragraph starts 15 above the bottom of the one before it.
constexpr float Overlap = 15;
constexpr float RowTop = 590;           // the paragraph row of a fixed-kind slot
constexpr qint32 InputFieldGrey = 0x00CCCCCC;

const QByteArray Yes = QByteArrayLiteral("YES");
const QByteArray No = QByteArrayLiteral("NO");

template<typename T>
void make(T &property, const T &value)
{
    if (property != value)
        property = value;
}

// Converts the focused control's height for activeControlHeight: NoFocusHeight
// when nothing has the focus; nullopt when the height does not fit (the value
// then stays as it was).
std::optional<qint16> heightValue(std::optional<float> height)
{
    if (!height)
        return NoFocusHeight;
    if (!std::isfinite(*height))
        return std::nullopt;
    // nearbyint follows the current rounding mode, by default to nearest with ties to even: 412.5
    // becomes 412 and 413.5 becomes 414. A value outside -32768..32767 is rejected rather than
    // wrapped.
    const double r = std::nearbyint(double(*height));
    if (r < std::numeric_limits<qint16>::min() || r > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return qint16(r);
}

// Holds only references, to the page, the state, the measurer and the hooks, for one
// LayoutSections call. Nested layouts started by caption changes build Engines of their own over
// the same page and state.
class Engine
{
public:
    Engine(Page &page, ProgramState &state, const TextMeasurer &measurer, const LayoutHooks &hooks)
        : page(page), state(state), measurer(measurer), hooks(hooks)
    {
    }

    void run();

private:
    void layoutSlot(int k);
    void layoutShopItem(int k);
    void layoutInputField(int k);
    void layoutDesignSection(int k);
    void loadStockPicture(SectionSlot &slot, const StockPicture &picture);
    void setParagraph3(int k, const QByteArray &text);
    void removeParagraph3File(int k);
    void writeParagraph3File(int k);
    float measure(const Paragraph &p) const;
    void reflow(int k, int *restartAt);

    Page &page;
    ProgramState &state;
    const TextMeasurer &measurer;
    const LayoutHooks &hooks;
};

void Engine::run()
{
    // A negative k reaches reflow with i below 0: the loop then places nothing until slot 0, so
    // the whole page is re-flowed from its top.
    int k = state.currentSection;
    for (;;) {
        // A forced re-flow stays forced even when the slot's own layout
        // changes a caption (whose change handling records the focus).
        bool forced = state.activeControlHeight == ForceReflow;

        // Lay-out point.
        if (k < 0)
            state.activeControlHeight = ForceReflow;
        else if (Page::isSlot(k))
            layoutSlot(k);
        // layoutShopItem sets ForceReflow when it changes the box height, so a slot's own layout
        // can force the re-flow even when it was not forced on entry.
        forced = forced || state.activeControlHeight == ForceReflow;

        // Skip test: unless forced, the slots below move only when a control
        // has the focus and its height differs from the one recorded after the
        // last re-flow. What a forced re-flow places never depends on where
        // the focus is.
        if (!forced) {
            const std::optional<float> focus = hooks.readFocusHeight();
            // With no focused control and no force, the run ends here, and the rows below keep
            // their positions.
            if (!focus || *focus == float(state.activeControlHeight))
                return;
        }

        int restartAt = -1;
        reflow(k, &restartAt);
        if (restartAt < 0)
            return;
        // On a Busy restart the new k is the right half, so layoutSlot runs for it before the
        // re-flow continues from there.
        k = restartAt; // a right half met while busy: lay it out, then go on from it
    }
}

void Engine::reflow(int k, int *restartAt)
{
    if (hooks.counters)
        ++hooks.counters->reflows;
    const int last = Slots::Count - 1;
    int i = k;
    for (; i <= last; ++i) {
        if (i >= 0) {
            SectionSlot &s = page.slot(i);
            // The bar sits 70 above the box bottom and 100 in from each side: a box 9000 wide and
            // 1200 high gets its bar at top 1130, left 75, width 8800.
            s.bar.top = s.boxHeight - 70;
            s.bar.left = 75;
            s.bar.width = s.boxWidth - 200;
        }
        if (i == last)
            break;
        const int next = i + 1;
        if (next < 0)
            continue; // below slot 0 there is nothing to place
        SectionSlot &n = page.slot(next);
        // The first hidden slot ends the re-flow, so slots after a gap are not moved.
        if (!n.boxVisible)
            break;
        if (n.boxLeft == 0) {
            // A new row below the row of slot i.
            if (i < 0)
                continue;
            const SectionSlot &s = page.slot(i);
            // The row is as high as the box above it: a left box 2000 high at top 1000 beside a
            // right half 1500 high puts the next row at 1000 + RowGap + 2000.
            float rowHeight = s.boxHeight;
            // A right half's row is as high as the higher of the pair; a right
            // half in slot 0 has no partner and its row is its own height.
            if (s.boxLeft > 0 && i > 0) {
                const SectionSlot &partner = page.slot(i - 1);
                if (partner.boxHeight > s.boxHeight)
                    rowHeight = partner.boxHeight;
            }
            n.boxTop = s.boxTop + Geometry::RowGap + rowHeight;
        } else {
            // The right half beside slot i.
            if (i >= 0)
                n.boxTop = page.slot(i).boxTop;
            // Returning here skips the growth, the focus record and the boxRepainted call; run
            // lays out the right half and re-flows again from it.
            if (state.busyState == Busy) {
                *restartAt = next;
                return;
            }
        }
    }

    // Growth: the window reaches at least 200 below the lowest box of the last
    // row, both halves of a pair counted.
    if (i >= 0 && i <= last) {
        const SectionSlot &s = page.slot(i);
        float bottom = s.boxTop + s.boxHeight;
        if (s.boxLeft > 0 && i > 0) {
            const SectionSlot &partner = page.slot(i - 1);
            bottom = std::max(bottom, partner.boxTop + partner.boxHeight);
        }
        // A bottom of 25000 in a window 25100 high is within 200 of its end, so the window grows
        // to 45000. The window never shrinks here.
        if (bottom > page.windowHeight - 200)
            page.windowHeight = bottom + 20000;
    }

    // When the height does not fit in qint16, the previous recorded value stays.
    if (const auto h = heightValue(hooks.readFocusHeight()))
        state.activeControlHeight = *h;

    // The current box is reported as repainted after every completed re-flow, including re-flows
    // run by nested caption changes.
    if (Page::isSlot(state.currentSection) && hooks.boxRepainted)
        hooks.boxRepainted(state.currentSection);
}

void Engine::layoutSlot(int k)
{
    if (hooks.counters)
        ++hooks.counters->slotLayouts;
    const SectionSlot &s = page.slot(k);
    // The kind comes from SectionKinds::layoutKind; every kind other than shop item and input
    // field gets the measured design layout.
    switch (SectionKinds::layoutKind(s)) {
    case SectionKind::ShopItemSection:
        layoutShopItem(k);
        break;
    case SectionKind::UserInputSection:
        layoutInputField(k);
        break;
    default:
        layoutDesignSection(k);
        break;
    }
}

void Engine::loadStockPicture(SectionSlot &slot, const StockPicture &picture)
{
    // An image that already has the stock picture's width and height is taken as already loaded,
    // so the file is not read again.
    if (slot.image.width == picture.width && slot.image.height == picture.height)
        return;
    if (hooks.counters)
        ++hooks.counters->pictureLoads;
    const QString root = state.work.workRoot();
    if (root.isEmpty())
        return;
    // A picture that cannot be read leaves the one shown; the next layout tries again.
    slot.image.loadPicture(QDir(root).filePath(QString::fromLatin1(picture.fileName)));
}

void Engine::layoutShopItem(int k)
{
    SectionSlot &s = page.slot(k);
    make(s.image.visible, true);
    make(s.paragraph(1).left, 75.0f);
    for (Paragraph &p : s.paragraphs)
        make(p.top, RowTop);
    for (Paragraph &p : s.paragraphs)
        make(p.alignment, qint16(AlignLeft));
    for (Paragraph &p : s.paragraphs)
        make(p.visible, true);
    for (Paragraph &p : s.paragraphs)
        make(p.height, LeastHeight);
    // The box height changes only on the first layout at a new size, and that change is what
    // forces the slots below to move.
    if (s.boxHeight != Geometry::FixedBoxHeight) {
        s.boxHeight = Geometry::FixedBoxHeight;
        state.activeControlHeight = ForceReflow;
    }
    if (s.isFullWidth()) {
        // Full width places the labels at 75..1230, 1215..7790 and 7770..9090; the half-width set
        // below gives 75..935, 915..3535 and 3520..4555. Neighbouring labels overlap by 15 to 20.
        make(s.paragraph(2).left, 1215.0f);
        make(s.paragraph(3).left, 7770.0f);
        make(s.paragraph(1).width, 1155.0f);
        make(s.paragraph(2).width, 6575.0f);
        make(s.paragraph(3).width, 1320.0f);
        loadStockPicture(s, StockPictures::ShopItemFull);
    } else {
        make(s.paragraph(2).left, 915.0f);
        make(s.paragraph(3).left, 3520.0f);
        make(s.paragraph(1).width, 860.0f);
        make(s.paragraph(2).width, 2620.0f);
        make(s.paragraph(3).width, 1035.0f);
        loadStockPicture(s, StockPictures::ShopItemHalf);
    }
}

void Engine::layoutInputField(int k)
{
    {
        SectionSlot &s = page.slot(k);
        // Paragraphs 1 and 3 get their colours and font by plain assignment on every layout,
        // whatever they held before.
        for (int n : {1, 3}) {
            Paragraph &p = s.paragraph(n);
            p.backColor = InputFieldGrey;
            p.foreColor = Colors::Black;
            p.fontName = QByteArrayLiteral("Arial");
            p.fontSize = 7.5f;
            p.bold = true;
            p.italic = false;
            p.underline = false;
        }
        for (Paragraph &p : s.paragraphs)
            p.alignment = AlignLeft;
        make(s.image.visible, true);
        make(s.paragraph(1).left, 75.0f);
        for (Paragraph &p : s.paragraphs)
            make(p.top, RowTop);
        for (Paragraph &p : s.paragraphs)
            make(p.visible, true);
        for (Paragraph &p : s.paragraphs)
            make(p.height, LeastHeight);
        // No forced re-flow here: the slots below follow at the next forced one.
        make(s.boxHeight, Geometry::FixedBoxHeight);
        if (s.isFullWidth()) {
            make(s.paragraph(2).left, 1415.0f);
            make(s.paragraph(3).left, 7570.0f);
            make(s.paragraph(1).width, 1355.0f);
            make(s.paragraph(2).width, 6175.0f);
            make(s.paragraph(3).width, 1320.0f);
        } else {
            make(s.paragraph(2).left, 1315.0f);
            make(s.paragraph(3).left, 3520.0f);
            make(s.paragraph(1).width, 1270.0f);
            make(s.paragraph(2).width, 2220.0f);
            make(s.paragraph(3).width, 1035.0f);
        }
    }

    // Setting paragraph 3's caption runs its change handling and a nested
    // layout of this slot; the slot is looked up again afterwards.
    const auto kind = SectionKinds::inputFieldKind(page.slot(k).paragraph(1).caption);
    const bool full = page.slot(k).isFullWidth();
    // Reads paragraph 3 afresh on each call, because setParagraph3 runs a nested layout of this
    // slot in between.
    const auto isFlag = [&] {
        const QByteArray &c = page.slot(k).paragraph(3).caption;
        return c == Yes || c == No;
    };

    // Submit buttons and check boxes take no required flag: a YES or NO left from a text field is
    // cleared, both caption and file, and paragraph 3 is hidden.
    if (kind == InputFieldKind::InputSubmitButton || kind == InputFieldKind::InputCheckBox) {
        if (isFlag()) {
            setParagraph3(k, QByteArray());
            removeParagraph3File(k);
        }
        loadStockPicture(page.slot(k), full ? StockPictures::CheckFull : StockPictures::CheckHalf);
        page.slot(k).paragraph(3).visible = false;
        return;
    }

    page.slot(k).paragraph(3).visible = true;
    if (kind == InputFieldKind::InputOptionButton) {
        if (isFlag()) {
            setParagraph3(k, QByteArray());
            removeParagraph3File(k);
        }
        loadStockPicture(page.slot(k), full ? StockPictures::RadioFull : StockPictures::RadioHalf);
        return;
    }

    // Text box, e-mail, text area: paragraph 3 is the required flag.
    if (!isFlag()) {
        // A full-width field gets its YES default only when Idle. A half-width field always gets
        // the caption, but the file is written only when Idle.
        const bool idle = state.busyState == Idle;
        if (full) {
            if (idle) {
                setParagraph3(k, Yes);
                writeParagraph3File(k);
            }
        } else {
            setParagraph3(k, Yes);
            if (idle)
                writeParagraph3File(k);
        }
    }
    loadStockPicture(page.slot(k), full ? StockPictures::InputFull : StockPictures::InputHalf);
}

void Engine::setParagraph3(int k, const QByteArray &text)
{
    SetParagraphCaption(page, state, measurer, k, 3, text, hooks);
}

void Engine::removeParagraph3File(int k)
{
    // The in-memory file set takes precedence over the working folder; with neither present,
    // nothing is removed.
    if (state.filesInMemory)
        state.filesInMemory->files.remove(SectionFiles::paragraphFile(k, 3));
    else if (state.work.isValid())
        state.work.removeFile(SectionFiles::paragraphFile(k, 3));
}

void Engine::writeParagraph3File(int k)
{
    // Failing to write leaves the caption at "YES"; nothing is reported, and
    // the working folder keeps the text for the next save.
    if (state.filesInMemory)
        state.filesInMemory->files.insert(SectionFiles::paragraphFile(k, 3), Yes);
    else if (state.work.isValid())
        state.work.writeFile(SectionFiles::paragraphFile(k, 3), Yes, WorkFolder::OnFailure::Keep);
}

float Engine::measure(const Paragraph &p) const
{
    TextStyle style;
    style.fontName = p.fontName;
    style.pointSize = p.fontSize;
    style.italic = p.italic;
    style.bold = p.bold;
    style.underline = p.underline;
    return measurer.textHeightOfBytes(p.caption.left(MeasuredCharacters), style, p.width - MeasureInset);
}

// Height rule: 390 at least; between the clamps the font size x 10 is added
// to the measured height.
void applyHeightRule(Paragraph &p, float measured)
{
    // With font size 10, a measured 600 gives 100 + 600 = 700, while a measured 300 gives 390. The
    // height therefore jumps from 390 to about 490 once the measurement reaches 390.
    if (measured < LeastHeight)
        p.height = LeastHeight;
    else
        make(p.height, p.fontSize * 10 + measured);
}

void Engine::layoutDesignSection(int k)
{
    SectionSlot &s = page.slot(k);
    Paragraph &p1 = s.paragraph(1);
    Paragraph &p2 = s.paragraph(2);
    Paragraph &p3 = s.paragraph(3);
    const float BW = s.boxWidth;
    const float IT = s.image.top;
    const float IL = s.image.left;
    const float IW = s.image.width;
    const float IH = s.image.height;
    const bool imageVisible = s.image.visible;
    // The layout counts as centred when the image is right of 75 and paragraph 1 reaches within
    // 200 of it: with the image at 3000, a paragraph 2900 wide is centred.
    const bool centred = IL > 75 && p1.width + 200 > IL;
    // A reference, so every assignment below sets the box height itself. Only the stage for the
    // last visible paragraph decides the final height.
    float &BH = s.boxHeight;

    // Paragraphs 2 and 3 beside the image while it reaches below their top.
    const auto place = [&](Paragraph &p) {
        // Beside an image at 75 in a box 9000 wide with the image 2000 wide, a paragraph gets left
        // 2200 and width 6680. With the image further right, it keeps left 75 and the same width.
        if (IT + IH > p.top) {
            if (IL == 75)
                p.left = IW + 200;
            p.width = BW - IW - 320;
            if (IL > 75)
                p.left = 75;
        } else {
            p.left = 75;
            p.width = BW - 200;
        }
    };

    // Paragraph 1, measured also when hidden.
    const float M1 = measure(p1);
    // A paragraph measured at 5100 or more is clamped to 5100 exactly; the font-size term is not
    // added.
    if (M1 >= MostHeight) {
        p1.height = MostHeight;
        if (!p2.visible)
            BH = p1.top + p1.height + 100;
    } else {
        applyHeightRule(p1, M1);
        if (p1.height > IH && !p2.visible)
            BH = p1.top + p1.height + 100;
    }
    // With image top 0 and height 1000, paragraph 1 at top 100 and 500 high, and paragraph 2
    // hidden, 600 lies above 1000, so the box becomes 1000 + 500 = 1500.
    if (p1.top + p1.height < IT + IH || (centred && imageVisible)) {
        if (!p2.visible)
            BH = (centred && p1.visible) ? IH + p1.height + 500 : IH + 500;
    }

    if (p2.visible) {
        p2.top = p1.top + p1.height - Overlap;
        const float M2 = measure(p2); // at the width of the last pass
        place(p2);
        if (M2 >= MostHeight) {
            p2.height = MostHeight;
            if (!p3.visible)
                BH = p1.top + p1.height + p2.height + 100;
        } else {
            applyHeightRule(p2, M2);
            if (p1.height + p2.height > IH && !p3.visible)
                BH = p1.top + p1.height + p2.height + 100;
        }
        if (p1.top + p1.height + p2.height < IT + IH || (centred && imageVisible)) {
            if (!p3.visible)
                BH = centred ? IH + p1.height + p2.height + 500 : IH + 500;
        }
    }

    if (!p3.visible)
        return;
    p3.top = p2.top + p2.height - Overlap;
    const float M3 = measure(p3);
    place(p3);
    if (M3 >= MostHeight) {
        p3.height = MostHeight;
        BH = p1.top + p1.height + p2.height + p3.height + 100;
    } else {
        applyHeightRule(p3, M3);
        if (p1.height + p2.height + p3.height > IH)
            BH = p1.top + p1.height + p2.height + p3.height + 100;
    }
    // This last test overrides the height set just above whenever the image reaches lower than the
    // paragraphs or the layout is centred.
    if (p1.top + p1.height + p2.height + p3.height < IT + IH || (centred && imageVisible))
        BH = centred ? IH + p1.height + p2.height + p3.height + 500 : IH + 500;
}

} // namespace

TextMeasurer::Request MeasureRequestOf(const Paragraph &p)
{
    TextMeasurer::Request r;
    r.style.fontName = p.fontName;
    r.style.pointSize = p.fontSize;
    r.style.italic = p.italic;
    r.style.bold = p.bold;
    r.style.underline = p.underline;
    // Unlike measure, the request carries the caption decoded from Windows-1252 into Unicode. The
    // byte limit and the inset are the same, so both ways measure the same text at the same width.
    r.text = Win1252::toUnicode(p.caption.left(MeasuredCharacters));
    r.widthTwips = p.width - MeasureInset;
    return r;
}

void LayoutSections(Page &page, ProgramState &state, const TextMeasurer &measurer, const LayoutHooks &hooks)
{
    Engine(page, state, measurer, hooks).run();
}

void LayoutWholePage(Page &page, ProgramState &state, const TextMeasurer &measurer, const LayoutHooks &hooks)
{
    // boxRepainted is called for every stored slot, visible or not, after that slot's turn.
    for (int i = Slots::MaxStored - 1; i >= 0; --i) {
        if (page.slot(i).boxVisible) {
            state.currentSection = qint16(i);
            LayoutSections(page, state, measurer, hooks);
            LayoutSections(page, state, measurer, hooks);
        }
        if (hooks.boxRepainted)
            hooks.boxRepainted(i);
    }
    state.currentSection = Slots::NoSection;
    LayoutSections(page, state, measurer, hooks);
    LayoutSections(page, state, measurer, hooks);
}

void FitSectionToImage(Page &page, const ProgramState &state)
{
    if (!Page::isSlot(state.currentSection))
        return;
    SectionSlot &s = page.slot(state.currentSection);
    // An image 1200 high gives a box of at least 1600.
    if (s.boxHeight < s.image.height + 400)
        s.boxHeight = s.image.height + 400;
}

void ParagraphCaptionChanged(Page &page, ProgramState &state, const TextMeasurer &measurer, int slot,
                             int paragraph, const LayoutHooks &hooks)
{
    state.currentSection = qint16(slot);
    state.currentParagraph = qint16(paragraph);
    // The height recorded here is what the skip test compares against, so the layout below moves
    // other slots only when forced.
    if (const auto h = heightValue(hooks.readFocusHeight()))
        state.activeControlHeight = *h;
    LayoutSections(page, state, measurer, hooks);
    if (hooks.afterCaptionChange)
        hooks.afterCaptionChange(slot, paragraph);
}

bool SetParagraphCaption(Page &page, ProgramState &state, const TextMeasurer &measurer, int slot, int paragraph,
                         const QByteArray &text, const LayoutHooks &hooks)
{
    // An unchanged caption runs no change handling and no layout.
    if (!page.setCaption(slot, paragraph, text))
        return false;
    ParagraphCaptionChanged(page, state, measurer, slot, paragraph, hooks);
    return true;
}

CaptionChangedHook makeCaptionChangedHook(const TextMeasurer &measurer, LayoutHooks hooks)
{
    // The LayoutHooks value is copied into the closure; only the measurer is held by reference.
    return [&measurer, hooks](Page &page, ProgramState &state, int slot, int paragraph) {
        ParagraphCaptionChanged(page, state, measurer, slot, paragraph, hooks);
    };
}

LayoutSectionHook makeLayoutSectionHook(const TextMeasurer &measurer, LayoutHooks hooks)
{
    return [&measurer, hooks](Page &page, ProgramState &state, int slot) {
        state.currentSection = qint16(slot);
        LayoutSections(page, state, measurer, hooks);
    };
}
