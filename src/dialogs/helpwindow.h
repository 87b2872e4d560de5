#pragma once

#include <QDialog>

class QTextBrowser;

// The program's help (objectName "helpWindow"): the help pages compiled into
// the program, with their contents page and their index. One window per main
// window, shown beside it without blocking it.
class HelpWindow : public QDialog
{
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *parent = nullptr);

    // The help window of a main window, made on first use.
    static HelpWindow *of(QWidget *mainWindow);

    void showContents();
    void showIndex();
    QTextBrowser *browser() const { return m_browser; }

private:
    void showPage(const QString &page);

    QTextBrowser *m_browser;
};
