#pragma once

#include "model/page.h"
#include "model/programstate.h"

#include <QMainWindow>
#include <functional>

class QAction;
class QComboBox;
class QPushButton;
class DesignWindow;
class ParagraphCountGroup;
class ProgressDisplay;
class SitePages;
class TextMeasurer;
struct FileDialogRequest;

// What the view button shows (its caption): the design, the preview or the
// update page.
enum class ViewMode { DesignShown, PreviewShown, UpdatePageShown };

// What later parts of the program plug into the main window. Every member may
// be left empty; the main window then behaves as if the part did nothing
// (no editor open, no text selected, no preview).
struct MainWindowHooks
{
    std::function<void()> pastePendingSection;   // the deferred paste of a section
    std::function<bool()> textEditorOpen;        // one of the paragraph text editors is shown
    std::function<void()> syncToolbar;           // B, I, U and alignment follow the open editor
    // The design window's active control is the editor in use: the length of
    // its selected text (< 0 when no text editor is shown), the selected text,
    // and Select All on it.
    std::function<int()> selectedTextLength;
    std::function<QString()> selectedText;
    std::function<void()> selectAll;
    std::function<void()> hideEditor;            // hides the in-place editor in use
    // Empty the three in-place text editors, or the one opened last (an insert
    // does so for the new section).
    std::function<void()> emptyTextEditors;
    std::function<void()> emptyCurrentEditor;
    std::function<void()> parkEditor;            // opens slot 100's paragraph 1 (the parking slot)
    std::function<bool()> showPreview;           // writes the page shown and shows it in the browser
    std::function<void()> hideBrowser;           // hides the embedded browser
    std::function<bool()> browserVisible;        // the preview or the update page is shown
    std::function<void()> unloadSectionOptions;  // unloads the section options dialog when loaded
    // Chooses the page background picture in the section options dialog (the
    // Page Options dialog's "Background  Image"; disabled while empty).
    std::function<void()> pageBackgroundImage;
    // The section options dialog loaded for CurrentSection and its OK run
    // (the section applied again, its image read anew); Refresh Images needs it.
    std::function<void()> applySectionAgain;
    // Opens paragraph 1..3 of a slot in the in-place editor (TextN_Click).
    std::function<void(int slot, int paragraph)> openParagraph;
};

// The main window as the parts it builds reach it: the editors, the output,
// the section options, the arrangement, the design window's clicks, Page
// Options and the shop-items commands hold an AppWindow, never the window's
// own class. Its widget side is the QMainWindow's.
class AppWindow : public QMainWindow
{
    Q_OBJECT
public:
    using QMainWindow::QMainWindow;
    ~AppWindow() override;

    // --- the model ---
    virtual Page &page() = 0;
    virtual ProgramState &state() = 0;
    // The page-type holder ("pagetype"), kept up to date by SetPageType.
    virtual QByteArray &pageType() = 0;

    // --- widgets other parts reach ---
    virtual QComboBox *pageList() const = 0;     // "pagename"
    virtual QPushButton *viewButton() const = 0;
    virtual DesignWindow *designWindow() const = 0;
    virtual ProgressDisplay *progressDisplay() const = 0;
    virtual QWidget *strip() const = 0;
    virtual QWidget *toolbarHost() const = 0;    // the formatting toolbar's place
    virtual ParagraphCountGroup *paragraphCountGroup() const = 0;
    // Any menu entry by its objectName ("savemenu", "pageopsmenu", ...); nullptr when unknown.
    virtual QAction *menuAction(const QString &objectName) const = 0;
    // The text measurer the layout uses.
    virtual const TextMeasurer &measurer() const = 0;
    // The site's pages: the page list, the page shown, the page switch and the
    // save of the page shown.
    virtual SitePages &sitePages() = 0;

    // --- derived values ---
    virtual QString siteName() const = 0;
    virtual QString workRoot() const = 0;
    virtual QString templateFolder() const = 0;
    // The shared file dialog keeps the file name of its last use: each use
    // reports what it asked for and what came back (empty when cancelled).
    // A dialog of a window of its own (Page Options' templates) is not a use.
    virtual void fileDialogUsed(const FileDialogRequest &request, const QString &chosen) = 0;
    // The folder the shared file dialog opens in when a command names none
    // (or the nearest folder of it that exists): the folder of its last use
    // in this run, else the folder of the open project's file, else the
    // user's home folder; never the process's current folder.
    virtual QString fileDialogFolder() const = 0;

    // --- the page list ---
    // Adds a page name to the page list in its sorted place and gives its
    // index; takes a name out of it (no entry is then chosen when it was).
    virtual int addPageEntry(const QString &pageName) = 0;
    virtual void removePageEntry(const QString &pageName) = 0;

    // --- the window's procedures ---
    // Deletes the page shown after asking; true when it was deleted.
    virtual bool deleteShownPage() = 0;
    virtual void onViewButtonClicked() = 0;  // the view button
    // The view button's Preview from the design view: saves the page shown to
    // its page store (a failure is shown in a message box: NotSaved) and
    // writes it through the showPreview hook, which shows it outside an
    // output run (NotWritten without that hook or when the page was not
    // written); a page written turns the button to "Design" and locks the
    // page commands.
    enum class PreviewOutcome { NotSaved, NotWritten, Written };
    virtual PreviewOutcome previewShownPage() = 0;
    // The end of the view button's Preview for a page written elsewhere.
    virtual void previewDone(bool written) = 0;
    // Whether the design area is drawn: an output run covers it meanwhile.
    virtual void setDesignAreaDrawn(bool drawn) = 0;
    // Runs before the page switch shows what a load found wrong; true when
    // the page must be loaded again first.
    virtual void setBeforeLoadWarnings(std::function<bool()> gate) = 0;
    // The view button's caption and the Preview menu entry's.
    virtual void setViewCaption(const QString &caption) = 0;
    // Hides the in-place editor in use and the paragraph-count buttons.
    virtual void hideEditorAndParagraphCount() = 0;
    // Unloads the Page Options dialog when it is loaded.
    virtual void closePageOptions() = 0;
    // LayoutSections for state().currentSection.
    virtual void layoutSections() = 0;
    // Makes room for a page about to be made: the section slots in their first
    // state in a fresh design window, the page settings kept but for the
    // background picture, title, description and keywords.
    virtual void clearDesignForNewPage() = 0;
    // Places the design window for the view shown.
    virtual void positionPageForm() = 0;

    // --- menus and deferred work ---
    virtual void refreshMenus() = 0;         // brings menus, toolbar and frame in step now
    virtual void requestDeferred() = 0;      // schedules one pass of the deferred work
    virtual MainWindowHooks &hooks() = 0;
    // Gives a menu entry of a later part its command; the entry then follows
    // its enabling rule instead of staying disabled.
    virtual void setCommand(const QString &menuName, std::function<void()> handler) = 0;

Q_SIGNALS:
    void pageSwitched();
};
