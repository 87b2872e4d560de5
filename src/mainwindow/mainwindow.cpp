#include "mainwindow/mainwindow.h"

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MDIForm1"));
    setWindowTitle(QStringLiteral("Quillmarket - Untitled"));
    resize(1000, 700);
}

MainWindow::~MainWindow() = default;
