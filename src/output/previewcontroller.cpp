#include "output/previewcontroller.h"

#include "appwindow/appwindow.h"
#include "design/designwindow.h"
#include "dialogs/userdialogs.h"
#include "model/sectionfiles.h"
#include "model/win1252.h"
#include "output/outputfolderdialog.h"
#include "output/outputrun.h"
#include "output/outputrunwindowhost.h"
#include "platform/programsettings.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QWebEngineView>

namespace {
const char *const ControllerName = "previewController";
}

PreviewController *PreviewController::install(AppWindow *window)
{
    if (PreviewController *existing = of(window))
        return existing;
    auto *controller = new PreviewController(window);
    MainWindowHooks &hooks = window->hooks();
    hooks.showPreview = [controller] { return controller->showPreview(); };
    hooks.hideBrowser = [controller] { controller->hideBrowser(); };
    hooks.browserVisible = [controller] { return controller->browserShown(); };
    window->setCommand(QStringLiteral("outputmenu"), [controller] { controller->outputWebsite(false); });
    window->setCommand(QStringLiteral("outputpagemenu"), [controller] { controller->outputWebsite(true); });
    window->refreshMenus();
    return controller;
}

PreviewController *PreviewController::of(const AppWindow *window)
{
    return window ? window->findChild<PreviewController *>(QLatin1String(ControllerName), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

PreviewController::PreviewController(AppWindow *window)
    : QObject(window), m_window(window)
{
    setObjectName(QLatin1String(ControllerName));
}

// ---------------------------------------------------------------------------
// The browser over the design window.

void PreviewController::ensureBrowser()
{
    if (m_browser)
        return;
    m_browser = new QWebEngineView;
    m_browser->setObjectName(QStringLiteral("WebBrowser1"));
    m_browser->hide();
    connect(m_browser, &QObject::destroyed, this, [this] { m_browser = nullptr; });
    // The design window holds it; its visibility decides the placement.
    m_window->designWindow()->setBrowser(m_browser);
    m_window->positionPageForm();
    // The end of a load shows the browser (the update page included).
    connect(m_browser, &QWebEngineView::loadFinished, this, [this](bool ok) {
        // A load that ends after the design view came back shows nothing.
        if (m_wanted)
            m_browser->show();
        Q_EMIT pageLoaded(m_browser->url(), ok);
    });
}

bool PreviewController::browserShown() const
{
    return m_browser && !m_browser->isHidden();
}

void PreviewController::hideBrowser()
{
    m_wanted = false;
    if (m_browser) {
        m_browser->stop();
        m_browser->hide();
    }
}

void PreviewController::showFile(const QString &path)
{
    ensureBrowser();
    m_wanted = true;
    m_browser->show();
    m_browser->raise();
    m_browser->load(QUrl::fromLocalFile(path));
}

void PreviewController::showUpdatePage(const QString &path)
{
    QPushButton *button = m_window->viewButton();
    button->setText(QStringLiteral("Cancel"));
    button->setEnabled(true);
    // The window is placed for the view shown so far (the preview stays
    // stretched over the main window; the design view stays as it is), then
    // the browser shows the page over it.
    ensureBrowser();
    m_window->positionPageForm();
    showFile(path);
    m_window->refreshMenus();
}

// ---------------------------------------------------------------------------
// Preview.

bool PreviewController::showPreview()
{
    ProgramState &state = m_window->state();
    const bool running = state.timerRequest == OutputRunning;
    m_lastWrite = PageWriteResult();
    const PageWriteOptions options = beginPageWrite();
    const bool written = WritePageHtml(m_window->page(), state, options, &m_lastWrite);

    // The section writers' messages (a broken picture, a missing cart script)
    // are shown as the page is written, in an output run too; the page stays
    // written.
    UserDialogs &boxes = UserDialogs::instance();
    for (const OutputMessage &message : m_lastWrite.messages)
        boxes.message(m_window, message.text, UserDialogs::NoIcon, message.title);
    if (running)
        return written; // a page that was not written is reported by the run, once
    if (!written) {
        boxes.message(m_window, m_lastWrite.error, UserDialogs::WarningIcon);
        state.duplicateCodesFound = 0;
        state.duplicateCodePages.clear();
        return false;
    }

    const QString file = m_lastWrite.filePath.isEmpty()
        ? QDir::cleanPath(state.outputFolder) + QLatin1Char('/') + FileNames::fromBytes(state.loadedPageName)
        : m_lastWrite.filePath;
    showFile(file);
    if (state.duplicateCodesFound == 1)
        boxes.message(m_window, Win1252::toUnicode(DuplicateCodeWarning(state.loadedPageName)),
                      UserDialogs::WarningIcon);
    state.duplicateCodesFound = 0;
    state.duplicateCodePages.clear();
    return true;
}

PageWriteOptions PreviewController::beginPageWrite(const std::optional<QByteArray> &accountName)
{
    ProgramState &state = m_window->state();
    if (m_window->hooks().hideEditor)
        m_window->hooks().hideEditor();

    QDir().mkpath(state.outputFolder + QStringLiteral("/images"));
    state.loadedPageName = FileNames::toBytes(m_window->pageList()->currentText());

    PageWriteOptions options;
    options.hostedAccountName = accountName ? *accountName : Win1252::fromUnicode(ProgramSettings::hostedAccountName());
    options.pageType = m_window->pageType();
    return options;
}

// ---------------------------------------------------------------------------
// Output Website and Output Single Page.

std::optional<QString> PreviewController::chooseOutputFolder()
{
    if (m_chooser)
        return m_chooser();
    ProgramState &state = m_window->state();
    OutputFolderDialog dialog(state.lastFolder, state.work.path(), m_window);
    return dialog.choose();
}

bool PreviewController::confirmOverwrite(const QString &text)
{
    if (m_confirm)
        return m_confirm(text);
    return UserDialogs::instance().confirm(m_window, text, UserDialogs::WarningIcon);
}

void PreviewController::outputWebsite(bool singlePage)
{
    OutputRunWindowHost host(*m_window, *this);
    OutputRun(m_window->state(), m_window->sitePages(), host).run(singlePage);
    m_window->refreshMenus();
}
