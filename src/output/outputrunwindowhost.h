#pragma once

#include "output/outputrun.h"

#include <QHash>
#include <QString>

#include <deque>
#include <future>
#include <memory>

class AppWindow;
class PreviewController;

// The output run bound to the main window: its view button (through which
// each page is written), its progress display and the program's dialogs.
class OutputRunWindowHost : public OutputRunHost
{
public:
    OutputRunWindowHost(AppWindow &window, PreviewController &preview);
    ~OutputRunWindowHost() override;

    std::optional<QString> chooseFolder() override;
    void message(const QString &text, bool warning) override;
    void closingMessage(const QString &text, const QString &details) override;
    bool confirm(const QString &text) override;
    bool askYesNo(const QString &text) override;
    void hideEditor() override;
    void closePageOptions() override;
    void restorePageList() override;
    bool writeShownPage(QString *writtenFile, QString *error, QStringList *unwrittenPictures,
                        QStringList *leftOutLinks) override;
    QByteArray shownBackgroundImage() const override;
    // Saves and writes each page in the background while the run loads the
    // next (pages that write a picture of one name in turn); what a page has
    // to say is shown in the order of the pages, before any later page's.
    void startWritingShownPage(ProgramState &state, const QString &folder) override;
    std::optional<WrittenPage> takeWrittenPage(bool wait) override;
    bool loadsIntoMemory() const override { return true; }
    void beginProgress() override;
    void setStatus(const QString &text) override;
    void setPercent(double percent) override;
    void endProgress() override;
    void setBusyCursor(bool busy) override;
    void finish(bool preview) override;

private:
    struct PageJob;
    // Waits for the page and shows its messages, once.
    void showMessagesOf(PageJob &job);
    void showEveryMessage();
    bool beforeLoadWarnings();

    AppWindow &m_window;
    PreviewController &m_preview;
    bool m_cursor = false;
    QString m_status;
    std::optional<QByteArray> m_accountName;
    std::shared_ptr<PageJob> m_lastStarted;
    qint16 m_sectionGuessed = 0; // the section number the last page started is taken to leave
    std::deque<std::shared_ptr<PageJob>> m_jobs; // started, not yet taken
    QHash<QString, std::shared_future<void>> m_pictureWriters; // the last page started writing each picture
};
