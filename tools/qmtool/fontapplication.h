#pragma once

#include <memory>

class QGuiApplication;
class ScratchFolder;

// The application of a command that measures texts with real fonts (as the
// design view lays pages out): a GUI application without windows (offscreen,
// unless QT_QPA_PLATFORM says otherwise), for as long as this lives. Made
// once the arguments are checked and the run's scratch folder is made, so a
// refusal is the one line fail() prints.
//
// The application asks for its runtime folder as it starts; without
// XDG_RUNTIME_DIR it would make one in the temporary folder, say so, and
// leave it there. So that folder is then the run's scratch folder (this
// user's alone, mode 0700, gone with the run), and the application ends
// before the scratch folder goes: declare this after it.
class FontApplication
{
public:
    explicit FontApplication(const ScratchFolder &scratch);
    ~FontApplication();
    FontApplication(const FontApplication &) = delete;
    FontApplication &operator=(const FontApplication &) = delete;

    // The process's arguments, which the application keeps: set by main().
    static void setArguments(int &argc, char **argv);

private:
    std::unique_ptr<QGuiApplication> m_app;
};
