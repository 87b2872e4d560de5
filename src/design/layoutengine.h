#pragma once

#include "design/layouthooks.h"
#include "design/textmeasurer.h"

#include <QByteArray>
#include <functional>

class Page;
struct Paragraph;
struct ProgramState;

// The design view's layout engine. All geometry is in twips on the Page model.
//
// Re-layout protocol: the caller names the changed slot in
// state.currentSection and calls LayoutSections. The slot is laid out by its
// kind (shop item and input field: fixed geometry and stock picture; anything
// else: measured paragraphs stacked around the image). Then the slots below
// are re-flowed in their rows, the underline bars are placed and the design
// window grows - unless the layout is not forced and the focused control's
// height equals state.activeControlHeight (or nothing has the focus). A caller
// that changed a box's size or the set of boxes first sets
// state.activeControlHeight = ForceReflow: a forced re-flow always runs,
// wherever the focus is. The re-flow ends by recording the focused control's
// height (NoFocusHeight when nothing has the focus).
// A negative currentSection (NoSection, PageBackground) re-flows the whole page
// from slot 0. While state.busyState is Busy the re-flow also lays out every
// right half it meets, and input fields write no paragraph-3 file.
//
// Stock pictures are read from state.work.workRoot(); the paragraph-3 default
// of an input field is written into state.work.
void LayoutSections(Page &page, ProgramState &state, const TextMeasurer &measurer,
                    const LayoutHooks &hooks = {});

// The whole-page layout of the redraw job and the page switch: every visible
// slot from 99 down to 0 twice, then NoSection twice. Leaves currentSection
// at NoSection.
void LayoutWholePage(Page &page, ProgramState &state, const TextMeasurer &measurer,
                     const LayoutHooks &hooks = {});

// Makes the box of slot state.currentSection at least its image's height + 400
// high; never lowers it and moves nothing else.
void FitSectionToImage(Page &page, const ProgramState &state);

// The change handling of a paragraph label whose caption was just set to a new
// value: currentSection = slot, currentParagraph = paragraph, the focused
// control's height into activeControlHeight (NoFocusHeight when nothing has
// the focus), then LayoutSections, then hooks.afterCaptionChange. So the
// layout of a caption change re-flows nothing unless the slot's own layout
// forces it, wherever the focus is.
void ParagraphCaptionChanged(Page &page, ProgramState &state, const TextMeasurer &measurer,
                             int slot, int paragraph, const LayoutHooks &hooks = {});

// Sets a paragraph's caption and, when that changed it, runs its change
// handling. Returns whether the caption changed.
bool SetParagraphCaption(Page &page, ProgramState &state, const TextMeasurer &measurer,
                         int slot, int paragraph, const QByteArray &text,
                         const LayoutHooks &hooks = {});

// What the layout measures of a paragraph: its first 1024 characters in its
// font, at its width less the inset.
TextMeasurer::Request MeasureRequestOf(const Paragraph &p);

// Ready-made callbacks for code that must not know the measurer (the page
// loader). They keep a reference to the measurer: it must outlive them.
using CaptionChangedHook = std::function<void(Page &, ProgramState &, int slot, int paragraph)>;
using LayoutSectionHook = std::function<void(Page &, ProgramState &, int slot)>;
CaptionChangedHook makeCaptionChangedHook(const TextMeasurer &measurer, LayoutHooks hooks = {});
// Sets currentSection = slot and runs LayoutSections.
LayoutSectionHook makeLayoutSectionHook(const TextMeasurer &measurer, LayoutHooks hooks = {});
