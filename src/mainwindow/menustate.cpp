/*
 * Lists every menu entry's objectName and works out, from one MenuInputs snapshot, which entries
 * are enabled and the state of the view button, page list, formatting toolbar and paragraph-count
 * group. compute reads only its argument and returns a fresh MenuState, so callers can simply
 * recompute it after any change. An entry is enabled only when its condition holds and it is also
 * in in.available, so an entry without a command stays off in every state.
 */
#include "mainwindow/menustate.h"

#include "model/constants.h"

const QStringList &MenuState::allEntries()
{
    // Function-local static, built once on first use; its 38 names follow menu order (File, Edit,
    // Options, Tools, Help).
    static const QStringList entries = {
        // File
        QStringLiteral("newmenu"), QStringLiteral("openmenu"), QStringLiteral("savemenu"),
        QStringLiteral("menusaveas"), QStringLiteral("deletepagemenu"), QStringLiteral("newpagemenu"),
        QStringLiteral("templatemenu"), QStringLiteral("previewmenu"), QStringLiteral("outputpagemenu"),
        QStringLiteral("outputmenu"), QStringLiteral("importmenu"), QStringLiteral("exportmenu"),
        QStringLiteral("exitmenu"),
        // Edit
        QStringLiteral("undomenu"), QStringLiteral("mnuEditCut"), QStringLiteral("mnuEditCopy"),
        QStringLiteral("mnuEditPaste"), QStringLiteral("mnuEditDelete"), QStringLiteral("mnuEditSelectAll"),
        QStringLiteral("mnuCutSection"), QStringLiteral("mnuCopySection"), QStringLiteral("mnuPasteSection"),
        QStringLiteral("mnuDeleteSection"), QStringLiteral("mnuAddSection"),
        // Options
        QStringLiteral("pageopsmenu"), QStringLiteral("sectionsmenu"), QStringLiteral("dloadmenu"),
        // Tools
        QStringLiteral("linkallmenu"), QStringLiteral("linkmenu"), QStringLiteral("mnuInsertImage"),
        QStringLiteral("mnuEditImage"), QStringLiteral("mnuRemoveImage"), QStringLiteral("mnuRefresh"),
        QStringLiteral("salesmenu"),
        // Help
        QStringLiteral("mnuHelpContents"), QStringLiteral("mnuHelpIndex"), QStringLiteral("mnuPrintManual"),
        QStringLiteral("mnuAbout"),
    };
    return entries;
}

const QStringList &MenuState::builtInEntries()
{
    // 23 of the 38 entries of allEntries; the section, output, preview, link, image and refresh
    // entries are not among them.
    static const QStringList entries = {
        QStringLiteral("newmenu"), QStringLiteral("openmenu"), QStringLiteral("savemenu"),
        QStringLiteral("menusaveas"), QStringLiteral("deletepagemenu"), QStringLiteral("newpagemenu"),
        QStringLiteral("templatemenu"), QStringLiteral("importmenu"), QStringLiteral("exportmenu"),
        QStringLiteral("exitmenu"), QStringLiteral("undomenu"), QStringLiteral("mnuEditCut"),
        QStringLiteral("mnuEditCopy"), QStringLiteral("mnuEditPaste"), QStringLiteral("mnuEditDelete"),
        QStringLiteral("mnuEditSelectAll"), QStringLiteral("pageopsmenu"), QStringLiteral("dloadmenu"),
        QStringLiteral("salesmenu"), QStringLiteral("mnuHelpContents"), QStringLiteral("mnuHelpIndex"),
        QStringLiteral("mnuPrintManual"), QStringLiteral("mnuAbout"),
    };
    return entries;
}

MenuState MenuState::compute(const MenuInputs &in)
{
    MenuState out;
    // False both in the preview and while the preview holds the lock, so an UpdatePage view with
    // pageCommandsLocked set still disables Save and the page commands.
    const bool notPreview = in.view != MenuInputs::Preview && !in.pageCommandsLocked;
    const bool section = in.pageShown && in.view == MenuInputs::Design
                         && in.currentSection >= 0 && in.currentSection < Slots::MaxStored;
    // Both 0 and the default -1 (unreadable) count as nothing selected.
    const bool textSelected = in.selectedTextLength > 0;

    // out.enabled starts empty and set only ever inserts, so an entry that is never set, or is set
    // to false, stays disabled.
    auto set = [&](const char *entry, bool on) {
        const QString name = QLatin1String(entry);
        if (on && in.available.contains(name))
            out.enabled.insert(name);
    };

    // File
    set("newmenu", in.siteCommands);
    set("openmenu", true);
    set("savemenu", in.siteCommands && notPreview);
    set("menusaveas", in.siteCommands && notPreview);
    set("deletepagemenu", in.pageShown && notPreview);
    set("newpagemenu", notPreview);
    set("templatemenu", in.pageShown);
    set("previewmenu", in.pageShown);
    set("outputpagemenu", in.pageShown && notPreview);
    set("outputmenu", in.pageShown && notPreview);
    set("importmenu", in.pageShown && notPreview);
    set("exportmenu", in.pageShown && notPreview);
    set("exitmenu", true);

    // Edit
    set("undomenu", in.textEditorOpen && in.undoSetByEditor);
    set("mnuEditCut", textSelected);
    set("mnuEditCopy", textSelected);
    set("mnuEditPaste", in.textEditorOpen);
    set("mnuEditDelete", textSelected);
    set("mnuEditSelectAll", in.textEditorOpen);
    set("mnuCutSection", section && in.secondSlotInUse);
    set("mnuCopySection", section);
    set("mnuPasteSection", section);
    set("mnuDeleteSection", section && in.secondSlotInUse);
    set("mnuAddSection", section);

    // Options
    set("pageopsmenu", in.pageShown && notPreview);
    set("sectionsmenu", section);
    set("dloadmenu", true);

    // Tools
    set("linkallmenu", section);
    set("linkmenu", textSelected);
    set("mnuInsertImage", section);
    set("mnuEditImage", section && in.sectionHasImage);
    set("mnuRemoveImage", section && in.sectionHasImage);
    set("mnuRefresh", in.pageShown);
    set("salesmenu", true);

    // Help
    set("mnuHelpContents", true);
    set("mnuHelpIndex", true);
    set("mnuPrintManual", true);
    set("mnuAbout", true);

    // The view button depends on whether Preview has a command, not on whether its menu entry
    // ended up enabled.
    const bool previewAvailable = in.available.contains(QStringLiteral("previewmenu"));
    // Always on in the UpdatePage view; otherwise it needs a shown page and either the preview
    // already showing (to leave it) or a Preview command. For example, Design view with a page
    // shown but no "previewmenu" in available gives false.
    out.viewButtonEnabled = in.view == MenuInputs::UpdatePage
                            || (in.pageShown && (in.view == MenuInputs::Preview || previewAvailable));
    // The page list is locked exactly when the page commands are: in the preview or while
    // pageCommandsLocked is set.
    out.pageListEnabled = notPreview;
    out.toolbarVisible = in.textEditorOpen;
    // Only ever asks to hide; when a section is selected, the false value leaves the buttons as
    // the window had them.
    out.hideParagraphCount = !section;
    out.sectionSelected = section;
    return out;
}
