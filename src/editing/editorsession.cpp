/*
 * Decides everything the design window's in-place editors do apart from the widgets themselves:
 * reading and writing paragraph files through the working folder, placing an editor's box over a
 * paragraph label, and the passes that run after a text edit or a list choice. Both passes follow
 * the same order. First they file the text under editParagraph, then clear loadingEditor, then
 * copy the text to the label of state.currentParagraph and lay the sections out, and finally
 * realign the editor box. The file written and the label updated are picked separately, by
 * editParagraph and by state.currentParagraph.
 */
#include "editing/editorsession.h"

#include "design/layoutengine.h"
#include "editing/editrules.h"
#include "model/page.h"
#include "model/programstate.h"
#include "model/sectionfiles.h"
#include "model/sectionkind.h"
#include "model/workfolder.h"

void EditorSession::reset()
{
    loadingEditor = 0;
    editParagraph = 0;
    currentEditBox = EditorKind::None;
    // -1 means no slot is recorded for the field-kind list.
    listSlot = -1;
}

WorkFileRead EditorSession::readParagraph(const WorkFolder &work, int slot, int paragraph)
{
    // Without a valid working folder, the read returns a default-constructed result and touches no
    // file.
    if (!work.isValid())
        return WorkFileRead();
    return work.read(SectionFiles::paragraphFile(slot, paragraph));
}

bool EditorSession::fileParagraph(ProgramState &state, int slot, int paragraph, const QByteArray &text,
                                  QString *error)
{
    if (!state.work.isValid()) {
        if (error)
            *error = QStringLiteral("No working folder is open.");
        return false;
    }
    return state.work.writeFile(SectionFiles::paragraphFile(slot, paragraph), text, WorkFolder::OnFailure::Keep,
                                error);
}

void EditorSession::fitOverLabel(const Page &page, EditorKind editor, int slot, int paragraph)
{
    // An out-of-range slot or paragraph leaves the box where it was. Otherwise the box is the
    // slot's origin plus the label's offset, e.g. boxLeft 100 and label left 20 give b.left 120.
    if (!Page::isSlot(slot) || paragraph < 1 || paragraph > 3)
        return;
    const SectionSlot &s = page.slot(slot);
    const Paragraph &p = s.paragraph(paragraph);
    EditorBox &b = box(editor);
    b.left = s.boxLeft + p.left;
    b.top = s.boxTop + p.top;
    b.width = p.width;
    b.height = p.height;
}

bool EditorSession::changePass(Page &page, ProgramState &state, const TextMeasurer &measurer,
                               const LayoutHooks &hooks, EditorKind editor, const QString &text,
                               bool belongsToLoading, QString *error)
{
    bool written = true;
    const int slot = state.currentSection;
    const int paragraph = state.currentParagraph;
    // The price rule below changes only the filed bytes. The label receives a fresh conversion, so
    // a typed "12.5" is filed as "12.50" while the label still shows "12.5".
    QByteArray fileText = EditRules::toParagraphText(text);

    // A shop item's price typed in the left-aligned editor is filed with two decimals.
    if (editor == EditorKind::St && paragraph == 3 && Page::isSlot(slot)
        && SectionKinds::hasShopItemMark(page.slot(slot)))
        fileText = EditRules::priceFileText(fileText);

    // editParagraph 0 means no paragraph has been opened since the page load. Then nothing is
    // written and written stays true, so no failure is reported.
    if (!belongsToLoading && editParagraph != 0 && Page::isSlot(slot))
        written = fileParagraph(state, slot, editParagraph, fileText, error);
    // This is cleared whether the write was skipped, succeeded or failed.
    loadingEditor = 0;

    // With no valid current paragraph or slot, the pass ends after filing, and no label or box is
    // touched.
    if (paragraph < 1 || paragraph > 3 || !Page::isSlot(slot))
        return written;

    // The label shows the text as typed.
    SetParagraphCaption(page, state, measurer, slot, paragraph, EditRules::toParagraphText(text), hooks);
    state.activeControlHeight = ForceReflow;
    const SectionSlot &s = page.slot(slot);
    const Paragraph &label = s.paragraph(paragraph);
    EditorBox &b = box(editor);
    // The height is compared before the box is updated, so a label that grew or shrank with its
    // new caption triggers one layout of the sections.
    if (b.height != label.height) {
        state.currentSection = qint16(slot);
        LayoutSections(page, state, measurer, hooks);
    }
    // Each measure is set only when it differs, so an editor in place stays put.
    if (b.width != label.width)
        b.width = label.width;
    if (b.height != label.height)
        b.height = label.height;
    if (s.boxTop + label.top != b.top)
        b.top = s.boxTop + label.top;
    if (s.boxLeft + label.left != b.left)
        b.left = s.boxLeft + label.left;
    // A failed write is reported only here; the label and box updates above have already run.
    return written;
}

bool EditorSession::listChoice(Page &page, ProgramState &state, const TextMeasurer &measurer,
                               const LayoutHooks &hooks, EditorKind list, const QString &text, QString *error)
{
    bool written = true;
    const int slot = state.currentSection;
    // List text gets no price rule, and the same bytes are used for the file and the caption.
    const QByteArray bytes = EditRules::toParagraphText(text);
    // Here the loading test uses the session's own loadingEditor flag, not a parameter as in
    // changePass.
    if (!loadingEditor && editParagraph > 0 && Page::isSlot(slot))
        written = fileParagraph(state, slot, editParagraph, bytes, error);
    loadingEditor = 0;

    // The field-kind list owns paragraph 1 and the required-flag list owns paragraph 3. The
    // caption changes only when the current paragraph is that own paragraph.
    const int own = list == EditorKind::Intypes ? 1 : 3;
    const bool ownParagraph = state.currentParagraph == own && Page::isSlot(slot);
    if (ownParagraph)
        SetParagraphCaption(page, state, measurer, slot, own, bytes, hooks);

    // The field-kind list always lays out and marks the page unsaved, even when its own paragraph
    // is not current. It fits the box before laying out, while the required-flag list fits it
    // after.
    if (list == EditorKind::Intypes) {
        if (ownParagraph)
            fitOverLabel(page, list, state.currentSection, own);
        LayoutSections(page, state, measurer, hooks);
        state.modified = UnsavedChanges;
    } else if (ownParagraph) {
        state.activeControlHeight = ForceReflow;
        LayoutSections(page, state, measurer, hooks);
        fitOverLabel(page, list, state.currentSection, own);
    }
    return written;
}
