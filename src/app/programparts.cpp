#include "app/programparts.h"

#include "arrangement/arrangement.h"
#include "editing/designclicks.h"
#include "editing/editingcontroller.h"
#include "mainwindow/mainwindow.h"
#include "output/previewcontroller.h"
#include "sectionoptionsdialog/sectionoptions.h"

ProgramParts ProgramParts::install(MainWindow *window)
{
    ProgramParts parts;
    // The view button, Output Website and Output Single Page.
    parts.preview = PreviewController::install(window);
    // The in-place editors, the formatting toolbar, the paragraph count.
    parts.editing = EditingController::install(window);
    // Cut, Copy, Paste and Delete Section, the deferred paste.
    parts.arrangement = Arrangement::install(window);
    // The section options dialog, the image and link commands.
    parts.sectionOptions = SectionOptions::install(window);
    // Selecting a section by its box or image.
    DesignClicks::install(window);
    return parts;
}
