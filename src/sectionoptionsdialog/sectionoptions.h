#pragma once

#include "design/layouthooks.h"

#include <QObject>
#include <functional>
#include <optional>

class AppWindow;
class Page;
class QDialog;
class QWidget;
class SectionOptionsDialog;
class TextMeasurer;
struct ProgramState;

// The model work behind the Add New Section arrows and Delete Section: each
// runs on state.currentSection and returns whether it changed the page. The
// right insert may paste the section clipboard at once (then *pastedNow).
struct AddSectionCommands
{
    using Insert = std::function<bool(Page &, ProgramState &, const TextMeasurer &)>;
    Insert below;
    Insert above;
    Insert left;
    std::function<bool(Page &, ProgramState &, const TextMeasurer &, bool pasteFromClipboard, bool *pastedNow)> right;
    Insert deleteSection;
};

// The section options of a main window: owns the Section Options dialog
// ("getfile") while it is loaded, gives the main window its section, image
// and link commands, the design window's options buttons and the page
// options' background picture command. The dialog loads on first use (for
// state().currentSection at that moment) and unloads through unload(), which
// runs its unload step.
class SectionOptions : public QObject
{
    Q_OBJECT
public:
    static SectionOptions *install(AppWindow *window);
    static SectionOptions *of(const AppWindow *window);

    AppWindow *window() const { return m_window; }
    // The dialog, loaded first when it is not.
    SectionOptionsDialog *dialog();
    SectionOptionsDialog *loadedDialog() const { return m_dialog; }
    bool isLoaded() const { return m_dialog != nullptr; }
    // The unload step (page type, CurrentSection back, RedrawAll, PastePending);
    // nothing when the dialog is not loaded.
    void unload();

    // The commands that open or use the dialog.
    void optionsButtonClicked(int slot);   // a section's "Section Options" button
    void sectionOptionsMenu();              // "&Section Options"
    void addSectionMenu();                  // "&Add Section"
    void insertImageMenu();                 // "&Insert Image"
    void removeImageMenu();                 // "&Remove Current Image"
    void pageBackgroundImage();             // Page Options' "Background  Image"
    void linksInSectionMenu();              // "&Links In This Section"
    void linkSelectedTextMenu();            // "Link &Selected Text"
    // Shows the link manager for state().currentSection; imageName empty or
    // the cart picture leaves its image link field disabled.
    void showLinkManager(const QByteArray &imageName, const QByteArray &selectedText = QByteArray());

    // What the arrows and Delete Section run (empty: the button does nothing).
    AddSectionCommands commands;

    // Runs a dialog modally (tests put a driver in its place).
    std::function<void(QDialog *)> runModal;
    // The colour selector (tests put a stand-in in its place).
    std::function<std::optional<qint32>(QWidget *, const QString &heading, qint32 initial,
                                        std::optional<qint32> transparent)>
        pickColor;

    LayoutHooks layoutHooks() const;
    void hideEditor() const;
    void showModal(QDialog *dialog);

private:
    explicit SectionOptions(AppWindow *window);

    AppWindow *m_window;
    SectionOptionsDialog *m_dialog = nullptr; // a child of the main window while loaded
};
