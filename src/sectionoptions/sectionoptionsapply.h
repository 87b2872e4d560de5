#pragma once

#include "design/layouthooks.h"
#include "sectionoptions/sectionoptionsstate.h"

class Page;
class TextMeasurer;
struct ProgramState;

// The picture the options name, taken into the images folder when it was
// chosen in any folder but the working folder's own images folder (by
// device and inode, see WorkImages::isImagesFolder: a link in its place
// leads elsewhere): read whole from there, then written over a picture of
// that name. Afterwards options.imageFolder is the images folder and
// state.lastFolder the folder the picture came from. The picture the
// section of state.currentSection (or the page background) shows already,
// named from the images folder, is not taken in again. A name that is not
// a safe file name is no picture; without a working folder nothing is taken
// (the picture is drawn from where it was chosen). False, with nothing
// changed, when the picture cannot be read or the images folder cannot take
// it (a link or a file in its place, a picture of that name there that
// cannot be read, a folder that cannot be written, a full disk): the reason
// goes into error when that is empty.
bool TakeSectionPicture(const Page &page, ProgramState &state, SectionOptionsState &options, QString *error);

// Applies the dialog state to slot state.currentSection, or records the page's
// background picture for PageBackground:
//  - first the image is taken into the images folder (TakeSectionPicture);
//    one that cannot be taken in stops it before anything changes: false,
//    with the reason in pictureError; an image name that is not a safe file
//    name is treated as no image;
//  - underline, paragraph colours, the kind marks (a new input field is given
//    "TEXTBOX" and "YES" while Idle and the run stops; an input field turned
//    into another kind is cleared and the run stops), alignments, the image
//    placed by its alignment, the paragraph count and, last,
//    ApplyParagraphFonts with a re-layout.
// The run may change the options themselves: a too-wide image chooses no
// paragraphs, clearing an input field resets the text options. OK runs it twice.
// A file of the working folder that could not be written keeps its old bytes;
// the reason of the first such failure goes into writeError when it is empty.
bool ApplySectionOptions(Page &page, ProgramState &state, SectionOptionsState &options,
                         const TextMeasurer &measurer, const LayoutHooks &hooks = {},
                         QString *writeError = nullptr, QString *pictureError = nullptr);

// Font name, size, bold, italic and underline of rows 1..3 onto the paragraphs
// of slot state.currentSection, then LayoutSections. A size text that is not a
// number stops it there (the paragraph's later settings, the later paragraphs
// and the layout are not made) and returns false; a number other than 1..7
// leaves the size as it was.
bool ApplyParagraphFonts(Page &page, ProgramState &state, const SectionOptionsState &options,
                         const TextMeasurer &measurer, const LayoutHooks &hooks = {});

// Writes a paragraph file of the working folder (none without one): what the
// file cannot take the folder keeps, as the label shows it, and the reason
// of the first failure goes into writeError when it is empty.
void WriteParagraphFile(const ProgramState &state, int slot, int paragraph, const QByteArray &bytes,
                        QString *writeError);
