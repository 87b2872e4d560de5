#include "output/outputrunwindowhost.h"

#include "mainwindow/mainwindow.h"
#include "mainwindow/pageoptionsdialog.h"
#include "mainwindow/progressdisplay.h"
#include "mainwindow/userdialogs.h"
#include "model/sectionfiles.h"
#include "model/win1252.h"
#include "output/previewcontroller.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>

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
    if (m_window.hooks().hideEditor)
        m_window.hooks().hideEditor();
    if (QWidget *group = m_window.findChild<QWidget *>(QStringLiteral("Picture5")))
        group->hide();
}

void OutputRunWindowHost::closePageOptions()
{
    PageOptionsDialog::unloadIfOpen(&m_window);
}

int OutputRunWindowHost::pageCount() const
{
    return m_window.pageList()->count();
}

int OutputRunWindowHost::selectedPage() const
{
    return m_window.pageList()->currentIndex();
}

QByteArray OutputRunWindowHost::pageName(int index) const
{
    return FileNames::toBytes(m_window.pageList()->itemText(index));
}

bool OutputRunWindowHost::selectPage(int index, QString *error)
{
    const QByteArray name = pageName(index);
    const QString store = m_window.state().work.pageStorePath(name);
    if (!QFileInfo(store).isReadable()) {
        *error = QStringLiteral("Cannot read the page ") + Win1252::toUnicode(name) + QStringLiteral(" from ") + store;
        return false;
    }
    m_window.selectPage(index);
    if (m_window.pageList()->currentIndex() != index || m_window.state().loadedPageName != name) {
        *error = QStringLiteral("Cannot show the page ") + Win1252::toUnicode(name);
        return false;
    }
    return true;
}

void OutputRunWindowHost::setPageListEnabled(bool enabled)
{
    if (enabled)
        m_window.refreshMenus();
    else
        m_window.pageList()->setEnabled(false);
}

bool OutputRunWindowHost::saveShownPage(QString *)
{
    return m_window.saveShownPage(); // shows its own message when it fails
}

bool OutputRunWindowHost::writeShownPage(QString *writtenFile, QString *error)
{
    setViewCaption(QStringLiteral("Preview"));
    const int before = m_preview.writeCount();
    m_window.Command1_Click();
    // The run sets the view button back after every page.
    setViewCaption(QStringLiteral("Preview"));

    if (m_preview.writeCount() == before) {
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
        setViewCaption(QStringLiteral("Design"));
    m_window.Command1_Click();
}

void OutputRunWindowHost::setViewCaption(const QString &caption)
{
    m_window.viewButton()->setText(caption);
    if (QAction *item = m_window.menuAction(QStringLiteral("previewmenu")))
        item->setText(caption);
}
