#pragma once

#include "output/outputrun.h"

class MainWindow;
class PreviewController;

// The output run bound to the main window: its page list and page switch, its
// view button (through which each page is written), its progress display and
// the program's dialogs.
class OutputRunWindowHost : public OutputRunHost
{
public:
    OutputRunWindowHost(MainWindow &window, PreviewController &preview);
    ~OutputRunWindowHost() override;

    std::optional<QString> chooseFolder() override;
    void message(const QString &text, bool warning) override;
    bool confirm(const QString &text) override;
    bool askYesNo(const QString &text) override;
    void hideEditor() override;
    void closePageOptions() override;
    int pageCount() const override;
    int selectedPage() const override;
    QByteArray pageName(int index) const override;
    bool selectPage(int index, QString *error) override;
    void restorePageList() override;
    bool saveShownPage(QString *error) override;
    bool writeShownPage(QString *writtenFile, QString *error) override;
    QByteArray shownBackgroundImage() const override;
    bool loadsIntoMemory() const override { return true; }
    void beginProgress() override;
    void setStatus(const QString &text) override;
    void setPercent(float percent) override;
    void endProgress() override;
    void setBusyCursor(bool busy) override;
    void finish(bool preview) override;

private:
    MainWindow &m_window;
    PreviewController &m_preview;
    bool m_cursor = false;
};
