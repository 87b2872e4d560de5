#pragma once

#include "appwindow/appwindow.h"
#include "model/page.h"
#include "model/programstate.h"
#include "site/sitepages.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QMenu;
class QPushButton;
class QScrollArea;
class DeferredWork;
class DesignWindow;
class PageListBox;
class ParagraphCountGroup;
class ProgressDisplay;
class TextMeasurer;
struct PageLoadHooks;
struct FileDialogRequest;

class StoresReadAhead;

// The main window (objectName "MDIForm1"): menus, the top strip with the page
// list and the view button, the design window in a scroll area, the deferred
// work and the program-wide state. Its page list and page switch are the
// site's pages every command that walks them goes through.
class MainWindow : public AppWindow, public SitePages
{
    Q_OBJECT
public:
    // commandLine: the project file named on the command line ("" for none).
    // Start-up runs in the constructor.
    explicit MainWindow(const QString &commandLine = QString(), QWidget *parent = nullptr);
    ~MainWindow() override;

    Page &page() override { return m_page; }
    ProgramState &state() override { return m_state; }

    // --- the site's pages ---
    int pageCount() const override;
    QByteArray pageName(int index) const override;
    int shownPageIndex() const override;
    const Page &page() const override { return m_page; }
    const WorkFolder &workFolder() const override { return m_state.work; }
    // The page switch to an entry. A page that could not be loaded has been
    // told by the switch, but in an output run, which names the page among
    // those it could not write: there *error holds that message. Any other
    // way of staying off the entry gives "The page P could not be shown.".
    bool showPage(int index, QString *error) override;
    // Writes the page shown to its page store; its failure has been shown.
    bool saveShownPage(QString *error) override;

    // --- widgets other parts reach ---
    QComboBox *pageList() const override;                 // "pagename"
    QPushButton *viewButton() const override { return m_viewButton; }
    DesignWindow *designWindow() const override { return m_designWindow; }
    QScrollArea *designScrollArea() const { return m_scrollArea; }
    ProgressDisplay *progressDisplay() const override { return m_progress; }
    QWidget *strip() const override { return m_strip; }
    QWidget *toolbarHost() const override { return m_toolbarHost; }     // the formatting toolbar's place
    ParagraphCountGroup *paragraphCountGroup() const override { return m_paragraphCount; }
    // Any menu entry by its objectName ("savemenu", "pageopsmenu", ...); nullptr when unknown.
    QAction *menuAction(const QString &objectName) const override;
    // The text measurer the layout uses.
    const TextMeasurer &measurer() const override;
    SitePages &sitePages() override { return *this; }

    // --- derived values ---
    QString siteName() const override { return m_state.work.siteName(); }
    QString workRoot() const override { return m_state.work.workRoot(); }
    QString templateFolder() const override { return m_templateFolder; }
    // The shared file dialog keeps the file name of its last use: each use
    // (Open, Save, the template commands, the shop-items export and import)
    // reports what it asked for and what came back (empty when cancelled).
    // Save proposes that name again only when it names a project file.
    void fileDialogUsed(const FileDialogRequest &request, const QString &chosen) override;
    QString fileDialogFolder() const override;
    QString commandLine() const { return m_commandLine; }
    ViewMode viewMode() const;
    // The page-type holder ("pagetype"), kept up to date by SetPageType.
    QByteArray &pageType() override { return m_pageType; }

    // --- the main window's procedures ---
    void ListSubDirs(const QString &folder);  // lists the page stores of folder, none chosen
    void pagename_Click();                    // page switch to the page list's text
    void pagename_GotFocus();                 // queues the save of the page shown
    // Selects a page-list entry from code and runs the page switch (-1: none).
    void selectPage(int index);
    void selectPage(const QString &pageName);
    // Adds a page name to the page list in its sorted place; returns its index.
    int addPageEntry(const QString &pageName) override;
    void removePageEntry(const QString &pageName) override;

