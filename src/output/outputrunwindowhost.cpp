#include "output/outputrunwindowhost.h"

#include "mainwindow/mainwindow.h"
#include "mainwindow/progressdisplay.h"
#include "mainwindow/userdialogs.h"
#include "model/win1252.h"
#include "output/previewcontroller.h"

#include <QApplication>
#include <QFileInfo>

OutputRunWindowHost::OutputRunWindowHost(MainWindow &window, PreviewController &preview)
    : m_window(window), m_preview(preview)
{
}

OutputRunWindowHost::~OutputRunWindowHost()
{
    setBusyCursor(false);
}

std::optional<QString> OutputRunWindowHost::chooseFolder()
{
    return m_preview.chooseOutputFolder();
}

void OutputRunWindowHost::message(const QString &text, bool warning)
{
    UserDialogs::instance().message(&m_window, text, warning ? UserDialogs::WarningIcon : UserDialogs::NoIcon);
}

bool OutputRunWindowHost::confirm(const QString &text)
{
    return m_preview.confirmOverwrite(text);
}

bool OutputRunWindowHost::askYesNo(const QString &text)
{
    return UserDialogs::instance().question(&m_window, text, false, UserDialogs::QuestionIcon) == UserDialogs::Yes;
}

void OutputRunWindowHost::hideEditor()
{
    m_window.hideEditorAndParagraphCount();
}

void OutputRunWindowHost::closePageOptions()
{
    m_window.closePageOptions();
}

int OutputRunWindowHost::pageCount() const
{
    return m_window.pageCount();
}

int OutputRunWindowHost::selectedPage() const
{
    return m_window.selectedPageIndex();
}

QByteArray OutputRunWindowHost::pageName(int index) const
{
    return m_window.pageName(index);
}

bool OutputRunWindowHost::selectPage(int index, QString *error)
{
    const QByteArray name = pageName(index);
    const QString store = m_window.state().work.pageStorePath(name);
    if (!QFileInfo(store).isReadable()) {
        *error = QStringLiteral("Cannot read the page ") + Win1252::toUnicode(name) + QStringLiteral(" from ") + store;
        return false;
    }
    if (!m_window.switchToPage(index)) {
        *error = QStringLiteral("Cannot show the page ") + Win1252::toUnicode(name);
        return false;
    }
    return true;
}

void OutputRunWindowHost::restorePageList()
{
    m_window.refreshMenus();
}

bool OutputRunWindowHost::saveShownPage(QString *)
{
    return m_window.saveShownPage(); // shows its own message when it fails
}

bool OutputRunWindowHost::writeShownPage(QString *writtenFile, QString *error)
{
    // The view button's Preview writes the page (the preview hook is this
    // host's preview controller); the run sets the button back after every
    // page.
    const MainWindow::PreviewOutcome outcome = m_window.previewShownPage();
    m_window.setViewCaption(QStringLiteral("Preview"));

    if (outcome == MainWindow::PreviewOutcome::NotSaved) {
        *error = QStringLiteral("The page could not be saved."); // its message has been shown
        return false;
    }
    const PageWriteResult &result = m_preview.lastWrite();
    *writtenFile = result.filePath;
    if (!result.written) {
        *error = result.error;
        return false;
    }
    // The writers' messages have been shown; only pictures that could not be
    // written beside the page leave it incomplete.
    if (!result.unwritten.isEmpty()) {
        *error = result.unwritten.join(QStringLiteral("\r\n"));
        return false;
    }
    return true;
}

QByteArray OutputRunWindowHost::shownBackgroundImage() const
{
    return m_window.page().settings.backgroundImage;
}

void OutputRunWindowHost::beginProgress()
{
    m_window.progressDisplay()->begin();
}

void OutputRunWindowHost::setStatus(const QString &text)
{
    m_window.progressDisplay()->setStatus(text);
}

void OutputRunWindowHost::setPercent(float percent)
{
    m_window.progressDisplay()->setPercent(double(percent));
}

void OutputRunWindowHost::endProgress()
{
    m_window.progressDisplay()->end();
}

void OutputRunWindowHost::setBusyCursor(bool busy)
{
    if (busy == m_cursor)
        return;
    m_cursor = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void OutputRunWindowHost::finish(bool preview)
{
    if (!preview)
        m_window.setViewCaption(QStringLiteral("Design"));
    m_window.Command1_Click();
}
