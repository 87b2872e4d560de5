#pragma once

// The program as the preview tests drive it: the main window opened on the
// fixture project and put together as the program's main() does, with the
// dialogs replaced.

#include "fixtureproject.h"
#include "recordingdialogs.h"

#include "app/programparts.h"
#include "mainwindow/mainwindow.h"
#include "progress/progressdisplay.h"
#include "output/previewcontroller.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QTemporaryDir>

#include <QImage>

#include <functional>
#include <memory>

namespace PreviewTest {

// Points the program's folders and settings at a fresh temporary folder and
// writes the fixture project there; call once before the first session.
inline bool prepareEnvironment(QTemporaryDir &home, QString *projectPath)
{
    if (!home.isValid())
        return false;
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    QCoreApplication::setOrganizationName(QStringLiteral("QuillmarketTests"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillmarket"));
    *projectPath = home.path() + QStringLiteral("/site.qmp");
    return FixtureProject::write(*projectPath);
}

// The page commands the preview locks.
inline const QStringList LockedCommands{"newpagemenu", "deletepagemenu", "pageopsmenu", "outputmenu",
                                        "outputpagemenu", "savemenu", "menusaveas", "exportmenu",
                                        "importmenu"};

struct Session
{
    RecordingDialogs boxes;
    std::unique_ptr<MainWindow> window;
    PreviewController *preview = nullptr;

    explicit Session(const QString &project = QString())
        : window((boxes.ignorePrefixes = QStringList{QStringLiteral("Font not found in section ")},
                  std::make_unique<MainWindow>(project)))
    {
        preview = ProgramParts::install(window.get()).preview;
        window->runDeferredNow();
    }

    QPushButton *viewButton() const { return window->viewButton(); }
    QComboBox *pageList() const { return window->pageList(); }
    QAction *entry(const QString &name) const { return window->menuAction(name); }
    ProgramState &state() const { return window->state(); }

    // Shows a page as the user's choice in the page list does.
    void show(const QString &page)
    {
        window->selectPage(page);
        window->runDeferredNow();
    }
    void clickView()
    {
        viewButton()->click();
        window->runDeferredNow();
    }
    void trigger(const QString &name)
    {
        entry(name)->trigger();
        window->runDeferredNow();
    }
};

// The screen at a step of a run, with what the status line held then and
// that line as it draws itself with it.
struct StatusShot
{
    QImage screen;
    QString text;
    QImage wanted;
};

// Takes a StatusShot, the screen read by `screen`, at each page switch of
// Output Website while its progress display runs.
inline void takeStatusShots(MainWindow &w, QList<StatusShot> *shots, std::function<QImage()> screen)
{
    ProgressDisplay *progress = w.progressDisplay();
    QObject::connect(&w, &MainWindow::pageSwitched, &w, [=] {
        if (progress->isRunning())
            *shots << StatusShot{screen(), progress->statusLine()->text(),
                                 progress->statusLine()->grab().toImage().convertToFormat(QImage::Format_RGB32)};
    });
}

} // namespace PreviewTest
