#pragma once

class Arrangement;
class EditingController;
class MainWindow;
class PreviewController;
class SectionOptions;

// The program's areas installed on its main window. main() and the tests that
// drive the whole program build the window through install(), so both always
// hold the same parts in the same order.
struct ProgramParts
{
    PreviewController *preview = nullptr;
    EditingController *editing = nullptr;
    Arrangement *arrangement = nullptr;
    SectionOptions *sectionOptions = nullptr;

    // Installs every area on `window`, which must be freshly built. Call once.
    static ProgramParts install(MainWindow *window);
};