    bool savemenu_Click();                    // Save; true when the project file was written
    bool menusaveas_Click();                  // Save As
    void openmenu_Click();                    // Open
    void newmenu_Click();                     // New site
    void newpagemenu_Click();                 // Add New Page
    void templatemenu_Click();                // Save Page As Template
    void deletepagemenu_Click();              // Delete This Page
    // Deletes the page shown after the question "Are you sure you want to
    // delete this page?"; true when it was deleted. The Page Options dialog's
    // "Delete This Page" runs it too. A page store that cannot be deleted is
    // told (pageNotDeletedMessage) and the page stays as it was: listed,
    // shown, its section files untouched.
    bool deleteShownPage() override;
    void pageopsmenu_Click();                 // Page Options
    void mnuRefresh_Click();                  // Refresh Images
    void onViewButtonClicked() override;               // the view button
    // Opens a project file (the command line's road: no question, no dialog).
    bool openProject(const QString &path);

    // The view button's Preview from the design view: saves the page shown to
    // its page store (a failure is shown in a message box) and writes it
    // through the showPreview hook, which shows it outside an output run; a
    // page written turns the button to "Design" and locks the page commands.
    PreviewOutcome previewShownPage() override;
    // The end of the view button's Preview, for a page written (or, in an
    // output run, being written) elsewhere: the button and the page commands
    // as after a preview, the window placed and the menus brought in step.
    void previewDone(bool written) override;
    // Whether the design area is drawn: an output run covers it and turns
    // its drawing off meanwhile.
    void setDesignAreaDrawn(bool drawn) override;
    // Runs before the page switch shows what a load found wrong (an output
    // run first shows what the pages before it had to say); none: nothing.
    // True when the page must be loaded again first: what the pages before
    // left in the program state, which the load's messages count from, has
    // turned out otherwise.
    void setBeforeLoadWarnings(std::function<bool()> gate) override { m_beforeLoadWarnings = std::move(gate); }
    // The view button's caption and the Preview menu entry's: the view the
    // button leads to ("Preview" or "Design").
    void setViewCaption(const QString &caption) override;
    // Hides the in-place editor in use and the paragraph-count buttons.
    void hideEditorAndParagraphCount() override;
    // Unloads the Page Options dialog when it is loaded.
    void closePageOptions() override;

    // Writes the page shown to its page store (PageToSave = the page list's
    // text, SavePageStore, PageToSave = ""). True when nothing failed.
    bool saveShownPage();
    // SavePageStore for state().pageToSave; a failure is shown in a message box.
    bool savePageStore();
    // LoadPage for the page list's text; returns the load warnings (the page
    // switch shows them once the page is in place). `unwritten` gets why the
    // page's section files or pictures could not all be written ("" when
    // they were).
    // `unread` gets why its page store is there but could not be read ("" when
    // it was read or is missing).
    QStringList loadShownPage(QString *unwritten, QString *unread = nullptr);
    // The message that tells why the last page switch could not load its
    // page, for the page `pageName` ("" when it did): its working files could
    // not all be written, or its page store is there and could not be read,
    // so no page is shown.
    QString lastLoadFailureMessage(const QString &pageName) const;
    // The message of a page that could not be loaded.
    static QString pageNotLoadedMessage(const QString &pageName, const QString &reason);
    // The message of a page whose store is there and could not be read.
    static QString pageNotReadMessage(const QString &pageName, const QString &reason);
    // The message of a page whose store could not be deleted.
    static QString pageNotDeletedMessage(const QString &pageName, const QString &reason);

    // One command, one message about a page store that could not be saved:
    // while a command runs (the outermost scope is alive), the first failed
    // save tells why and the saves the same command tries after it are not
    // told again. Scopes nest; the command ends with the outermost.
    class CommandScope
    {
    public:
        explicit CommandScope(MainWindow *window);
        ~CommandScope();
        CommandScope(const CommandScope &) = delete;
        CommandScope &operator=(const CommandScope &) = delete;

    private:
        MainWindow *m_window;
    };
    // Lays out every visible slot from 99 down, then the whole page.
    void layoutWholePage();
    // LayoutSections for state().currentSection.
    void layoutSections() override;
    // The hooks the main window gives LoadPage.
    PageLoadHooks loadHooks();

