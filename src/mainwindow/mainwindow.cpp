#include "mainwindow/mainwindow.h"

#include "design/designwindow.h"
#include "design/layoutengine.h"
#include "design/measureahead.h"
#include "design/pageswitch.h"
#include "design/pagetype.h"
#include "design/paragraphcountgroup.h"
#include "design/qttextmeasurer.h"
#include "dialogs/userdialogs.h"
#include "mainwindow/deferredwork.h"
#include "mainwindow/helpcommands.h"
#include "mainwindow/menustate.h"
#include "mainwindow/pagelistbox.h"
#include "mainwindow/storesreadahead.h"
#include "mainwindow/workrootsetup.h"
#include "model/files.h"
#include "model/sectionfiles.h"
#include "model/win1252.h"
#include "pageoptions/pageoptionsdialog.h"
#include "platform/programsettings.h"
#include "progress/progressdisplay.h"
#include "shopitems/shopitemscommands.h"
#include "storage/pagestoreloader.h"
#include "storage/pagestorewriter.h"
#include "storage/pagetemplate.h"
#include "storage/projectfile.h"
#include "storage/workfolders.h"
#include "widgets/waitcursor.h"

#include <QAction>
#include <algorithm>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QThread>
#include <QToolBar>
#include <QUrl>

namespace {

constexpr int Px(double twips) { return int(twips / Geometry::TwipsPerPixel + 0.5); }

const QString ProgramCaption = QStringLiteral("Quillmarket - ");

QFont arial(double points)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    return f;
}

// The folder part of a path ("" when it has none).
QString folderOf(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

// Sends a key press and release to the control that has the focus, as if typed.
void sendKeyToFocus(int key, Qt::KeyboardModifiers modifiers)
{
    QWidget *target = QApplication::focusWidget();
    if (!target)
        return;
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

// Serves the deferred work after every user action, whatever widget it reached.
class InputWatcher : public QObject
{
public:
    InputWatcher(DeferredWork *work, QObject *parent)
        : QObject(parent), m_work(work)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::FocusIn:
            m_work->request();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    DeferredWork *m_work;
};

// The strip's grey (&H00C0C0C0), on the strip and on the bar that holds it.
const QColor StripGrey(0xC0, 0xC0, 0xC0);

class StripWidget : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), StripGrey);
    }
};

class StripBar : public QToolBar
{
public:
    using QToolBar::QToolBar;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), StripGrey);
    }
};

// What the scroll area scrolls over: the design window at the left its
// placement gives it, and room up to its right and bottom edges. The area
// itself is see-through, so the space left of the window shows the colour
// around it.
class DesignArea : public QWidget
{
public:
    DesignArea() { setObjectName(QStringLiteral("designArea")); }

