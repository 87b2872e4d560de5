#pragma once

#include <QByteArray>

class Page;
struct Paragraph;
struct ProgramState;

// What the formatting toolbar and the paragraph-count buttons change on the
// page model: the label of CurrentParagraph of CurrentSection holds the
// paragraph's format. Each returns false, changing nothing, when there is no
// such label (CurrentSection not a slot, CurrentParagraph not 1..3).
namespace FormatCommands {

// The label the toolbar works on, or nullptr.
Paragraph *currentLabel(Page &page, const ProgramState &state);

bool setFontName(Page &page, const ProgramState &state, const QByteArray &fontName);
bool setFontSize(Page &page, const ProgramState &state, float points);
bool setBold(Page &page, const ProgramState &state, bool on);
bool setItalic(Page &page, const ProgramState &state, bool on);
bool setUnderline(Page &page, const ProgramState &state, bool on);
bool setAlignment(Page &page, const ProgramState &state, qint16 alignment);
bool setTextColor(Page &page, const ProgramState &state, qint32 color);
// In a shop item paragraphs 1 and 2 share their background: a colour for
// either goes to both. Paragraph 3 takes it alone.
bool setBackColor(Page &page, const ProgramState &state, qint32 color);

// Shows paragraphs 1..count of a slot and hides the others (count 0..3).
bool setParagraphCount(Page &page, int slot, int count);

} // namespace FormatCommands
