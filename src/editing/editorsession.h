#pragma once

#include "design/layouthooks.h"
#include "editing/editorkind.h"
#include "model/workfolder.h"

#include <QByteArray>
#include <QString>
#include <array>

class Page;
class TextMeasurer;
class WorkFolder;
struct ProgramState;

// Where an in-place editor stands, in design-window twips.
struct EditorBox
{
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
    bool operator==(const EditorBox &) const = default;
};

// The editing state of the design window and the passes its editors run: the
// change pass of a text editor, the choice handling of a list, and the writing
// of paragraph files. The widgets hold the texts; this holds everything the
// passes decide, so they run the same with or without widgets.
class EditorSession
{
public:
    // 1 while a paragraph is being loaded into an editor: the next change pass
    // or list choice writes no file and clears it.
    qint16 loadingEditor = 0;
    // The paragraph 1..3 whose file the editor writes; 0 after a page load.
    qint16 editParagraph = 0;
    // The editor opened last.
    EditorKind currentEditBox = EditorKind::None;
    // The slot the field-kind list was opened for.
    int listSlot = -1;

    EditorBox &box(EditorKind kind) { return m_boxes[std::size_t(kind)]; }
    const EditorBox &box(EditorKind kind) const { return m_boxes[std::size_t(kind)]; }

    // A freshly loaded design window: nothing opened, nothing to write.
    void reset();

    // The change pass of text editor `editor` after its filter ran: files the
    // text (unless the pass belongs to the loading or no paragraph was opened
    // since the page load), copies it to the label of CurrentParagraph of
    // CurrentSection (its change handling lays the section out), re-flows the
    // sections below when the label's height differs from the editor's and
    // fits the editor over the label. False when the paragraph file could not
    // be written (error filled); everything else still ran.
    bool changePass(Page &page, ProgramState &state, const TextMeasurer &measurer, const LayoutHooks &hooks,
                    EditorKind editor, const QString &text, bool belongsToLoading, QString *error = nullptr);

    // The choice handling of a list editor (intypes or booly) holding `text`.
    // False when the paragraph file could not be written.
    bool listChoice(Page &page, ProgramState &state, const TextMeasurer &measurer, const LayoutHooks &hooks,
                    EditorKind list, const QString &text, QString *error = nullptr);

    // Places an editor exactly over a paragraph label of a slot.
    void fitOverLabel(const Page &page, EditorKind editor, int slot, int paragraph);

    // The paragraph text of a slot as its file holds it, or is to hold it
    // when the file could not take what was typed (a missing file, or no
    // working folder, is an empty text); a file that cannot be read gives
    // none (see WorkFileRead::givesText).
    static WorkFileRead readParagraph(const WorkFolder &work, int slot, int paragraph);
    // Files text typed into a paragraph. When the file cannot take it, the
    // working folder keeps it (reads and saves take it) until it can.
    static bool fileParagraph(ProgramState &state, int slot, int paragraph, const QByteArray &text,
                              QString *error = nullptr);

private:
    std::array<EditorBox, EditorKinds::Count> m_boxes{};
};