    void hold(QWidget *window)
    {
        window->setParent(this);
        window->installEventFilter(this);
        fit(window);
    }
    void fit(const QWidget *window)
    {
        const QRect g = window->geometry();
        const QSize size(std::max(0, g.x() + g.width()), std::max(0, g.y() + g.height()));
        if (size != this->size())
            resize(size);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            fit(static_cast<QWidget *>(watched));
        return QWidget::eventFilter(watched, event);
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Construction: the window, its menus and its strip; then start-up.

MainWindow::MainWindow(const QString &commandLine, QWidget *parent)
    : AppWindow(parent), m_commandLine(commandLine.trimmed())
{
    setObjectName(QStringLiteral("MDIForm1"));
    setWindowTitle(QStringLiteral("Quill Market"));
    setFont(arial(8.25));

    m_measurer = new QtTextMeasurer;
    m_storesAhead = std::make_shared<StoresReadAhead>();
    m_deferred = new DeferredWork(m_state, this);
    m_deferred->setJobs({
        [this] { if (m_hooks.pastePendingSection) m_hooks.pastePendingSection(); },
        [this] { layoutWholePage(); },
        [this] { savePageStore(); },
        [this] { refreshMenus(); },
        [this] {
            m_pageList->setFocus(Qt::OtherFocusReason);
            m_pageList->showPopup();
            unsetCursor();
        },
        [this] { if (m_hooks.syncToolbar) m_hooks.syncToolbar(); },
    });
    qApp->installEventFilter(new InputWatcher(m_deferred, this));

    buildMenus();
    buildStrip();

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("designScrollArea"));
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_scrollArea->setWidgetResizable(false);
    m_scrollArea->setBackgroundRole(QPalette::Base);
    // A click in the design window moves the focus only once it is done (the
    // design window gives it to the scroll area then): none on the press.
    m_scrollArea->setFocusPolicy(Qt::TabFocus);
    setCentralWidget(m_scrollArea);
    recreateDesignWindow();

    // Edit Current Image opens the section's picture as a double click does.
    setCommand(QStringLiteral("mnuEditImage"), [this] { m_designWindow->openImage(m_state.currentSection); });

    startUp();
}

MainWindow::~MainWindow()
{
    delete m_measurer;
}

QAction *MainWindow::addEntry(QMenu *menu, const QString &name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    m_actions.insert(name, action);
    connect(action, &QAction::triggered, this, [this, name] { runCommand(name); });
    return action;
}

void MainWindow::buildMenus()
{
    QMenuBar *bar = menuBar();
    struct Entry { const char *name; const char *caption; };
    auto addMenu = [&](const char *name, const char *caption, std::initializer_list<Entry> entries) {
        QMenu *menu = bar->addMenu(QString::fromUtf8(caption));
        menu->setObjectName(QLatin1String(name));
        for (const Entry &e : entries) {
            if (!e.name)
                menu->addSeparator();
            else
                addEntry(menu, QLatin1String(e.name), QString::fromUtf8(e.caption));
        }
    };
    const Entry sep{nullptr, nullptr};
    addMenu("filemenu", "&File",
            {{"newmenu", "&New Quill Market"}, {"openmenu", "&Open"}, {"savemenu", "&Save"},
             {"menusaveas", "Save &As"}, sep, {"deletepagemenu", "&Delete This Page"},
             {"newpagemenu", "Add New &Page"}, sep, {"templatemenu", "Save Page As &Template"}, sep,
             {"previewmenu", "Pre&view Page"}, {"outputpagemenu", "Output Single P&age"},
             {"outputmenu", "Output &Website"}, sep, {"importmenu", "&Import Shop Items"},
             {"exportmenu", "&Export Shop Items"}, sep, {"exitmenu", "E&xit"}});
    addMenu("mnuEdit", "&Edit",
            {{"undomenu", "&Undo"}, sep, {"mnuEditCut", "Cu&t"}, {"mnuEditCopy", "&Copy"},
             {"mnuEditPaste", "&Paste"}, {"mnuEditDelete", "De&lete"}, sep,
             {"mnuEditSelectAll", "Select &All"}, sep, {"mnuCutSection", "Cut Sect&ion"},
             {"mnuCopySection", "Copy &Section"}, {"mnuPasteSection", "Paste Secti&on"},
             {"mnuDeleteSection", "&Delete Section"}, sep, {"mnuAddSection", "&Add Section"}});
    addMenu("optionsmenu", "&Options",
            {{"pageopsmenu", "&Page Options"}, {"sectionsmenu", "&Section Options"}, sep,
             {"dloadmenu", "Download Update"}});
    addMenu("toolsmenu", "&Tools",
            {{"linkallmenu", "&Links In This Section"}, {"linkmenu", "Link &Selected Text"}, sep,
             {"mnuInsertImage", "&Insert Image"}, {"mnuEditImage", "&Edit Current Image"},
             {"mnuRemoveImage", "&Remove Current Image"}, {"mnuRefresh", "Re&fresh Images"}, sep,
             {"salesmenu", "Sales &Report"}});
    addMenu("helpmenu", "&Help",
            {{"mnuHelpContents", "&Contents"}, {"mnuHelpIndex", "&Index"}, sep,
             {"mnuPrintManual", "&Printable Manual"}, sep, {"mnuAbout", "&About"}});

    for (const char *off : {"deletepagemenu", "templatemenu", "pageopsmenu", "sectionsmenu"})
        m_actions.value(QLatin1String(off))->setEnabled(false);
}

void MainWindow::buildStrip()
{
    // The strip along the top edge (855 twips high, grey) in a fixed tool bar.
    QToolBar *bar = new StripBar(this);
    bar->setObjectName(QStringLiteral("stripBar"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    bar->toggleViewAction()->setVisible(false);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->layout()->setContentsMargins(0, 0, 0, 0);
    bar->layout()->setSpacing(0);
    addToolBar(Qt::TopToolBarArea, bar);

    m_strip = new StripWidget;
    m_strip->setObjectName(QStringLiteral("strip"));
    m_strip->setFixedHeight(Px(855));
    m_strip->setMinimumWidth(Px(9435) + 8);
    m_strip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QPalette pal = m_strip->palette();
    pal.setColor(QPalette::Window, StripGrey);
    m_strip->setPalette(pal);
    m_strip->setFont(arial(8.25));
    bar->addWidget(m_strip);

    // The formatting toolbar's place; the editors fill it and the deferred
    // work shows it while a text editor is open.
    m_toolbarHost = new QWidget(m_strip);
    m_toolbarHost->setObjectName(QStringLiteral("toolbarHost"));
    m_toolbarHost->setGeometry(Px(1740), Px(30), Px(7695), Px(345));
    m_toolbarHost->hide();

    // The paragraph-count group's place (hidden until a section is chosen).
    m_paragraphCount = new ParagraphCountGroup(m_strip);
    m_paragraphCount->setGeometry(Px(120), Px(0), Px(1575), Px(400));
    m_paragraphCount->hide();

    m_viewButton = new QPushButton(QStringLiteral("Preview"), m_strip);
    m_viewButton->setObjectName(QStringLiteral("viewButton"));
    m_viewButton->setFont(arial(9));
    m_viewButton->setGeometry(Px(3885), Px(450), Px(1455), Px(300));
    m_viewButton->setEnabled(false);
    connect(m_viewButton, &QPushButton::clicked, this, [this] { onViewButtonClicked(); });

    m_pageList = new PageListBox(m_strip);
    m_pageList->setFont(arial(9.75));
    m_pageList->setGeometry(Px(5700), Px(420), Px(3735), Px(360));
    m_pageList->setToolTip(QStringLiteral("Choose the page to edit"));
    connect(m_pageList, &PageListBox::gotFocus, this, [this] { pagename_GotFocus(); });
    connect(m_pageList, &PageListBox::popupShown, this, [this] { m_indexChangeRanSwitch = false; });
    connect(m_pageList, &QComboBox::currentIndexChanged, this, &MainWindow::pageListIndexChanged);
    connect(m_pageList, &QComboBox::activated, this, &MainWindow::pageListActivated);

    m_progress = new ProgressDisplay(m_strip);
}

// ---------------------------------------------------------------------------
// Start-up and shut-down.

bool MainWindow::setUpWorkRoot()
{
    const QString root = WorkRootSetup::defaultWorkRoot();
    m_templateFolder = WorkRootSetup::defaultTemplateFolder();
    QDir().mkpath(root);
    QDir().mkpath(m_templateFolder);
    m_state.work = WorkFolder(root, QString());
    m_state.templatePath = m_templateFolder + QLatin1Char('/');
    const QStringList failed = WorkRootSetup::installData(root);
    return failed.isEmpty();
}

void MainWindow::startUp()
{
    m_state.busyState = Busy;
    coverDesignWindow();
    setUpWorkRoot();
    placeWindow();

    CreateFreshWorkFolder(m_state, workRoot());
    setSiteCaption(QStringLiteral("Untitled"));
    m_designWindow->setWorkFolder(m_state.work);

    m_state.currentSection = 0;
    layoutSections();
    setSiteCommandsEnabled(false);
    m_state.modified = NotModified;
    WorkRootSetup::writeVersionFile(workRoot());

    if (!m_commandLine.isEmpty()) {
        m_state.openedFromCommandLine = 1;
        m_state.saveAsFlag = 1;
        openProject(m_commandLine);
    }
    refreshMenus();
}

void MainWindow::placeWindow()
{
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        resize(1000, 700);
        return;
    }
    const QRect avail = screen->availableGeometry();
    const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const int width = qMin(1000, avail.width());
    const int height = qMax(300, avail.height() - Px(400) - titleBar);
    resize(width, height);
    move(avail.right() + 1 - width, avail.top());
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_shutDown) {
        event->accept();
        return;
    }
    const CommandScope command(this);
    runDeferredNow(); // a deletion or an edit still waiting must count
    if (viewMode() == ViewMode::PreviewShown)
        onViewButtonClicked();
    if (!askToSaveChanges()) {
        event->ignore();
        return;
    }
    shutDown();
    event->accept();
}

void MainWindow::shutDown()
{
    m_shutDown = true;
    m_state.savePath.clear();
    PageOptionsDialog::unloadIfOpen(this);
    if (!m_state.work.workName().isEmpty())
        m_state.work.removeAll();
}

bool MainWindow::askToSaveChanges()
{
    if (m_state.modified != UnsavedChanges && !m_shownPageSaveFailed)
        return true;
    const UserDialogs::Answer answer = UserDialogs::instance().question(
        this, QStringLiteral("Save changes to ") + siteName() + QLatin1Char('?'), true, UserDialogs::QuestionIcon);
    if (answer == UserDialogs::Cancel)
        return false;
    if (answer == UserDialogs::No)
        return true;
    // Yes: the Save command, which saves the page shown as the screen shows
    // it (from memory when the working folder cannot take its store). When
    // it is cancelled or fails, the caller stops and nothing is thrown away.
    return savemenu_Click();
}

// ---------------------------------------------------------------------------
// Widgets and captions.

QComboBox *MainWindow::pageList() const { return m_pageList; }

int MainWindow::pageCount() const { return m_pageList->count(); }

int MainWindow::shownPageIndex() const { return m_pageList->currentIndex(); }

QByteArray MainWindow::pageName(int index) const { return FileNames::toBytes(m_pageList->itemText(index)); }

bool MainWindow::showPage(int index, QString *error)
{
    error->clear();
    selectPage(index);
    if (m_pageList->currentIndex() == index && m_state.loadedPageName == pageName(index))
        return true;
    const QString name = m_pageList->itemText(index);
    if (m_loadFailure.isEmpty())
        *error = QStringLiteral("The page %1 could not be shown.").arg(Win1252::shownInMessage(name));
    else if (m_state.timerRequest == OutputRunning) // the page switch has not told it
        *error = lastLoadFailureMessage(name);
    return false;
}

bool MainWindow::saveShownPage(QString *error)
{
    error->clear(); // the page save has shown what went wrong
    return saveShownPage();
}

QAction *MainWindow::menuAction(const QString &objectName) const { return m_actions.value(objectName); }

const TextMeasurer &MainWindow::measurer() const { return *m_measurer; }

ViewMode MainWindow::viewMode() const
{
    const QString caption = m_viewButton->text();
    if (caption.compare(QLatin1String("Design"), Qt::CaseInsensitive) == 0)
        return ViewMode::PreviewShown;
    if (caption.compare(QLatin1String("Cancel"), Qt::CaseInsensitive) == 0)
        return ViewMode::UpdatePageShown;
    return ViewMode::DesignShown;
}

void MainWindow::setSiteCaption(const QString &text)
{
    setWindowTitle(ProgramCaption + text);
}

void MainWindow::setSiteCommandsEnabled(bool on)
{
    m_siteCommandsEnabled = on;
    refreshMenus();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    positionPageForm();
}

// ---------------------------------------------------------------------------
// Menus and the deferred work.

void MainWindow::setCommand(const QString &menuName, std::function<void()> handler)
{
    if (handler)
        m_commands.insert(menuName, std::move(handler));
    else
        m_commands.remove(menuName);
    refreshMenus();
}

void MainWindow::requestDeferred() { m_deferred->request(); }

void MainWindow::runDeferredNow() { m_deferred->runNow(); }

void MainWindow::refreshMenus()
{
    if (!m_viewButton)
        return;
    MenuInputs in;
    in.pageShown = !m_pageList->currentText().isEmpty();
    in.siteCommands = m_siteCommandsEnabled;
    // Without a page shown (after Open or New site) there is nothing to lock.
    in.pageCommandsLocked = m_pageCommandsLocked && in.pageShown;
    switch (viewMode()) {
    case ViewMode::DesignShown: in.view = MenuInputs::Design; break;
    case ViewMode::PreviewShown: in.view = MenuInputs::Preview; break;
    case ViewMode::UpdatePageShown: in.view = MenuInputs::UpdatePage; break;
    }
    if (m_hooks.browserVisible && m_hooks.browserVisible() && in.view == MenuInputs::Design)
        in.view = MenuInputs::UpdatePage; // a browser shown without the preview caption
    in.currentSection = m_state.currentSection;
    in.secondSlotInUse = m_page.slot(1).boxVisible;
    in.sectionHasImage = Page::isSlot(m_state.currentSection)
                         && !m_page.slot(m_state.currentSection).imageFile().isEmpty();
    in.textEditorOpen = m_hooks.textEditorOpen && m_hooks.textEditorOpen();
    in.undoSetByEditor = m_actions.value(QStringLiteral("undomenu"))->isEnabled();
    in.selectedTextLength = m_hooks.selectedTextLength ? m_hooks.selectedTextLength() : -1;
    for (const QString &name : MenuState::builtInEntries())
        in.available.insert(name);
    for (auto it = m_commands.cbegin(); it != m_commands.cend(); ++it)
        in.available.insert(it.key());
    if (m_hooks.showPreview)
        in.available.insert(QStringLiteral("previewmenu"));
    if (m_hooks.applySectionAgain)
        in.available.insert(QStringLiteral("mnuRefresh"));

    const MenuState out = MenuState::compute(in);
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        it.value()->setEnabled(out.isEnabled(it.key()));
    m_viewButton->setEnabled(out.viewButtonEnabled);
    m_pageList->setEnabled(out.pageListEnabled);
    m_toolbarHost->setVisible(out.toolbarVisible);
    if (out.hideParagraphCount)
        m_paragraphCount->hide();
    if (m_designWindow)
        m_designWindow->setSelection(out.sectionSelected ? m_state.currentSection : Slots::NoSection);
}

void MainWindow::runCommand(const QString &name)
{
    const CommandScope command(this);
    // Commands other parts of the program have given the main window.
    if (const auto it = m_commands.constFind(name); it != m_commands.cend()) {
        const auto handler = it.value(); // the handler may replace itself
        handler();
        requestDeferred();
        return;
    }
    if (name == QLatin1String("newmenu")) newmenu_Click();
    else if (name == QLatin1String("openmenu")) openmenu_Click();
    else if (name == QLatin1String("savemenu")) savemenu_Click();
    else if (name == QLatin1String("menusaveas")) menusaveas_Click();
    else if (name == QLatin1String("deletepagemenu")) deletepagemenu_Click();
    else if (name == QLatin1String("newpagemenu")) newpagemenu_Click();
    else if (name == QLatin1String("templatemenu")) templatemenu_Click();
    else if (name == QLatin1String("previewmenu")) onViewButtonClicked();
    else if (name == QLatin1String("exitmenu")) close();
    else if (name == QLatin1String("pageopsmenu")) pageopsmenu_Click();
    else if (name == QLatin1String("mnuRefresh")) mnuRefresh_Click();
    else if (name == QLatin1String("importmenu")) {
        WaitCursor wait;
        ShopItemsCommands::importItems(this);
    } else if (name == QLatin1String("exportmenu")) {
        WaitCursor wait;
        ShopItemsCommands::exportItems(this);
    } else if (name == QLatin1String("undomenu")) sendKeyToFocus(Qt::Key_Z, Qt::ControlModifier);
    else if (name == QLatin1String("mnuEditCut")) sendKeyToFocus(Qt::Key_X, Qt::ControlModifier);
    else if (name == QLatin1String("mnuEditCopy")) sendKeyToFocus(Qt::Key_C, Qt::ControlModifier);
    else if (name == QLatin1String("mnuEditPaste")) sendKeyToFocus(Qt::Key_V, Qt::ControlModifier);
    else if (name == QLatin1String("mnuEditDelete")) sendKeyToFocus(Qt::Key_Delete, Qt::NoModifier);
    else if (name == QLatin1String("mnuEditSelectAll")) {
        if (m_hooks.selectAll)
            m_hooks.selectAll();
    } else if (name == QLatin1String("dloadmenu")) HelpCommands::downloadUpdate(this);
    else if (name == QLatin1String("salesmenu")) HelpCommands::salesReport(this);
    else if (name == QLatin1String("mnuHelpContents")) HelpCommands::contents(this);
    else if (name == QLatin1String("mnuHelpIndex")) HelpCommands::index(this);
    else if (name == QLatin1String("mnuPrintManual")) HelpCommands::printableManual(this);
    else if (name == QLatin1String("mnuAbout")) HelpCommands::about(this);
    requestDeferred();
}

// ---------------------------------------------------------------------------
// The page list and the page switch.

void MainWindow::ListSubDirs(const QString &folder)
{
    // The rule the project packer lists by, through the folder opened as
    // one of its own: every page listed here is saved. The folder gives them
    // in its own order, not the list's: they are sorted once, not each
    // looked for its place.
    QString unlisted;
    QStringList names = PageStoreFiles(folder, &unlisted);
    if (!unlisted.isEmpty()) {
        UserDialogs::instance().message(this, QStringLiteral("Cannot read the folder %1\r\n\r\n%2")
                                                  .arg(Win1252::shownInMessage(QDir::toNativeSeparators(folder)),
                                                       unlisted));
        return;
    }
    for (QString &entry : names)
        entry.chop(4); // ".qmt"
    m_pageList->setNamesSorted(names);
    refreshMenus();
}

int MainWindow::addPageEntry(const QString &pageName)
{
    const int at = m_pageList->addSorted(pageName);
    refreshMenus();
    return at;
}

void MainWindow::removePageEntry(const QString &pageName)
{
    const int at = m_pageList->indexOfName(pageName);
    if (at < 0)
        return;
    const QSignalBlocker block(m_pageList);
    const bool chosen = at == m_pageList->currentIndex();
    m_pageList->removeItem(at);
    if (chosen)
        m_pageList->setCurrentIndex(-1);
    refreshMenus();
}

void MainWindow::selectPage(int index)
{
    // The callers from code have saved the page shown where it must be.
    const QScopedValueRollback<bool> fromCode(m_selectingFromCode, true);
    if (index == m_pageList->currentIndex()) {
        pagename_Click(); // choosing the entry already chosen switches all the same
        return;
    }
    m_pageList->setCurrentIndex(index); // runs the switch
}

void MainWindow::selectPage(const QString &pageName)
{
    selectPage(m_pageList->indexOfName(pageName));
}

void MainWindow::pageListIndexChanged(int)
{
    const CommandScope command(this);
    // A change of the chosen entry (by the user or by code) switches pages;
    // the activation that follows a user's choice must not switch again.
    m_indexChangeRanSwitch = true;
    if (!m_selectingFromCode)
        requestSaveOfPageLeft();
    pagename_Click();
}

void MainWindow::pageListActivated(int)
{
    const CommandScope command(this);
    if (m_indexChangeRanSwitch) {
        m_indexChangeRanSwitch = false;
        return;
    }
    requestSaveOfPageLeft();
    pagename_Click(); // the user chose the entry that was already chosen
}

void MainWindow::requestSaveOfPageLeft()
{
    // A choice in the page list saves the page shown first, as the list's
    // focus does; the focus does not always reach the list first (a window
    // the window system has not made active, a list that has the focus
    // already), and the switch must not lose the page's edits then.
    if (m_state.timerRequest == OutputRunning)
        return;
    if (m_state.timerRequest == SavePage && !m_state.pageToSave.isEmpty())
        return; // the focus has asked for it
    const QByteArray shown = m_state.loadedPageName;
    if (shown.isEmpty() || m_pageList->indexOfName(FileNames::fromBytes(shown)) < 0)
        return; // no page shown, or it was deleted or renamed
    m_state.pageToSave = shown;
    m_state.timerRequest = SavePage;
}

void MainWindow::pagename_GotFocus()
{
    const QString text = m_pageList->currentText();
    m_state.loadedPageName = FileNames::toBytes(text);
    if (!text.isEmpty() && m_state.timerRequest != OutputRunning) {
        m_state.pageToSave = FileNames::toBytes(text);
        m_state.timerRequest = SavePage;
        requestDeferred();
    }
    m_state.currentSection = Slots::NoSection;
    // With no section chosen the editor in use would write to no paragraph:
    // it goes away until a paragraph is opened again.
    if (m_hooks.hideEditor)
        m_hooks.hideEditor();
}

void MainWindow::pagename_Click()
{
    // Back to the design view, with the page commands usable again.
    if (m_hooks.hideBrowser)
        m_hooks.hideBrowser();
    m_pageCommandsLocked = false;
    m_viewButton->setText(QStringLiteral("Preview"));
    m_actions.value(QStringLiteral("previewmenu"))->setText(QStringLiteral("Preview"));
    m_page.windowWidth = Geometry::FullBoxWidth;
    if (m_hooks.hideEditor)
        m_hooks.hideEditor();

    m_state.busyState = Busy;
    const bool outputRunning = m_state.timerRequest == OutputRunning;
    WaitCursor wait(!outputRunning);

    const QString name = m_pageList->currentText();
    QStringList warnings;
    m_loadFailure.clear();
    m_loadFailureUnread = false;
    if (!name.isEmpty()) {
        m_siteCommandsEnabled = true;
        // A save of the page being left that is still waiting is written
        // before its section files go.
        if (m_state.timerRequest == SavePage) {
            const QByteArray left = m_state.pageToSave;
            // Served here: the deferred work that runs while a message about
            // it is up must not try it once more.
            m_state.timerRequest = NoRequest;
            const bool saved = savePageStore();
            m_state.pageToSave.clear();
            if (!saved) {
                // Its edits live only in the section files now: stay on it.
                const QSignalBlocker block(m_pageList);
                m_pageList->setCurrentIndex(m_pageList->indexOfName(FileNames::fromBytes(left)));
                m_state.busyState = Idle;
                refreshMenus();
                return;
            }
        }
        // The load replaces the section files and pictures of the page left.
        m_shownPageSaveFailed = false;
        QString unread;
        warnings = loadShownPage(&m_loadFailure, &unread);
        const QString storeFile = FileNames::pageStoreFile(FileNames::toBytes(name));
        if (!unread.isEmpty()) {
            m_loadFailure = unread;
            m_loadFailureUnread = true;
            m_unreadStores.insert(storeFile);
        } else {
            m_unreadStores.remove(storeFile);
        }
        if (!m_loadFailure.isEmpty()) {
            // Its working files are not whole, or its store could not be
            // read: the page is not shown, so nothing saves its store from
            // what the load left, and the store stays as it is.
            dropPageNotLoaded();
            warnings.clear();
            if (!outputRunning) // an output run names the page among those it could not write
                warnings << lastLoadFailureMessage(name);
        } else {
            m_designWindow->setCoverVisible(false);
        }
        m_pageType = SetPageType(m_page);
        FitWindowToLoadedPage(m_page);
    }

    PageOptionsDialog::unloadIfOpen(this);

    // Park the editor on the hidden slot 100.
    if (m_hooks.parkEditor)
        m_hooks.parkEditor();
    if (m_hooks.hideEditor)
        m_hooks.hideEditor();
    LayOutLoadedPage(m_page, m_state, *m_measurer, m_designWindow->layoutHooks());
    m_designWindow->refresh();
    wait.release();
    m_state.loadedPageName = FileNames::toBytes(m_pageList->currentText());

    positionPageForm();
    refreshMenus();
    requestDeferred();
    // What the load found wrong, once the page is in place.
    if (!warnings.isEmpty() && m_loadFailure.isEmpty() && m_beforeLoadWarnings && m_beforeLoadWarnings()) {
        pagename_Click(); // loaded again, counting from what the pages before left
        return;
    }
    for (const QString &warning : warnings)
        UserDialogs::instance().message(this, warning, UserDialogs::WarningIcon);
    Q_EMIT pageSwitched();
}

// ---------------------------------------------------------------------------
// The page shown and its store.

bool MainWindow::savePageStore()
{
    if (m_state.pageToSave.isEmpty())
        return true;
    const bool shownPage = m_state.pageToSave == m_state.loadedPageName;
    // Section files whose writes failed need no writing first: the store,
    // like every reader of them, takes what the working folder keeps.
    QString error;
    if (!SavePageStore(m_page, m_state, &error)) {
        if (shownPage)
            m_shownPageSaveFailed = true;
        tellPageSaveFailure(error);
        return false;
    }
    if (shownPage)
        m_shownPageSaveFailed = false;
    return true;
}

void MainWindow::tellPageSaveFailure(const QString &message)
{
    // Within one command the first failure speaks for the saves after it.
    const bool told = m_commandDepth > 0 && m_pageSaveFailureTold;
    if (m_commandDepth > 0)
        m_pageSaveFailureTold = true;
    if (!told)
        UserDialogs::instance().message(this, message, UserDialogs::WarningIcon);
}

bool MainWindow::saveShownPage()
{
    m_state.pageToSave = FileNames::toBytes(m_pageList->currentText());
    const bool ok = savePageStore();
    m_state.pageToSave.clear();
    return ok;
}

PageLoadHooks MainWindow::loadHooks()
{
    return PageSwitchLoadHooks(*m_measurer, m_designWindow->layoutHooks(), workRoot(), m_state.filesInMemory);
}

// The texts of the page about to be loaded are measured side by side before
// the load lays it out; during an output run the pages after it are measured
// in the background meanwhile, a few pages ahead of the run, and their stores
// are kept for their switches.
static void measurePagesAhead(const TextMeasurer &measurer, const ProgramState &state, const QComboBox *pageList,
                              const std::shared_ptr<StoresReadAhead> &storesAhead)
{
    const WorkFolder work = state.work;
    auto storeTexts = [work](const QByteArray &name, const std::shared_ptr<StoresReadAhead> &keep) {
        if (!FileNames::isSafeName(name) || !work.isValid())
            return QList<TextMeasurer::Request>();
        // Read through the working folder, as the page switch reads it.
        const QString file = FileNames::pageStoreFile(name);
        std::optional<QByteArray> store;
        if (keep)
            store = keep->read(work, file);
        else if (WorkFileRead read = work.read(file); read.status == WorkFileRead::Status::Read)
            store = std::move(read.bytes);
        if (!store)
            return QList<TextMeasurer::Request>();
        if (keep)
            ReadPicturesAhead(work, *store);
        return StoredPageTexts(*store);
    };
    const int index = pageList->currentIndex();
    if (state.timerRequest == OutputRunning && state.outputSingleFlag == 0) {
        const int ahead = std::max(1, QThread::idealThreadCount() - 1);
        for (int k = index == 0 ? 1 : index + ahead; k <= index + ahead && k < pageList->count(); ++k) {
            const QByteArray name = FileNames::toBytes(pageList->itemText(k));
            measurer.measureInBackground([storeTexts, name, storesAhead] { return storeTexts(name, storesAhead); });
        }
        if (index > 0)
            return; // measured in the background since an earlier page of the run
    }
    measurer.measureAhead(storeTexts(FileNames::toBytes(pageList->currentText()), nullptr));
}

MainWindow::CommandScope::CommandScope(MainWindow *window) : m_window(window)
{
    ++m_window->m_commandDepth;
}

MainWindow::CommandScope::~CommandScope()
{
    if (--m_window->m_commandDepth == 0)
        m_window->m_pageSaveFailureTold = false;
}

QString MainWindow::pageNotReadMessage(const QString &pageName, const QString &reason)
{
    return QStringLiteral("The page %1 could not be loaded: %2\r\n\r\nIts page store could not be read. The page is "
                          "kept as it is on disk; choose it again once the problem is solved.")
        .arg(Win1252::shownInMessage(pageName), reason);
}

QString MainWindow::lastLoadFailureMessage(const QString &pageName) const
{
    if (m_loadFailure.isEmpty())
        return QString();
    return m_loadFailureUnread ? pageNotReadMessage(pageName, m_loadFailure)
                               : pageNotLoadedMessage(pageName, m_loadFailure);
}

QString MainWindow::pageNotLoadedMessage(const QString &pageName, const QString &reason)
{
    return QStringLiteral("The page %1 could not be loaded: %2\r\n\r\nIts files could not be written into the working "
                          "folder. The page is kept as it was saved; choose it again once the problem is solved.")
        .arg(Win1252::shownInMessage(pageName), reason);
}

void MainWindow::dropPageNotLoaded()
{
    // What the load wrote of it goes; the page list shows no page, as after
    // Open, and the design window is covered.
    m_state.work.clearSectionFiles();
    m_state.work.clearImages();
    m_page = Page();
    {
        const QSignalBlocker block(m_pageList);
        m_pageList->setCurrentIndex(-1);
    }
    m_state.loadedPageName.clear();
    m_shownPageSaveFailed = false;
    recreateDesignWindow();
    coverDesignWindow();
}

QStringList MainWindow::loadShownPage(QString *unwritten, QString *unread)
{
    const QByteArray name = FileNames::toBytes(m_pageList->currentText());
    measurePagesAhead(*m_measurer, m_state, m_pageList, m_storesAhead);
    // An output run has read the store already when the file has not changed since.
    std::optional<QByteArray> store;
    if (m_state.timerRequest == OutputRunning && FileNames::isSafeName(name) && m_state.work.isValid())
        store = m_storesAhead->take(m_state.work, FileNames::pageStoreFile(name));
    else {
        m_storesAhead->clear();
        SectionPicture::forgetReadAhead();
    }
    const QStringList warnings = store ? LoadPageFromBytes(m_page, m_state, *store, loadHooks(), unwritten)
                                       : LoadPage(m_page, m_state, name, loadHooks(), unwritten, unread);
    recreateDesignWindow();
    m_scrollArea->verticalScrollBar()->setValue(0); // the page is shown from its top
    return warnings;
}

void MainWindow::layoutSections()
{
    LayoutSections(m_page, m_state, *m_measurer, m_designWindow->layoutHooks());
    m_designWindow->refresh();
}

void MainWindow::layoutWholePage()
{
    LayoutWholePage(m_page, m_state, *m_measurer, m_designWindow->layoutHooks());
    m_designWindow->refresh();
}

// ---------------------------------------------------------------------------
// The design window.

void MainWindow::coverDesignWindow()
{
    m_designWindow->setCoverVisible(true);
}

void MainWindow::recreateDesignWindow()
{
    if (!m_designWindow) {
        auto *area = new DesignArea;
        m_scrollArea->setWidget(area);
        area->setAutoFillBackground(false);
        m_designWindow = new DesignWindow;
        m_designWindow->setPage(&m_page);
        area->hold(m_designWindow);
        connect(m_designWindow, &DesignWindow::coverLinkClicked, this,
                [] { QDesktopServices::openUrl(QUrl(ProgramSettings::productPageAddress())); });
    }
    m_designWindow->setWorkFolder(m_state.work);
    m_designWindow->refresh();
    positionPageForm();
}

void MainWindow::clearDesignForNewPage()
{
    const PageSettings kept = m_page.settings;
    m_page = Page();
    m_page.settings = kept;
    recreateDesignWindow();
    positionPageForm();
    PageSettings &s = m_page.settings;
    s.backgroundImage.clear();
    s.pageTitle.clear();
    s.pageDescription.clear();
    s.metaNames.clear();
}

void MainWindow::positionPageForm()
{
    if (!m_designWindow)
        return;
    const PagePlacement placement = m_designWindow->positionPageForm(
        QSizeF(width() * Geometry::TwipsPerPixel, height() * Geometry::TwipsPerPixel));
    // The frame around the design window shows the page colour, and light
    // grey around the preview.
    const qint32 color = placement.greyMainBackground ? PreviewBackgroundColor : m_page.settings.backgroundColor;
    QPalette pal = m_scrollArea->viewport()->palette();
    pal.setColor(QPalette::Window, QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
    m_scrollArea->viewport()->setPalette(pal);
    m_scrollArea->viewport()->setBackgroundRole(QPalette::Window);
    m_scrollArea->viewport()->setAutoFillBackground(true);
    // The window stands where the placement put it, from the scroll area's left.
    if (auto *area = dynamic_cast<DesignArea *>(m_scrollArea->widget()))
        area->fit(m_designWindow);
}

// ---------------------------------------------------------------------------
// Site commands.

bool MainWindow::savemenu_Click()
{
    const bool ask = m_state.savePath.isEmpty() || m_state.saveAsFlag == 1 || !m_commandLine.isEmpty();
    QString path = m_state.savePath;
    if (ask) {
        FileDialogRequest request;
        request.title = QStringLiteral("Save Quillmarket File");
        request.filter = QStringLiteral("Quillmarket Files (*.qmp)");
        request.confirmOverwrite = false; // the program asks itself, below
        const bool proposeLast = m_dialogFileName.endsWith(QLatin1String(".qmp"), Qt::CaseInsensitive);
        request.startFolder = fileDialogFolder();
        request.fileName = proposeLast ? QFileInfo(m_dialogFileName).fileName() : QString();
        path = UserDialogs::instance().chooseFileToSave(this, request);
        fileDialogUsed(request, path);
        if (path.isEmpty()) {
            m_state.saveAsFlag = 0;
            return false;
        }
        // A name typed without the extension gets it, so the working folder
        // is named after the name as typed.
        if (!path.endsWith(QLatin1String(".qmp"), Qt::CaseInsensitive))
            path += QStringLiteral(".qmp");
        // The working folder is named after the file: a name that would give
        // no name, or a hidden one, is refused before anything is asked.
        const QString baseName = QFileInfo(path).fileName().chopped(4);
        if (baseName.isEmpty() || baseName.startsWith(QLatin1Char('.'))
            || !FileNames::isSafeName(FileNames::toBytes(baseName))) {
            UserDialogs::instance().message(this, QStringLiteral("Please choose another file name."),
                                            UserDialogs::WarningIcon);
            m_state.saveAsFlag = 0;
            return false;
        }
        if (!UserDialogs::instance().replaceAllowed(this, path)) {
            m_state.saveAsFlag = 0;
            return false;
        }
        m_dialogFileName = path;
    }

    WaitCursor wait;
    const QString previousPath = m_state.savePath;
    m_state.savePath = path;
    QString error;
    const QString previousWorkName = m_state.work.workName();
    QString storeNotWritten;
    if (!SaveSite(m_page, m_state, FileNames::toBytes(m_pageList->currentText()), &error, m_unreadStores.values(),
                  &storeNotWritten)) {
        m_state.savePath = previousPath;
        // The working folder normally has its old name back; should it have
        // kept the new one, the captions and the design window follow it.
        m_designWindow->setWorkFolder(m_state.work);
        if (m_state.work.workName() != previousWorkName)
            setSiteCaption(siteName());
        wait.release();
        UserDialogs::instance().message(this, error, UserDialogs::WarningIcon);
        return false;
    }
    // The project holds the page shown as the screen shows it, even where
    // its store in the working folder could not be written.
    m_shownPageSaveFailed = false;
    m_designWindow->setWorkFolder(m_state.work);
    setSiteCaption(siteName());
    refreshMenus();
    // The working folder's store of it is older: the user hears of it once.
    if (!storeNotWritten.isEmpty()) {
        wait.release();
        tellPageSaveFailure(storeNotWritten);
    }
    return true;
}

void MainWindow::fileDialogUsed(const FileDialogRequest &request, const QString &chosen)
{
    if (!chosen.isEmpty()) {
        m_dialogFileName = chosen;
        return;
    }
    // Cancelled: the dialog keeps the name it was given (none when it was
    // given none) and the folder it was to open in.
    const QString folder = request.startFolder.isEmpty() ? fileDialogFolder() : request.startFolder;
    m_dialogFileName = folder + QLatin1Char('/') + request.fileName;
}

QString MainWindow::fileDialogFolder() const
{
    // A folder deleted since (the project's, the dialog's last) gives way to
    // the nearest folder of it that still exists when the dialog opens.
    if (!m_dialogFileName.isEmpty())
        return QFileInfo(m_dialogFileName).absolutePath();
    // A project named on the command line counts as well: it is savePath
    // once opened, relative to the current folder as it was typed.
    if (!m_state.savePath.isEmpty())
        return QFileInfo(m_state.savePath).absolutePath();
    return QDir::homePath();
}

bool MainWindow::menusaveas_Click()
{
    m_state.saveAsFlag = 1;
    return savemenu_Click();
}

void MainWindow::openmenu_Click()
{
    if (viewMode() == ViewMode::PreviewShown)
        onViewButtonClicked();
    if (!askToSaveChanges())
        return;
    FileDialogRequest request;
    request.title = QStringLiteral("Open Quillmarket File");
    request.filter = QStringLiteral("Quillmarket Files (*.qmp)");
    // The project's folder; for a site never saved, where the dialog was
    // last, else the home folder.
    request.startFolder =
        m_state.savePath.isEmpty() ? fileDialogFolder() : QFileInfo(m_state.savePath).absolutePath();
    const QString path = UserDialogs::instance().chooseFileToOpen(this, request);
    fileDialogUsed(request, path);
    if (path.isEmpty())
        return;
    openProject(path);
}

void MainWindow::newmenu_Click()
{
    if (viewMode() == ViewMode::PreviewShown)
        onViewButtonClicked();
    if (!askToSaveChanges())
        return;
    m_state.savePath.clear();
    m_unreadStores.clear();
    layoutSections();

    m_state.work.removeAll();
    {
        const QSignalBlocker block(m_pageList);
        m_pageList->clear();
    }
    m_state.loadedPageName.clear();
    m_shownPageSaveFailed = false;
    if (!CreateFreshWorkFolder(m_state, workRoot()))
        m_state.work.setWorkName(QString());
    setSiteCaption(QStringLiteral("Untitled"));
    m_designWindow->setWorkFolder(m_state.work);
    coverDesignWindow();
    m_state.modified = NotModified;
    setSiteCommandsEnabled(false);
    newpagemenu_Click();
}

void MainWindow::newpagemenu_Click()
{
    saveShownPage();
    if (m_hooks.hideEditor)
        m_hooks.hideEditor();
    PageOptionsDialog::showNewPage(this);
}

void MainWindow::pageopsmenu_Click()
{
    if (m_hooks.hideEditor)
        m_hooks.hideEditor();
    PageOptionsDialog::showOptions(this);
    requestDeferred();
}

void MainWindow::mnuRefresh_Click()
{
    if (!m_hooks.applySectionAgain)
        return;
    // Every section with an image is applied again, reading its image anew.
    int slot = 0;
    for (; slot < Slots::Count && m_page.slot(slot).boxVisible; ++slot) {
        if (m_page.slot(slot).imageFile().isEmpty())
            continue;
        m_state.currentSection = qint16(slot);
        m_hooks.applySectionAgain();
        m_designWindow->refresh();
    }
    // Then the page's last section is chosen, its editor put away.
    if (m_hooks.openParagraph && slot > 0)
        m_hooks.openParagraph(slot - 1, 2);
    if (m_hooks.hideEditor)
        m_hooks.hideEditor();
    if (m_hooks.unloadSectionOptions)
        m_hooks.unloadSectionOptions();
    requestDeferred();
}

void MainWindow::deletepagemenu_Click()
{
    m_paragraphCount->hide();
    m_toolbarHost->hide();
    deleteShownPage();
    PageOptionsDialog::unloadIfOpen(this);
    requestDeferred();
}

void MainWindow::templatemenu_Click()
{
    // The store is current even when the dialog is cancelled; a page that
    // cannot be saved makes no template.
    if (!saveShownPage())
        return;
    FileDialogRequest request;
    request.title = QStringLiteral("Save Quillmarket Template");
    request.filter = QStringLiteral("Quillmarket Templates (*.qtp)");
    request.confirmOverwrite = false; // the program asks itself, below
    request.startFolder = folderOf(m_state.templatePath);
    if (request.startFolder.isEmpty())
        request.startFolder = fileDialogFolder();
    const QString path = UserDialogs::instance().chooseFileToSave(this, request);
    fileDialogUsed(request, path);
    if (path.isEmpty() || !UserDialogs::instance().replaceAllowed(this, path))
        return;
    WaitCursor wait;
    QString error;
    if (!SavePageAsTemplate(m_page, m_state, FileNames::toBytes(m_pageList->currentText()), path, &error)) {
        wait.release();
        UserDialogs::instance().message(this, error, UserDialogs::WarningIcon);
    }
}

void MainWindow::onViewButtonClicked()
{
    const ViewMode mode = viewMode();
    if (mode == ViewMode::UpdatePageShown) {
        m_viewButton->setText(QStringLiteral("Preview"));
        if (m_hooks.hideBrowser)
            m_hooks.hideBrowser();
        refreshMenus();
        return;
    }
    if (m_state.timerRequest != OutputRunning && m_state.timerRequest != OutputDone) {
        m_state.outputFolder = m_state.work.path();
        m_state.work.create();
        m_state.work.createImagesFolder();
    }
    if (mode == ViewMode::PreviewShown) {
        if (m_hooks.parkEditor)
            m_hooks.parkEditor();
        if (m_hooks.hideEditor)
            m_hooks.hideEditor();
        m_page.windowWidth = Geometry::FullBoxWidth;
        pagename_Click(); // reloads the page and shows the design view
        positionPageForm();
        return;
    }
    previewShownPage();
}

MainWindow::PreviewOutcome MainWindow::previewShownPage()
{
    if (!m_hooks.showPreview)
        return PreviewOutcome::NotWritten;
    WaitCursor wait(m_state.timerRequest != OutputRunning);
    if (!saveShownPage())
        return PreviewOutcome::NotSaved;
    const bool written = m_hooks.showPreview();
    previewDone(written);
    return written ? PreviewOutcome::Written : PreviewOutcome::NotWritten;
}

void MainWindow::setDesignAreaDrawn(bool drawn)
{
    m_scrollArea->setUpdatesEnabled(drawn);
}

void MainWindow::previewDone(bool written)
{
    if (written) {
        // The page commands stay locked until the preview is closed, even
        // when the update page is shown over it and closed again.
        m_pageCommandsLocked = true;
        setViewCaption(QStringLiteral("Design"));
    }
    positionPageForm();
    refreshMenus();
}

void MainWindow::setViewCaption(const QString &caption)
{
    m_viewButton->setText(caption);
    m_actions.value(QStringLiteral("previewmenu"))->setText(caption);
}

void MainWindow::hideEditorAndParagraphCount()
{
    if (m_hooks.hideEditor)
        m_hooks.hideEditor();
    m_paragraphCount->hide();
}

void MainWindow::closePageOptions()
{
    PageOptionsDialog::unloadIfOpen(this);
}

QString MainWindow::pageNotDeletedMessage(const QString &pageName, const QString &reason)
{
    return QStringLiteral("The page %1 could not be deleted: %2\r\n\r\nThe page is kept as it is.")
        .arg(Win1252::shownInMessage(pageName), reason);
}

bool MainWindow::deleteShownPage()
{
    const QString name = m_pageList->currentText();
    if (name.isEmpty())
        return false;
    if (UserDialogs::instance().question(this, QStringLiteral("Are you sure you want to delete this page?"), false,
                                         UserDialogs::QuestionIcon)
        != UserDialogs::Yes)
        return false;
    // The page store is the page; the section files are the page shown, and
    // may hold edits its store has not taken yet (it is written at the next
    // switch or save). So the store goes first, and a store that cannot be
    // deleted keeps the page as it was: listed, shown, and saved whole by
    // the next Save.
    QString why;
    if (!m_state.work.removeFile(FileNames::pageStoreFile(FileNames::toBytes(name)), &why)) {
        UserDialogs::instance().message(this, pageNotDeletedMessage(name, why), UserDialogs::WarningIcon);
        return false;
    }
    coverDesignWindow();
    m_state.work.clearSectionFiles();
    m_shownPageSaveFailed = false;
    removePageEntry(name);
    // The deletion is a change of the site: it is marked at once (and again
    // by the deferred work, which serves PageDeleted).
    m_state.busyState = PageDeleted;
    m_state.modified = UnsavedChanges;
    m_siteCommandsEnabled = true;
    if (m_hooks.hideEditor)
        m_hooks.hideEditor();
    for (int i = 0; i < Slots::MaxStored; ++i)
        m_page.slot(i).boxVisible = false;
    m_state.currentSection = Slots::NoSection;
    m_paragraphCount->hide();
    refreshMenus();
    // The cover stands over the whole screen; the design window takes its
    // height and the focus.
    if (const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        m_page.windowHeight = float(screen->geometry().height() * Geometry::TwipsPerPixel);
    m_designWindow->refresh();
    m_designWindow->setFocus();
    requestDeferred();
    return true;
}

bool MainWindow::openProject(const QString &path)
{
    m_state.openedFromCommandLine = 0;
    WaitCursor wait;
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return false; // nothing to open: the site stays as it was
    QStringList warnings;
    QString error;
    if (!OpenSite(m_state, path, &warnings, &error)) {
        wait.release();
        UserDialogs::instance().message(this, error, UserDialogs::WarningIcon);
        return false;
    }
    setSiteCaption(siteName());
    m_shownPageSaveFailed = false;
    m_unreadStores.clear();
    {
        const QSignalBlocker block(m_pageList);
        m_pageList->clear();
        m_pageList->setCurrentIndex(-1);
    }
    ListSubDirs(m_state.work.path() + QLatin1Char('/'));
    m_designWindow->setWorkFolder(m_state.work);
    m_scrollArea->verticalScrollBar()->setValue(0);
    coverDesignWindow();
    m_state.modified = JustOpened;
    m_siteCommandsEnabled = true;
    if (m_hooks.unloadSectionOptions)
        m_hooks.unloadSectionOptions();
    if (m_hooks.hideEditor)
        m_hooks.hideEditor();
    refreshMenus();
    requestDeferred();
    wait.release();
    for (const QString &warning : warnings)
        UserDialogs::instance().message(this, warning, UserDialogs::WarningIcon);
    return true;
}
