/*
 * Attaches one SectionOptions object to the app window and routes menu commands, design-window
 * option buttons and main-window hooks into a single SectionOptionsDialog, made on first use. Most
 * entry points hide the editor, show the dialog through the replaceable runModal, and then call
 * unload(). unload() writes the opened section, a paste request and a full redraw back into
 * ProgramState, then deletes the dialog. The arrangement commands wrap SectionArrangement
 * operations and show a refusal message once. The link menus open a LinkManagerDialog for the
 * current slot's picture.
 */
#include "sectionoptionsdialog/sectionoptions.h"

#include "appwindow/appwindow.h"
#include "arrangement/arrangement.h"
#include "arrangement/sectionarrangement.h"
#include "colorselector/colorselector.h"
#include "design/designwindow.h"
#include "design/pagetype.h"
#include "dialogs/userdialogs.h"
#include "model/win1252.h"
#include "sectionoptions/linkmanagerdialog.h"
#include "sectionoptionsdialog/sectionoptionsdialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {
const char *const PropertyName = "sectionOptions";
}

SectionOptions::SectionOptions(AppWindow *window) : QObject(window), m_window(window)
{
    // These defaults run a real modal loop and the colour selector; showModal skips showing when
    // runModal is empty.
    runModal = [](QDialog *dialog) { dialog->exec(); };
    pickColor = [](QWidget *parent, const QString &heading, qint32 initial, std::optional<qint32> transparent) {
        return ColorSelector::pick(parent, heading, initial, transparent);
    };
}

SectionOptions *SectionOptions::install(AppWindow *window)
{
    // A second install returns the object already attached, so commands and connections are not
    // doubled.
    if (SectionOptions *existing = of(window))
        return existing;
    auto *so = new SectionOptions(window);
    // The window is the QObject parent and owns the object; the property lets of() find it again
    // through qobject_cast.
    window->setProperty(PropertyName, QVariant::fromValue(static_cast<QObject *>(so)));

    // The Add New Section arrows and Delete Section run the arrangement's
    // operations; a refusal (which changed nothing) is shown once.
    auto report = [window](bool done, const QString &error, const QString &title) {
        if (!done && !error.isEmpty())
            UserDialogs::instance().message(window, error, UserDialogs::WarningIcon, title);
        return done;
    };
    using InsertFn = bool (*)(Page &, ProgramState &, const TextMeasurer &, const ArrangementHooks &, QString *);
    // Builds one command per arrangement function. Each call fetches fresh hooks from the window
    // and starts with an empty error string.
    auto insert = [window, report](InsertFn fn, const QString &title) {
        return [window, report, fn, title](Page &page, ProgramState &state, const TextMeasurer &measurer) {
            QString error;
            return report(fn(page, state, measurer, Arrangement::hooksFor(window), &error), error, title);
        };
    };
    const QString addSection = QStringLiteral("Add Section");
    so->commands.below = insert(&SectionArrangement::InsertSectionBelow, addSection);
    so->commands.above = insert(&SectionArrangement::InsertSectionAbove, addSection);
    so->commands.left = insert(&SectionArrangement::InsertSectionLeft, addSection);
    so->commands.deleteSection = insert(&SectionArrangement::DeleteSection, QStringLiteral("Delete Section"));
    // Insert-right also takes the paste flags, so it needs its own closure. A paste error on a
    // done insert goes to the paste message and is not shown as a refusal.
    so->commands.right = [window, report, addSection](Page &page, ProgramState &state, const TextMeasurer &measurer,
                                                      bool paste, bool *pastedNow) {
        QString error;
        const bool done = SectionArrangement::InsertSectionRight(page, state, measurer, Arrangement::hooksFor(window),
                                                                 paste, pastedNow, &error);
        // A paste that found no section on the clipboard, or whose text the
        // working folder keeps, leaves a done insert.
        if (done && !error.isEmpty())
            Arrangement::showPasteError(window, error);
        return report(done, error, addSection);
    };

    MainWindowHooks &hooks = window->hooks();
    hooks.unloadSectionOptions = [so] { so->unload(); };
    // Runs the dialog's OK again, creating the dialog first if none exists.
    hooks.applySectionAgain = [so] { so->dialog()->okbut_Click(); };
    hooks.pageBackgroundImage = [so] { so->pageBackgroundImage(); };
    window->setCommand(QStringLiteral("sectionsmenu"), [so] { so->sectionOptionsMenu(); });
    window->setCommand(QStringLiteral("mnuAddSection"), [so] { so->addSectionMenu(); });
    window->setCommand(QStringLiteral("mnuInsertImage"), [so] { so->insertImageMenu(); });
    window->setCommand(QStringLiteral("mnuRemoveImage"), [so] { so->removeImageMenu(); });
    window->setCommand(QStringLiteral("linkallmenu"), [so] { so->linksInSectionMenu(); });
    window->setCommand(QStringLiteral("linkmenu"), [so] { so->linkSelectedTextMenu(); });
    // Connects only when a design window exists now. UniqueConnection below keeps a design window
    // that outlives a page switch from being connected twice.
    if (DesignWindow *design = window->designWindow())
        connect(design, &DesignWindow::optionsClicked, so, &SectionOptions::optionsButtonClicked);
    // The design window is made anew with each page; its options buttons follow.
    connect(window, &AppWindow::pageSwitched, so, [so] {
        if (DesignWindow *design = so->m_window->designWindow())
            connect(design, &DesignWindow::optionsClicked, so, &SectionOptions::optionsButtonClicked,
                    Qt::UniqueConnection);
    });
    return so;
}

