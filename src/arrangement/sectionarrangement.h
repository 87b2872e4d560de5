#pragma once

#include "design/layouthooks.h"

#include <QString>
#include <functional>

class Page;
struct ProgramState;
struct SectionSlot;
class TextMeasurer;
class WorkFolder;

// Adding, moving and deleting the sections of the page shown. The sections
// are the visible boxes from slot 0 up to the first hidden one; every
// operation keeps them so, moves each section's seven working files with it
// (renamed so that no rename ever replaces a file) and never uses slot 100 or
// 101 for a section (at most 100 sections). The section image file is never
// renamed or deleted: a slot only names it.
//
// Moving a section to another slot carries its whole content (options button,
// paragraphs, image and underline); the box keeps its place in the column,
// and the image and paragraph 1 are placed again for the box width by the
// image alignment the section showed.
//
// Every operation moves the section files first. When a rename or delete
// fails, what was already moved is put back, last first, and the operation
// returns false with the page and the state unchanged, its error naming the
// first failure. A put-back can fail as well: that file (and what the working
// folder keeps for it) stays under its moved name, and the error names it
// too; the other files are back where they were. The page changes only once
// every file has moved, so a new section's slot has no file left on disk.
//
// The operations work on state.currentSection as the section options dialog
// leaves it, set state.modified to UnsavedChanges and request RedrawAll.
// Hiding the in-place editor, the busy cover and closing the dialog belong
// to the caller.

// The alignment of a section image, read from where the image stands.
enum class ImageAlignment { Left, Center, Right };

struct ArrangementHooks
{
    LayoutHooks layout;
    // Places a section for its box again by its own options, with the image
    // alignment given (in the program: the section options loaded for the
    // slot and applied to it). Empty: placeImage.
    using ApplyOptions = std::function<void(Page &, ProgramState &, int slot, ImageAlignment)>;
    ApplyOptions applyOptions;
    // Runs after a paste replaced a paragraph's text (the in-place editor is hidden).
    std::function<void()> hideEditor;
    // Empty the texts of the three in-place text editors, or of the one opened
    // last, after an insert: an editor that held text runs its change pass,
    // which writes to the paragraph it is bound to in state.currentSection
    // (the new section).
    std::function<void()> emptyTextEditors;
    std::function<void()> emptyCurrentEditor;
    // Folder of the stock pictures ("litem.gif", "sitem.gif"). Empty: the work root.
    QString stockPictureFolder;
};

namespace SectionArrangement {

// Left when the image is hidden or stands at 75; Center when it stands right
// of 75 and left of paragraph 1's width + 200; Right otherwise.
ImageAlignment readImageAlignment(const SectionSlot &slot);
// "l", "c" or "r" for the alignment.
char alignmentLetter(ImageAlignment alignment);

// Places a section's image and paragraph 1 for its box width as applying the
// section options does: with an image (a name in the underline bar) by the
// alignment (an image that leaves no room for text, at least the box width
// - 250 wide, stands at 75), without one paragraph 1 takes the box width - 200.
// A shop item or input field is left to the layout.
void placeImage(SectionSlot &slot, ImageAlignment alignment);
// The same by the alignment the section shows now.
void replaceImageForWidth(SectionSlot &slot);

// Places slot `slot` by hooks.applyOptions, or by placeImage without it.
// state.currentSection is `slot` afterwards.
void placeSection(Page &page, ProgramState &state, const ArrangementHooks &hooks, int slot,
                  ImageAlignment alignment);

// True when one more section fits (slot 99 is free).
bool canInsert(const Page &page);

// Whether inserting below c (-1..98) appends: c is the page's last section
// (-1: the page has none yet), so the new section takes the free slot after
// it and nothing moves. On such an insert the changes made in the section
// options dialog before the arrow reach section c first; on any other insert
// the moves carry section c's options as they stand.
bool InsertBelowAppends(const Page &page, int c);

// Renames the section files of slots c+1..101 to the next number (c =
// state.currentSection, -1..98), highest first. Files numbered 102 belong to
// no slot; stale ones there are removed first. False when a rename fails:
// the files renamed before it are put back, except any whose put-back fails
// too, which keeps its new name and is named in *error after the failure.
bool ShiftSectionFiles(const ProgramState &state, QString *error = nullptr);

// Inserts a blank full-width section below section c = state.currentSection
// (-1..98; -1 puts it into slot 0), moving the sections after c one slot up
// with their files. state.newSectionIndex becomes c+1 when it was
// NoNewSection. BusyState is Busy during the work and Idle afterwards, unless
// it was InsertingLeft, which stays. Afterwards currentSection is c+2 when
// sections moved, c+1 on an append (InsertBelowAppends). Moved sections keep
// their texts, files, options and which paragraphs they show. False, with
// the page unchanged, when the page is full, c names no section slot or the
// files cannot move (the files then as above).
bool InsertSectionBelow(Page &page, ProgramState &state, const TextMeasurer &measurer,
                        const ArrangementHooks &hooks = {}, QString *error = nullptr);

// Inserts a blank full-width section into slot c = state.currentSection,
// moving section c and those after it one slot up. newSectionIndex becomes c
// when it was NoNewSection.
bool InsertSectionAbove(Page &page, ProgramState &state, const TextMeasurer &measurer,
                        const ArrangementHooks &hooks = {}, QString *error = nullptr);

// Splits the full-width section c = state.currentSection into a row: a blank
// left half in slot c, the former section as the right half in slot c+1, the
// sections after it one slot up. newSectionIndex becomes c when it was
// NoNewSection; BusyState ends Idle.
bool InsertSectionLeft(Page &page, ProgramState &state, const TextMeasurer &measurer,
                       const ArrangementHooks &hooks = {}, QString *error = nullptr);

// Splits the full-width section c = state.currentSection into a row: section
// c the left half, a new right half in slot c+1. newSectionIndex becomes c+1
// when it was NoNewSection. When sections had to move and pasteFromClipboard
// is set, the section clipboard is pasted into the new right half at once
// and *pastedNow is set (the caller then requests no deferred paste; when the
// clipboard held no section, the insert is still done and *error says why);
// otherwise a wanted paste is left to the caller (PastePending). BusyState
// ends Idle after moves and Busy after an append (the next selection
// highlight resets it).
bool InsertSectionRight(Page &page, ProgramState &state, const TextMeasurer &measurer,
                        const ArrangementHooks &hooks = {}, bool pasteFromClipboard = false,
                        bool *pastedNow = nullptr, QString *error = nullptr);

// Deletes section c = state.currentSection: its files are deleted (not its
// image), the sections after it move down one slot with their files, a pair
// partner becomes full width, the last slot is hidden and the page laid out
// again. currentSection stays c. False, with the page unchanged, when c is
// not a section in use, it is the page's only section or the files cannot
// move (the files then as above).
bool DeleteSection(Page &page, ProgramState &state, const TextMeasurer &measurer,
                   const ArrangementHooks &hooks = {}, QString *error = nullptr);

// Places every right half's image and paragraphs again for its width and lays
// out its row.
void ReformRightHalves(Page &page, ProgramState &state, const TextMeasurer &measurer,
                       const ArrangementHooks &hooks = {});

} // namespace SectionArrangement