    // --- menus and deferred work ---
    void refreshMenus() override;                      // brings menus, toolbar and frame in step now
    void requestDeferred() override;                   // schedules one pass of the deferred work
    void runDeferredNow();                    // one pass of the deferred work now
    DeferredWork *deferredWork() const { return m_deferred; }
    MainWindowHooks &hooks() override { return m_hooks; }
    // Gives a menu entry of a later part its command; the entry then follows
    // its enabling rule instead of staying disabled.
    void setCommand(const QString &menuName, std::function<void()> handler) override;
    bool hasCommand(const QString &menuName) const { return m_commands.contains(menuName); }

    // Both window captions: "Quillmarket - " + text.
    void setSiteCaption(const QString &text);
    // The site's New, Save and Save As commands become usable (a page switch,
    // Open and deleting a page do so; start-up and New site undo it).
    void setSiteCommandsEnabled(bool on);
    bool siteCommandsEnabled() const { return m_siteCommandsEnabled; }
    // Covers the design window until a page is chosen.
    void coverDesignWindow();
    // Recreates the design window with the page model in its fresh state.
    void recreateDesignWindow();
    // Makes room for a page about to be made: the section slots in their first
    // state in a fresh design window, the page settings kept but for the
    // background picture, title, description and keywords.
    void clearDesignForNewPage() override;
    // Places the design window for the view shown.
    void positionPageForm() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void startUp();
    void buildMenus();
    void buildStrip();
    void placeWindow();
    void shutDown();
    bool askToSaveChanges();   // false: the caller stops (Cancel, or a Yes whose Save failed)
    bool setUpWorkRoot();
    void runCommand(const QString &menuName);
    QAction *addEntry(QMenu *menu, const QString &name, const QString &caption);
    void pageListActivated(int index);
    void pageListIndexChanged(int index);
    void requestSaveOfPageLeft();
    void dropPageNotLoaded();
    // Shows that a page store could not be saved, once per command (see CommandScope).
    void tellPageSaveFailure(const QString &message);

    Page m_page;
    ProgramState m_state;
    QString m_commandLine;
    QString m_templateFolder;
    QString m_dialogFileName;   // what the shared file dialog last proposed or returned
    QByteArray m_pageType;
    bool m_siteCommandsEnabled = false;
    bool m_indexChangeRanSwitch = false;
    // Set when the preview opens, cleared by the page switch that closes it.
    bool m_pageCommandsLocked = false;
    bool m_selectingFromCode = false;
    // What runs before the page switch shows what a load found wrong
    // (setBeforeLoadWarnings).
    std::function<bool()> m_beforeLoadWarnings;
    std::shared_ptr<StoresReadAhead> m_storesAhead; // page stores an output run has read ahead
    // The page shown could not be written to its page store: its edits live
    // only in the section files, which nothing may throw away unasked.
    bool m_shownPageSaveFailed = false;
    QString m_loadFailure;
    bool m_loadFailureUnread = false;  // m_loadFailure is why the page store could not be read
    // Page stores ("<name>.qmt") a page switch found there and could not read:
    // nothing saves them from the page shown, and Save packs them as the disk
    // holds them or fails.
    QSet<QString> m_unreadStores;
    int m_commandDepth = 0;            // CommandScope
    bool m_pageSaveFailureTold = false; // the command running has told a failed page save
    bool m_shutDown = false;

    MainWindowHooks m_hooks;
    QHash<QString, QAction *> m_actions;
    QHash<QString, std::function<void()>> m_commands;

    QWidget *m_strip = nullptr;
    QWidget *m_toolbarHost = nullptr;
    ParagraphCountGroup *m_paragraphCount = nullptr;
    QPushButton *m_viewButton = nullptr;
    PageListBox *m_pageList = nullptr;
    ProgressDisplay *m_progress = nullptr;
    QScrollArea *m_scrollArea = nullptr;
    DesignWindow *m_designWindow = nullptr;
    DeferredWork *m_deferred = nullptr;
    TextMeasurer *m_measurer = nullptr;
};
