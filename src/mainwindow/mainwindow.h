#pragma once

#include "model/page.h"
#include "model/programstate.h"

#include <QMainWindow>

class QComboBox;

// The main window (objectName "MDIForm1"): menus, the top strip with the page
// list and the view button, the design window, and the program-wide state.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    Page &page() { return m_page; }
    ProgramState &state() { return m_state; }

private:
    Page m_page;
    ProgramState m_state;
};
