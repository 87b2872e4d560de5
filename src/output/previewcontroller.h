#pragma once

#include "output/pagewriter.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class AppWindow;
class QWebEngineView;

// The preview and the output commands of the main window. It plugs into the
// main window's view button ("viewButton", whose click the main window runs):
// a Preview click saves the page, writes its HTML into the output folder (the
// working folder, or the folder of an output run) and shows it in the embedded
// browser ("WebBrowser1"), a child of the design window, which the main
// window's positionPageForm places; it also runs Output Website and Output
// Single Page. The browser is made on first use.
class PreviewController : public QObject
{
    Q_OBJECT
public:
    // Installs itself into the main window (its hooks and output commands);
    // the main window owns it.
    static PreviewController *install(AppWindow *window);
    // The controller installed into a main window, or nullptr.
    static PreviewController *of(const AppWindow *window);

    // The embedded browser; nullptr until the first page is shown.
    QWebEngineView *browser() const { return m_browser; }
    bool browserShown() const;
    void hideBrowser();
    // Shows a local file in the browser over the design window; the browser
    // shows itself again when the load is done. The caller places the window.
    void showFile(const QString &path);
    // The update page: the view button reads "Cancel" and closes it again.
    void showUpdatePage(const QString &path);

    // The view button's Preview: writes the page shown into state().outputFolder
    // and, outside an output run, shows it. False when the page was not written.
    bool showPreview();
    // The first steps of showPreview, before the page writer: the editor
    // hidden, the output images folder made, the page named after the page
    // list's text; gives the writer's options (with the account name given,
    // or else the one in the settings).
    PageWriteOptions beginPageWrite(const std::optional<QByteArray> &accountName = std::nullopt);
    // What the last showPreview wrote.
    const PageWriteResult &lastWrite() const { return m_lastWrite; }

    // Output Website (singlePage false) and Output Single Page.
    void outputWebsite(bool singlePage);

    // Tests put stand-ins for the output folder dialog and the OK/Cancel
    // question in place; empty: the real ones.
    void setFolderChooser(std::function<std::optional<QString>()> chooser) { m_chooser = std::move(chooser); }
    void setConfirmation(std::function<bool(const QString &)> confirm) { m_confirm = std::move(confirm); }

    std::optional<QString> chooseOutputFolder();
    bool confirmOverwrite(const QString &text);

Q_SIGNALS:
    // The browser finished loading a page (ok false: it could not be loaded).
    void pageLoaded(const QUrl &url, bool ok);

private:
    explicit PreviewController(AppWindow *window);
    void ensureBrowser();

    AppWindow *m_window;
    QWebEngineView *m_browser = nullptr; // owned by the design window
    bool m_wanted = false; // the browser is to be shown once its page has loaded
    PageWriteResult m_lastWrite;
    std::function<std::optional<QString>()> m_chooser;
    std::function<bool(const QString &)> m_confirm;
};
