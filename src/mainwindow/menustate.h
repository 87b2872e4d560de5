#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// What the enabled state of the main window's menus, view button, page list,
// formatting toolbar and paragraph-count group depends on.
struct MenuInputs
{
    enum View { Design, Preview, UpdatePage };

    bool pageShown = false;          // the page list's text is not empty
    bool siteCommands = false;       // New, Save and Save As usable (see MainWindow::setSiteCommandsEnabled)
    View view = Design;
    int currentSection = 0;          // CurrentSection
    bool secondSlotInUse = false;    // the box of slot 1 is visible
    bool sectionHasImage = false;    // slot CurrentSection has an image file name
    bool textEditorOpen = false;     // one of the paragraph text editors is shown
    bool undoSetByEditor = false;    // what the editors last set Undo to
    int selectedTextLength = -1;     // of the editor in use; < 0 when unreadable
    // The preview has locked the page commands and the page list: from its
    // opening until it is closed again, an update page shown over it and
    // closed with "Cancel" included.
    bool pageCommandsLocked = false;
    // Menu entries whose commands exist (entries of later parts of the
    // program stay disabled until they are given their command).
    QSet<QString> available;
};

// The enabled state of every menu entry, by objectName, and of the strip's
// controls, as one function of the program state.
struct MenuState
{
    QSet<QString> enabled;           // menu entries enabled; every other entry is disabled
    bool viewButtonEnabled = false;
    bool pageListEnabled = true;     // "pagename"
    bool toolbarVisible = false;     // the formatting toolbar
    bool hideParagraphCount = true;  // the paragraph-count buttons are hidden (otherwise left as they are)
    bool sectionSelected = false;    // the selection frame is drawn on CurrentSection

    bool isEnabled(const QString &entry) const { return enabled.contains(entry); }

    static MenuState compute(const MenuInputs &in);

    // Every menu entry's objectName, in menu order.
    static const QStringList &allEntries();
    // The entries of the program's own commands, always given their command.
    static const QStringList &builtInEntries();
};
