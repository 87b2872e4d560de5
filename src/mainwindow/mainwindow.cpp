#include "mainwindow/mainwindow.h"

#include "mainwindow/pagelistbox.h"

#include <QAction>
#include <QCloseEvent>

MainWindow::MainWindow(const QString &commandLine, QWidget *parent)
    : QMainWindow(parent), m_commandLine(commandLine)
{
    setObjectName(QStringLiteral("MDIForm1"));
    setWindowTitle(QStringLiteral("Quillmarket - Untitled"));
    resize(1000, 700);
}

MainWindow::~MainWindow() = default;

QComboBox *MainWindow::pageList() const { return m_pageList; }

QAction *MainWindow::menuAction(const QString &objectName) const { return m_actions.value(objectName); }

void MainWindow::closeEvent(QCloseEvent *event) { QMainWindow::closeEvent(event); }

void MainWindow::resizeEvent(QResizeEvent *event) { QMainWindow::resizeEvent(event); }
