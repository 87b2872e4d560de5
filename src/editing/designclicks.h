#pragma once

class AppWindow;

// The design window's own click handling. A click on a section's box or on
// its image selects the section: CurrentSection becomes its slot, the editor
// in use is hidden, and the selection feedback follows (the frame and the
// paragraph-count buttons). A click on the window's background or on a
// section's underline bar only hides the editor in use; the selection stays.
namespace DesignClicks {

// Connects the clicks of the main window's design window. Call once, after
// the main window is built.
void install(AppWindow *window);

} // namespace DesignClicks
