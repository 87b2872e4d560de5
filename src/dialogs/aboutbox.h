#pragma once

#include <QDialog>

class QLabel;

// The about box (objectName "frmAbout"): the program's name, maker and version,
// its two web links and the System Info button. It is not modal and closes as
// soon as another window of the program becomes active. Opening it changes
// nothing of the site or the editing state.
class AboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit AboutBox(QWidget *parent = nullptr);

    // Opens a web link (the maker's or the product's address) with the desktop.
    static void openLink(const QString &address);

private:
    void focusWindowChanged(QWindow *window);
    void startSystemInfo();

    bool m_showingMessage = false;
    bool m_wasActive = false; // the box has had the focus since it was shown
};
