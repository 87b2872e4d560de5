/*
 * Shows the compiled-in help pages in a non-modal browser, one window per main window. of() reuses
 * the main window's direct child named helpWindow or makes a new one. showContents and showIndex
 * load a page and bring the window forward. The Back button walks the browser's history and is
 * enabled or disabled through backwardAvailable.
 */
#include "dialogs/helpwindow.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

// The help pages are compiled into the core library.
static void initResources()
{
    // This is kept in a free function because Q_INIT_RESOURCE cannot be used inside a namespace;
    // the library's resources are registered only once it runs.
    Q_INIT_RESOURCE(resources);
}

HelpWindow::HelpWindow(QWidget *parent)
    : QDialog(parent)
{
    // The resources are registered before the browser exists, so the first setSource can already
    // find the pages under :/help.
    initResources();
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(QStringLiteral("Quillmarket Help"));
    setModal(false);
    resize(640, 560);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    // Bare page names such as contents.html are looked up in the help resource folder.
    m_browser->setSearchPaths({QStringLiteral(":/help")});
    // Outside links open in the desktop browser instead of replacing the help page.
    m_browser->setOpenExternalLinks(true);

    auto *contents = new QPushButton(QStringLiteral("&Contents"), this);
    contents->setObjectName(QStringLiteral("helpContents"));
    auto *index = new QPushButton(QStringLiteral("&Index"), this);
    index->setObjectName(QStringLiteral("helpIndex"));
    auto *back = new QPushButton(QStringLiteral("&Back"), this);
    back->setObjectName(QStringLiteral("helpBack"));
    // Back starts disabled because the history is empty; backwardAvailable keeps it in step after
    // that.
    back->setEnabled(false);
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    connect(contents, &QPushButton::clicked, this, &HelpWindow::showContents);
    connect(index, &QPushButton::clicked, this, &HelpWindow::showIndex);
    connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(index);
    buttons->addWidget(back);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_browser, 1);
}

HelpWindow *HelpWindow::of(QWidget *mainWindow)
{
    // Only direct children are searched. With a null main window, every call makes a new
    // parentless window.
    if (mainWindow)
        if (auto *w = mainWindow->findChild<HelpWindow *>(QStringLiteral("helpWindow"), Qt::FindDirectChildrenOnly))
            return w;
    return new HelpWindow(mainWindow);
}

void HelpWindow::showPage(const QString &page)
{
    // setSource resolves the name through the search paths and pushes it onto the history, so Back
    // lights up from the second page shown.
    m_browser->setSource(QUrl(page));
    show();
    // raise and activateWindow bring an already open window in front, which show alone would leave
    // where it was.
    raise();
    activateWindow();
}

void HelpWindow::showContents() { showPage(QStringLiteral("contents.html")); }
void HelpWindow::showIndex() { showPage(QStringLiteral("helpindex.html")); }