SectionOptions *SectionOptions::of(const AppWindow *window)
{
    return qobject_cast<SectionOptions *>(window->property(PropertyName).value<QObject *>());
}

SectionOptionsDialog *SectionOptions::dialog()
{
    // Created lazily with the window as parent; unload() drops it again.
    if (!m_dialog)
        m_dialog = new SectionOptionsDialog(m_window, this);
    return m_dialog;
}

void SectionOptions::unload()
{
    if (!m_dialog)
        return;
    // m_dialog is cleared before anything else, so an unload reached again while the dialog is
    // closing returns at the null check.
    SectionOptionsDialog *d = m_dialog;
    m_dialog = nullptr;
    ProgramState &state = m_window->state();
    // The page type is recomputed from the page, and the current section is restored to the one
    // the dialog was opened on.
    m_window->pageType() = SetPageType(m_window->page());
    state.currentSection = qint16(d->openedSection());
    state.timerRequest = RedrawAll;
    state.pastePending = d->pasteFromClipboard() ? PasteRequested : NoPaste;
    // Rejecting a visible dialog ends its running exec loop. deleteLater then frees it only once
    // control is back in the event loop.
    if (d->isVisible())
        d->QDialog::done(QDialog::Rejected);
    d->hide();
    d->deleteLater();
    if (DesignWindow *design = m_window->designWindow())
        design->refresh();
    m_window->requestDeferred();
}

LayoutHooks SectionOptions::layoutHooks() const
{
    if (DesignWindow *design = m_window->designWindow())
        return design->layoutHooks();
    return {};
}

void SectionOptions::hideEditor() const
{
    if (m_window->hooks().hideEditor)
        m_window->hooks().hideEditor();
}

void SectionOptions::showModal(QDialog *dialog)
{
    if (runModal)
        runModal(dialog);
}

void SectionOptions::optionsButtonClicked(int slot)
{
    hideEditor();
    // The clicked slot becomes current before the dialog is made, so the dialog loads that slot.
    m_window->state().currentSection = qint16(slot);
    showModal(dialog());
    unload();
}

void SectionOptions::sectionOptionsMenu()
{
    hideEditor();
    showModal(dialog());
    unload(); // a dialog closed any other way than its buttons
}

void SectionOptions::addSectionMenu()
{
    hideEditor();
    dialog()->addbut_Click();
    // addbut_Click may change currentSection; the dialog then opens on whatever section is current
    // afterwards.
    optionsButtonClicked(m_window->state().currentSection);
}

void SectionOptions::insertImageMenu()
{
    hideEditor();
    // Browsing runs before the dialog is shown, so the dialog opens with the chosen picture.
    dialog()->browse_Click();
    showModal(dialog());
    unload();
}

void SectionOptions::removeImageMenu()
{
    hideEditor();
    // No unload follows, so the dialog object stays for later use.
    dialog()->delimg_Click();
}

void SectionOptions::pageBackgroundImage()
{
    ProgramState &state = m_window->state();
    state.currentSection = Slots::PageBackground;
    showModal(dialog());
    unload();
    // After the background dialog, slot 0 becomes current again.
    state.currentSection = 0;
    if (DesignWindow *design = m_window->designWindow())
        design->refresh();
}

void SectionOptions::showLinkManager(const QByteArray &imageName, const QByteArray &selectedText)
{
    if (!Page::isSlot(m_window->state().currentSection))
        return;
    LinkManagerDialog links(m_window);
    // An empty image name or the cart picture leaves the link manager without an image to link.
    const bool enabled = !imageName.isEmpty() && imageName != Marks::CartImageName;
    links.setImageName(enabled ? imageName : QByteArray(), enabled);
    if (!selectedText.isEmpty())
        links.setLinkText(selectedText);
    showModal(&links);
    links.done(QDialog::Accepted); // once closed, nothing more
}

void SectionOptions::linksInSectionMenu()
{
    const int slot = m_window->state().currentSection;
    if (!Page::isSlot(slot))
        return;
    const QByteArray image = m_window->page().slot(slot).imageFile();
    LinkManagerDialog links(m_window);
    links.setImageName(image, true);
    showModal(&links);
    links.done(QDialog::Accepted);
}

void SectionOptions::linkSelectedTextMenu()
{
    const int slot = m_window->state().currentSection;
    if (!Page::isSlot(slot))
        return;
    // The selected text of the design window's editor in use.
    QString selected = m_window->hooks().selectedText ? m_window->hooks().selectedText() : QString();
    // Paragraph separators in the editor's selection become CRLF before the text is converted to
    // Windows-1252 bytes.
    selected.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    const QByteArray image = m_window->page().slot(slot).imageFile();
    LinkManagerDialog links(m_window);
    links.setImageName(image, true);
    links.setLinkText(Win1252::fromUnicode(selected));
    showModal(&links);
    links.done(QDialog::Accepted);
}
