#pragma once

#include "design/layouthooks.h"
#include "sectionoptions/sectionoptionsstate.h"

class Page;
class TextMeasurer;
struct ProgramState;

// OK of the Section Options dialog on the model: marks the site changed,
// turns the "Shopping Cart" box into the cart picture from the work root (or,
// cleared on a cart section, removes the picture), adds or removes the plain
// HTML marker line of paragraph 1 (caption and paragraph file), applies the
// options twice; a section it makes a shop item keeps only the characters a
// shop item's code, description and price allow, in the captions and the
// paragraph files. Leaves BusyState Idle and state.currentSection where it was.
// The dialog closes itself afterwards. The reason of the first write into the
// working folder that failed (its file keeps its old bytes) goes into
// writeError when that is empty, so that the OK tells the user once.
// What can stop it runs first, and stops it with nothing changed (the page,
// the working folder, the options and state.lastFolder as they were): a
// paragraph file the OK reads before it writes (the plain HTML marker coming
// or going, the texts of a new shop item) that cannot be read, with the
// failure in readError; or a picture, chosen in another folder or the cart
// picture, that cannot be taken into the images folder (TakeSectionPicture),
// with the reason in pictureError. Either returns false.
bool CommitSectionOptions(Page &page, ProgramState &state, SectionOptionsState &options,
                          const TextMeasurer &measurer, const LayoutHooks &hooks = {},
                          QString *writeError = nullptr, QString *readError = nullptr,
                          QString *pictureError = nullptr);

// Remove: for PageBackground the page loses its background picture (the file
// stays). For a section the picture leaves the slot (the file stays in the
// images folder), paragraph 1 goes back under the box's top, the paragraphs
// take the box's width, OK is run and the whole page laid out again from slot
// 0. Removing the cart picture also clears the "Shopping Cart" box.
// A failed write is kept in writeError, and what stops the OK stops it with
// nothing changed, as for CommitSectionOptions.
bool RemoveSectionImage(Page &page, ProgramState &state, SectionOptionsState &options,
                        const TextMeasurer &measurer, const LayoutHooks &hooks = {},
                        QString *writeError = nullptr, QString *readError = nullptr,
                        QString *pictureError = nullptr);
