// The view button, the preview and the output commands in the main window
// (offscreen, with the embedded browser), over the three-page fixture project.
#include "previewtestsession.h"

#include "support/artefacts.h"
#include "support/irregularfiles.h"
#include "support/uidriver.h"

#include "design/designwindow.h"
#include "pageoptions/pageoptionsdialog.h"
#include "progress/progressdisplay.h"
#include "platform/programsettings.h"
#include "model/files.h"
#include "model/filestesting.h"
#include "model/win1252.h"
#include "output/outputrun.h"
#include "output/pagewriter.h"
#include "storage/pagestorefields.h"
#include "storage/pagestorereader.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QWebEngineView>
#include <QtTest>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

using PreviewTest::Session;

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

const QColor StripGrey(0xC0, 0xC0, 0xC0);

// What the window shows on the screen: the backing store the window system
// was given, not a drawing made for the asking.
QImage onScreen(QWidget &window)
{
    return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// A point inside the design area, in the main window.
QPoint designPoint(MainWindow &w)
{
    QWidget *area = w.designScrollArea();
    return area->mapTo(&w, QPoint(area->width() / 2, area->height() / 2));
}

const QString DuplicateWarningTail = QStringLiteral(
    " has shopping items with duplicate or blank item codes.\r\n\r\n"
    "Please correct this as it will cause problems when operating the shopping cart.");

// A JFIF picture the design view shows but whose frame is extended sequential
// (FF C1): the size reader calls it "Not a valid JPG file".
QByteArray extendedSequentialJpeg(int width, int height)
{
    QByteArray bytes = FixtureProject::jpeg(width, height, 0xff3366aa);
    const qsizetype frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    if (frame > 0)
        bytes[frame + 1] = char(0xC1);
    return bytes;
}

// Two pages, each with a design section showing such a picture.
bool writeBrokenPictureSite(const QString &projectPath)
{
    QTemporaryDir scratch;
    const WorkFolder work(scratch.path(), QStringLiteral("broken.1000"));
    if (!scratch.isValid() || !work.create() || !work.createImagesFolder())
        return false;
    bool ok = true;
    const QList<QPair<QByteArray, QByteArray>> pages{{"index.html", "first.jpg"}, {"news.html", "second.jpg"}};
    for (const auto &[name, picture] : pages) {
        Page page;
        page.settings.pageWidth = "600";
        SectionSlot &s = FixtureProject::section(page, 0);
        FixtureProject::text(work, s, 0, 1, "Our news");
        s.bar.caption = picture;
        ok &= FixtureProject::put(work.imagePath(picture), extendedSequentialJpeg(40, 20));
        ok &= FixtureProject::store(work, page, name);
    }
    return ok && WriteProjectFile(work, projectPath);
}

// A site of pages named a.html, b.html, ... as `build` makes each one; every
// page store is written from the working folder `build` has filled.
bool writeSite(const QString &projectPath, int pages,
               const std::function<bool(const WorkFolder &, Page &, int)> &build)
{
    QTemporaryDir scratch;
    const WorkFolder work(scratch.path(), QStringLiteral("site.1000"));
    if (!scratch.isValid() || !work.create() || !work.createImagesFolder())
        return false;
    bool ok = true;
    for (int i = 0; i < pages; ++i) {
        Page page;
        page.settings.pageWidth = "600";
        ok &= build(work, page, i);
        ok &= FixtureProject::store(work, page, QByteArray(1, char('a' + i)) + ".html");
    }
    return ok && WriteProjectFile(work, projectPath);
}

// Pages a.html to h.html, each with three sections: "same.jpg" (a picture of
// one name on every page, of the page's own size, stored in sections laid out
// as if it were small), "own<i>.jpg" and the background picture "back.jpg".
constexpr int SameNamePages = 8;
int sameNameWidth(int i) { return 10 + 3 * i; }
int sameNameHeight(int i) { return 60 + 8 * i; }
QByteArray sameNamePicture(int i) { return FixtureProject::jpeg(sameNameWidth(i), sameNameHeight(i), 0xff3366aa); }

bool writeSameNameSite(const QString &projectPath)
{
    return writeSite(projectPath, SameNamePages, [](const WorkFolder &work, Page &page, int i) {
        page.settings.backgroundImage = "back.jpg";
        bool ok = FixtureProject::put(work.imagePath("back.jpg"), FixtureProject::jpeg(8 + i, 8, 0xff000000u + quint32(i)));
        for (int slot = 0; slot < 3; ++slot) {
            SectionSlot &s = FixtureProject::section(page, slot);
            FixtureProject::text(work, s, slot, 1, "Page " + QByteArray::number(i) + " section " + QByteArray::number(slot));
        }
        page.slot(0).bar.caption = "same.jpg";
        page.slot(2).bar.caption = "own" + QByteArray::number(i) + ".jpg";
        ok &= FixtureProject::put(work.imagePath("same.jpg"), sameNamePicture(i));
        ok &= FixtureProject::put(work.imagePath(page.slot(2).bar.caption), FixtureProject::jpeg(5, 5 + i, 0xff112233));
        return ok;
    });
}

// A GIF picture of one colour: two colours in the table, every pixel the
// first, the LZW codes three bits wide (a clear code before every pair).
QByteArray gifPicture(int width, int height)
{
    QByteArray b("GIF89a");
    const auto word = [&b](int v) { b.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); };
    word(width);
    word(height);
    b.append(char(0x80)).append('\0').append('\0'); // a table of two colours
    b.append("\x33\x66\xaa\xff\xff\xff", 6);
    b.append(char(0x2c));
    word(0);
    word(0);
    word(width);
    word(height);
    b.append('\0').append(char(2)); // no local table; codes start at two bits
    QByteArray data;
    quint32 bits = 0;
    int count = 0;
    const auto code = [&](quint32 c) {
        bits |= c << count;
        count += 3;
        while (count >= 8) {
            data.append(char(bits & 0xff));
            bits >>= 8;
            count -= 8;
        }
    };
    for (int pixel = 0; pixel < width * height; ++pixel) {
        if (pixel % 2 == 0)
            code(4); // clear
        code(0);
    }
    code(5); // end
    if (count > 0)
        data.append(char(bits & 0xff));
    for (qsizetype i = 0; i < data.size(); i += 255) {
        const QByteArray block = data.mid(i, 255);
        b.append(char(block.size())).append(block);
    }
    b.append('\0').append(char(0x3b));
    return b;
}

// Pages a.html to g.html with the cart display, then h.html with a design
// section whose own picture is called "cart.gif", like the installed cart
// picture the pages before it write.
constexpr int CartPictureWidth = 77;
constexpr int CartPictureHeight = 33;

bool writeCartPictureSite(const QString &projectPath)
{
    return writeSite(projectPath, 8, [](const WorkFolder &work, Page &page, int i) {
        SectionSlot &s = FixtureProject::section(page, 0);
        if (i < 7) {
            FixtureProject::text(work, s, 0, 1, "Your cart");
            s.bar.caption = Marks::CartImageName;
            return FixtureProject::put(work.imagePath(Marks::CartImageName), FixtureProject::jpeg(30, 30, 0xff884400));
        }
        FixtureProject::text(work, s, 0, 1, "Our own cart");
        s.bar.caption = "cart.gif";
        return FixtureProject::put(work.imagePath("cart.gif"), gifPicture(CartPictureWidth, CartPictureHeight));
    });
}

// An order form of input fields whose third paragraph (the required flag of a
// text box, an e-mail or a text area) is empty, full width and in halves.
bool writeInputFieldSite(const QString &projectPath)
{
    return writeSite(projectPath, 2, [](const WorkFolder &work, Page &page, int i) {
        page.settings.scriptPath = "https://forms.example.com/cgi-bin/form.pl";
        page.settings.responseEmail = "orders@example.com";
        const auto field = [&](int slot, const QByteArray &keyword, const QByteArray &prompt, const QByteArray &flag,
                               bool half) {
            SectionSlot &s = FixtureProject::section(page, slot);
            FixtureProject::text(work, s, slot, 1, keyword);
            FixtureProject::text(work, s, slot, 2, prompt);
            FixtureProject::text(work, s, slot, 3, flag);
            if (half) {
                s.boxWidth = Geometry::HalfBoxWidth;
                s.boxLeft = slot % 2 == 0 ? Geometry::HalfBoxWidth : 0;
            }
        };
        FixtureProject::text(work, FixtureProject::section(page, 0), 0, 1, "Order form " + QByteArray::number(i));
        field(1, "TEXTBOX", "Your name", "", false);
        field(2, "E-MAIL", "Your e-mail", "", false);
        field(3, "TEXTBOX", "Street", "", true);
        field(4, "TEXTBOX", "Town", "NO", true);
        field(5, "TEXT AREA", "Anything else", "", false);
        field(6, "CHECKBOX", "Gift wrap", "", false);
        field(7, "OPTION BUTTON", "By post", "Delivery", false);
        field(8, "SUBMIT BUTTON", "Send", "", false);
        return true;
    });
}

// Every file under a folder by its path in it.
QMap<QString, QByteArray> treeOf(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), readFile(path));
    }
    return files;
}

struct ToolRun
{
    int exitCode = -1;
    QByteArray err;
};

ToolRun runTool(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral(QM_BIN_DIR "/qmtool"), args);
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardError()};
}

// The program's own message boxes, answered as a user would: OK to a message,
// No to a question. Notes the title and text of each box and the status line
// of the progress display while it was up.
class BoxAnswerer
{
public:
    struct Seen
    {
        QString title;
        QString text;
        QString status;
        QString details;
        int height = 0; // the box's height as shown, or as its contents ask, whichever is more
    };

    explicit BoxAnswerer(MainWindow *window) : m_window(window)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start(10);
    }

    QList<Seen> seen;
    QStringList ignorePrefixes{QStringLiteral("Font not found in section ")};
    // Called with each box noted, before it is answered.
    std::function<void(QMessageBox *)> onBox;

private:
    void answer()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        bool ignored = false;
        for (const QString &prefix : ignorePrefixes)
            ignored |= box->text().startsWith(prefix);
        if (!ignored)
            seen << Seen{box->windowTitle(), box->text(), m_window->progressDisplay()->statusLine()->text(),
                         box->detailedText(), std::max(box->height(), box->sizeHint().height())};
        if (!ignored && onBox)
            onBox(box);
        QAbstractButton *button = box->button(QMessageBox::No);
        if (!button)
            button = box->button(QMessageBox::Ok);
        if (button)
            button->click();
    }

    MainWindow *m_window;
    QTimer m_timer;
};

} // namespace

class TestPreviewWindow : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_home;
    QString m_project;
    QTemporaryDir m_out;

    // The main window is back in the design view with every page command
    // usable, no run going on and the page shown before still shown.
    void checkDesignView(Session &s, const QString &page)
    {
        QCOMPARE(s.viewButton()->text(), QStringLiteral("Preview"));
        QVERIFY(s.viewButton()->isEnabled());
        QVERIFY(!s.preview->browserShown());
        QVERIFY(s.pageList()->isEnabled());
        QCOMPARE(s.pageList()->currentText(), page);
        QCOMPARE(s.state().loadedPageName, page.toUtf8());
        for (const QString &name : PreviewTest::LockedCommands)
            QVERIFY2(s.entry(name)->isEnabled(), qPrintable(name));
        QVERIFY(!s.window->progressDisplay()->isRunning());
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(s.state().timerRequest, qint16(NoRequest));
        QCOMPARE(s.state().outputSingleFlag, qint16(0));
        // The design area, covered during a run, is drawn again.
        QVERIFY(s.window->designScrollArea()->updatesEnabled());
        QVERIFY(s.window->designWindow()->updatesEnabled());
    }

    // Output Website into `folder` with the window shown and the program's
    // own message boxes (a BoxAnswerer answers them).
    void outputWithTheProgramsBoxes(Session &s, const QString &folder)
    {
        s.preview->setFolderChooser([folder] { return std::optional<QString>(folder); });
        s.window->show();
        UserDialogs::setInstance(nullptr);
        const auto restore = qScopeGuard([&s] { UserDialogs::setInstance(&s.boxes); });
        s.trigger(QStringLiteral("outputmenu"));
    }

    // What the page writer makes of a page of the window, shown as the page
    // switch shows it.
    QByteArray coreHtml(Session &s, const QString &page)
    {
        s.show(page);
        ProgramState state = s.state();
        state.outputFolder = m_out.path() + QStringLiteral("/core");
        QDir().mkpath(state.outputFolder + QStringLiteral("/images"));
        state.timerRequest = NoRequest;
        PageWriteOptions options;
        options.hostedAccountName = Win1252::fromUnicode(ProgramSettings::hostedAccountName());
        options.pageType = s.window->pageType();
        return PageHtml(s.window->page(), state, options);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(PreviewTest::prepareEnvironment(m_home, &m_project));
        QVERIFY(m_out.isValid());
    }

    void previewAndBack()
    {
        Session s(m_project);
        s.show(QStringLiteral("home.html"));
        QCOMPARE(s.viewButton()->text(), QStringLiteral("Preview"));
        QVERIFY(s.viewButton()->isEnabled());
        const QString store = s.state().work.pageStorePath("home.html");
        QVERIFY(QFile::remove(store)); // the preview saves the page first

        QSignalSpy loaded(s.preview, &PreviewController::pageLoaded);
        s.clickView();
        const QString file = s.state().work.filePath(QStringLiteral("home.html"));
        QCOMPARE(s.viewButton()->text(), QStringLiteral("Design"));
        QCOMPARE(s.entry(QStringLiteral("previewmenu"))->text(), QStringLiteral("Design"));
        QVERIFY(QFile::exists(store));
        QCOMPARE(s.state().outputFolder, s.state().work.path());
        QVERIFY(readFile(file).startsWith("<html>\r\n"));
        QVERIFY(s.preview->browserShown());
        QCOMPARE(s.preview->browser()->objectName(), QStringLiteral("WebBrowser1"));
        QVERIFY(!QApplication::overrideCursor());
        // The page list and the page commands are locked; Open, New and Exit are not.
        QVERIFY(!s.pageList()->isEnabled());
        for (const QString &name : PreviewTest::LockedCommands)
            QVERIFY2(!s.entry(name)->isEnabled(), qPrintable(name));
        for (const QString &name : {QStringLiteral("openmenu"), QStringLiteral("newmenu"), QStringLiteral("exitmenu")})
            QVERIFY2(s.entry(name)->isEnabled(), qPrintable(name));
        QVERIFY(s.viewButton()->isEnabled());
        // The browser finishes loading the written page.
        QVERIFY(loaded.wait(60000));
        QVERIFY(s.boxes.messages.isEmpty());
        QCOMPARE(loaded.last().at(0).toUrl(), QUrl::fromLocalFile(file));
        QCOMPARE(loaded.last().at(1).toBool(), true);
        QVERIFY(s.boxes.messages.isEmpty());

        // The menu entry does what the button does.
        s.trigger(QStringLiteral("previewmenu"));
        checkDesignView(s, QStringLiteral("home.html"));
        QCOMPARE(s.entry(QStringLiteral("previewmenu"))->text(), QStringLiteral("Preview"));
    }

    // A paragraph typed into while its file cannot take any of it (each
    // write of it is lost at the sync): the working folder keeps the text for
    // a file that was never on disk, and the preview's page holds it.
    void previewHoldsTextKeptForAFileNeverWritten()
    {
        const QString project = m_home.path() + QStringLiteral("/kept.qmp");
        {
            QTemporaryDir scratch;
            const WorkFolder work(scratch.path(), QStringLiteral("fixture.1000"));
            QVERIFY(work.create() && work.createImagesFolder());
            Page page;
            page.settings.pageTitle = "News";
            page.settings.pageWidth = "600";
            SectionSlot &s = FixtureProject::section(page, 0);
            FixtureProject::text(work, s, 0, 1, "Our news");
            FixtureProject::text(work, s, 0, 2, ""); // shown, with no file
            QVERIFY(FixtureProject::store(work, page, "news.html"));
            QVERIFY(WriteProjectFile(work, project));
        }
        Session s(project);
        s.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(s.window.get()));
        s.show(QStringLiteral("news.html"));
        UiDriver::activate(s.window.get());
        const WorkFolder &work = s.state().work;
        const QString file = work.filePath(SectionFiles::paragraphFile(0, 2));
        QVERIFY(!QFileInfo::exists(file));

        // Files of up to 16 bytes (the paragraph as it is typed; the page
        // store and the page are larger) are lost at the sync.
        const Files::Testing::SystemCall realSync = Files::Testing::syncData;
        Files::Testing::syncData = +[](int fd) {
            struct stat info;
            if (::fstat(fd, &info) == 0 && info.st_size <= 16) {
                errno = EIO;
                return -1;
            }
            return ::fdatasync(fd);
        };
        const auto restore = qScopeGuard([realSync] { Files::Testing::syncData = realSync; });
        DesignWindow *design = s.window->designWindow();
        const QRect r = design->paragraphRect(0, 2);
        QVERIFY(!r.isEmpty());
        QTest::mouseClick(design, Qt::LeftButton, {}, r.center());
        UiDriver::settle();
        auto *editor = qobject_cast<QPlainTextEdit *>(QApplication::focusWidget());
        QVERIFY2(editor && editor->isVisible(), "no text editor opened");
        QTest::keyClicks(editor, QStringLiteral("Fresh bread"));
        s.window->runDeferredNow();
        QCOMPARE(s.boxes.messages.size(), 1);
        QVERIFY(!QFileInfo::exists(file));
        QCOMPARE(work.read(SectionFiles::paragraphFile(0, 2)).bytes, QByteArray("Fresh bread"));

        QSignalSpy loaded(s.preview, &PreviewController::pageLoaded);
        s.clickView();
        QVERIFY(!QFileInfo::exists(file));
        const QByteArray html = readFile(work.filePath(QStringLiteral("news.html")));
        QVERIFY2(html.contains("Our news") && html.contains("Fresh bread"), html.constData());
        QVERIFY(loaded.wait(60000));
        QCOMPARE(s.boxes.messages.size(), 1);
        s.trigger(QStringLiteral("previewmenu"));
        checkDesignView(s, QStringLiteral("news.html"));
    }

    // The preview stretches the design window over the main window: at the
    // left edge, 173 twips narrower and 1738 twips lower than the main
    // window, the browser in it at (-50, -50) and 50 twips larger, the main
    // window grey around it; it follows the main window's size, and the
    // design view comes back as it was.
    void previewPlacement()
    {
        Session s(m_project);
        s.window->resize(900, 700);
        s.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(s.window.get()));
        s.show(QStringLiteral("home.html"));
        DesignWindow *design = s.window->designWindow();
        QWidget *viewport = s.window->designScrollArea()->viewport();
        const QRect designView = design->geometry();
        QCOMPARE(designView.width(), 616);
        const QColor pageColour = viewport->palette().color(QPalette::Window);

        const auto px = [](int twips) { return DesignWindow::toPixels(float(twips)); };
        const auto checkPreview = [&] {
            const int w = s.window->width() * 15;
            const int h = s.window->height() * 15;
            QCOMPARE(design->geometry(), QRect(0, 0, px(w - 173), px(h - 1738)));
            QCOMPARE(s.preview->browser()->geometry(), QRect(-3, -3, px(w - 173 + 50), px(h - 1738 + 50)));
            QCOMPARE(viewport->palette().color(QPalette::Window), QColor(192, 192, 192));
        };
        s.clickView();
        QVERIFY(s.preview->browserShown());
        QCOMPARE(s.preview->browser()->parentWidget(), design);
        checkPreview();
        s.window->resize(1000, 760);
        QTRY_COMPARE(s.window->width(), 1000);
        checkPreview();

        s.clickView();
        QVERIFY(!s.preview->browserShown());
        QCOMPARE(design->width(), 616);
        QCOMPARE(design->mapTo(viewport, QPoint()).x(), std::max(0, px(s.window->width() * 15 / 2 - 4830)));
        QCOMPARE(viewport->palette().color(QPalette::Window), pageColour);
        QVERIFY(pageColour != QColor(192, 192, 192));
    }

    // What a long run leaves on the screen while it works (the window's
    // backing store, which the offscreen platform hands out as the screen
    // shows it, not a fresh drawing): the strip's grey from the strip down to
    // the window's bottom over the design window, the status line on that
    // grey and the bar drawn. Looked at at each page the run visits.
    void runsCoverTheWindowOnScreen_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("Output Website") << QStringLiteral("outputmenu");
        QTest::newRow("Import Shop Items") << QStringLiteral("importmenu");
    }

    void runsCoverTheWindowOnScreen()
    {
        QFETCH(QString, command);
        Session s(m_project);
        s.window->resize(1000, 700);
        s.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(s.window.get()));
        s.show(QStringLiteral("home.html"));
        const QString folder = m_out.path() + QStringLiteral("/covered");
        s.preview->setFolderChooser([folder] { return std::optional<QString>(folder); });
        QDir(folder).removeRecursively();
        s.boxes.answers = {UserDialogs::No}; // no preview after the output
        s.boxes.fileToOpen = m_out.path() + QStringLiteral("/items.txt");
        QVERIFY(Files::writeAtomic(s.boxes.fileToOpen, "\"T1\",\"Green tea\",2.60\r\n"));
        // The page shown is on the screen before the run.
        QTRY_VERIFY(onScreen(*s.window).pixelColor(designPoint(*s.window)) != StripGrey);

        MainWindow &w = *s.window;
        ProgressDisplay *progress = w.progressDisplay();
        QList<QImage> shots;
        QObject::connect(&w, &MainWindow::pageSwitched, &w, [&] {
            if (progress->isRunning())
                shots << onScreen(w);
        });
        s.trigger(command);
        QVERIFY(shots.size() >= FixtureProject::PageNames.size()); // each page, and back to the one shown

        const auto at = [&](QWidget *widget, QPoint point) { return widget->mapTo(&w, point); };
        ProgressBarBox *bar = progress->barBox();
        const QColor back = bar->palette().color(QPalette::Window);
        const QColor barColour(255 - back.red(), 255 - back.green(), back.blue()); // NOT (back XOR blue)
        QVERIFY(shots.last().save(artefactPath(QStringLiteral("run-on-screen-%1.png").arg(command))));
        for (const QImage &shot : std::as_const(shots)) {
            // The design window lies under the grey.
            QCOMPARE(shot.pixelColor(designPoint(w)), StripGrey);
            QCOMPARE(shot.pixelColor(at(w.designScrollArea(), QPoint(5, w.designScrollArea()->height() - 5))),
                     StripGrey);
            // The strip is grey behind its controls, and so is the status line.
            QCOMPARE(shot.pixelColor(at(w.strip(), QPoint(w.strip()->width() - 5, 5))), StripGrey);
            QWidget *status = progress->statusLine();
            QCOMPARE(shot.pixelColor(at(status, QPoint(status->width() - 2, status->height() / 2))), StripGrey);
            // The bar is drawn from its left edge.
            const QRect inner = bar->contentsRect();
            QCOMPARE(shot.pixelColor(at(bar, QPoint(inner.left(), inner.center().y()))), barColour);
        }
        QVERIFY(!progress->isRunning());
    }

    // What the status line says is on the screen as the run goes on: at each
    // page the run takes (a shot of the screen then), the line names a page
    // before it, as it was set when that page was taken.
    void statusLineOnScreenAtEachPage()
    {
        Session s(m_project);
        s.window->resize(1000, 700);
        s.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(s.window.get()));
        s.show(QStringLiteral("home.html"));
        const QString folder = m_out.path() + QStringLiteral("/statuses");
        s.preview->setFolderChooser([folder] { return std::optional<QString>(folder); });
        QDir(folder).removeRecursively();
        s.boxes.answers = {UserDialogs::No}; // no preview after the output

        MainWindow &w = *s.window;
        ProgressDisplay *progress = w.progressDisplay();
        ProgressStatusLine *status = progress->statusLine();
        QList<PreviewTest::StatusShot> shots;
        PreviewTest::takeStatusShots(w, &shots, [&w] { return onScreen(w); });
        s.trigger(QStringLiteral("outputmenu"));
        QVERIFY(!progress->isRunning());
        QCOMPARE(shots.size(), FixtureProject::PageNames.size() + 1); // each page, and back to the one shown

        const QRect line(status->mapTo(&w, QPoint()), status->size());
        for (int i = 0; i < shots.size(); ++i) {
            const PreviewTest::StatusShot &shot = shots.at(i);
            QVERIFY2(FixtureProject::statusFitsPage(shot.text, i), qPrintable(shot.text));
            if (shot.screen.copy(line) != shot.wanted) {
                QVERIFY(shot.screen.save(artefactPath(QStringLiteral("status-on-screen-%1.png").arg(i))));
                QFAIL(qPrintable(QStringLiteral("shot %1: the screen does not show \"%2\"").arg(i).arg(shot.text)));
            }
        }
    }

    // The design view puts the design window's left at half the main
    // window's width less 4830 twips from the left of the view, and at 0
    // where that would be below 0; the window is painted there.
    void designWindowPlacement_data()
    {
        QTest::addColumn<int>("width"); // of the main window, pixels
        QTest::addColumn<int>("left");  // of the design window in the view
        QTest::newRow("1900 pixels") << 1900 << 628; // (28500 / 2 - 4830) / 15
        QTest::newRow("1000 pixels") << 1000 << 178;
        QTest::newRow("narrower than the formula") << 640 << 0; // 4800 - 4830 < 0
    }

    void designWindowPlacement()
    {
        QFETCH(int, width);
        QFETCH(int, left);
        Session s(m_project);
        s.window->resize(width, 700);
        s.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(s.window.get()));
        QTRY_COMPARE(s.window->width(), width);
        s.show(QStringLiteral("home.html"));
        DesignWindow *design = s.window->designWindow();
        QWidget *viewport = s.window->designScrollArea()->viewport();
        QCOMPARE(design->mapTo(viewport, QPoint()), QPoint(left, 0));
        QCOMPARE(design->width(), 616);

        // The first paragraph's frame is drawn that far from the view's left.
        QTRY_VERIFY(s.window->designScrollArea()->horizontalScrollBar()->value() == 0);
        const QImage shot = s.window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect paragraph = design->paragraphRect(0, 1);
        QVERIFY(!paragraph.isEmpty());
        const QPoint edge = viewport->mapTo(s.window.get(), QPoint(left + paragraph.left(), paragraph.center().y()));
        QCOMPARE(shot.pixelColor(edge), QColor(96, 96, 96));
        QVERIFY(shot.pixelColor(edge - QPoint(1, 0)) != QColor(96, 96, 96));
    }

    // The design view comes back at once, even while the page is still
    // loading; a load that ends later does not bring the browser back.
    void leavingWhileLoadingKeepsTheDesignView()
    {
        Session s(m_project);
        s.show(QStringLiteral("home.html"));
        QSignalSpy loaded(s.preview, &PreviewController::pageLoaded);
        s.clickView();
        s.clickView();
        QVERIFY(!s.preview->browserShown());
        loaded.wait(3000);
        QCoreApplication::processEvents();
        QVERIFY(!s.preview->browserShown());
        checkDesignView(s, QStringLiteral("home.html"));
    }

    void perPageDuplicateWarning()
    {
        Session s(m_project);
        s.show(QStringLiteral("shop.html"));
        s.clickView();
        QCOMPARE(s.boxes.messages, QStringList{QStringLiteral("WARNING: shop.html") + DuplicateWarningTail});
        QCOMPARE(s.state().duplicateCodesFound, qint16(0));
        QVERIFY(s.state().duplicateCodePages.isEmpty());
        s.clickView();
        s.show(QStringLiteral("home.html"));
        s.clickView();
        QCOMPARE(s.boxes.messages.size(), 1); // a clean page warns of nothing
    }

    // Open and New site go back to the design view before they ask anything.
    void openLeavesThePreviewFirst()
    {
        Session s(m_project);
        s.show(QStringLiteral("order.html"));
        s.clickView();
        QCOMPARE(s.viewButton()->text(), QStringLiteral("Design"));
        s.boxes.fileToOpen.clear(); // the file dialog is cancelled
        s.trigger(QStringLiteral("openmenu"));
        checkDesignView(s, QStringLiteral("order.html"));
    }

    // "Cancel" closes the update page: only the caption, the button and the browser change.
    void cancelClosesTheUpdatePage_data()
    {
        QTest::addColumn<bool>("pageShown");
        QTest::newRow("page shown") << true;
        QTest::newRow("no page") << false;
    }
    void cancelClosesTheUpdatePage()
    {
        QFETCH(bool, pageShown);
        Session s(pageShown ? m_project : QString());
        if (pageShown)
            s.show(QStringLiteral("home.html"));
        const QString page = m_out.path() + QStringLiteral("/update.html");
        QVERIFY(FixtureProject::put(page, "<html><body>update</body></html>"));
        s.preview->showUpdatePage(page);
        QCOMPARE(s.viewButton()->text(), QStringLiteral("Cancel"));
        QVERIFY(s.viewButton()->isEnabled());
        QVERIFY(s.preview->browserShown());
        // Opened from the design view, it covers the design window, which stays as it was.
        DesignWindow *design = s.window->designWindow();
        QCOMPARE(design->width(), 616);
        QCOMPARE(s.preview->browser()->geometry(), QRect(-3, -3, 619, design->height() + 3));
        s.clickView();
        QCOMPARE(s.viewButton()->text(), QStringLiteral("Preview"));
        QVERIFY(!s.preview->browserShown());
        QCOMPARE(s.viewButton()->isEnabled(), pageShown);
    }

    // The update page opened over the preview and closed with "Cancel" leaves
    // the page commands locked until the next preview is opened and closed.
    void updatePageOverThePreviewKeepsTheLocks()
    {
        Session s(m_project);
        s.show(QStringLiteral("home.html"));
        const auto checkLocked = [&s] {
            QVERIFY(!s.pageList()->isEnabled());
            for (const QString &name : PreviewTest::LockedCommands)
                QVERIFY2(!s.entry(name)->isEnabled(), qPrintable(name));
        };
        s.clickView();
        QCOMPARE(s.viewButton()->text(), QStringLiteral("Design"));
        s.trigger(QStringLiteral("dloadmenu"));
        QCOMPARE(s.viewButton()->text(), QStringLiteral("Cancel"));
        checkLocked();
        s.clickView();
        QCOMPARE(s.viewButton()->text(), QStringLiteral("Preview"));
        QVERIFY(!s.preview->browserShown());
        checkLocked();
        QVERIFY(s.viewButton()->isEnabled());
        QVERIFY(s.entry(QStringLiteral("previewmenu"))->isEnabled());

        // The next preview, opened and closed, hands them back.
        s.clickView();
        checkLocked();
        s.clickView();
        checkDesignView(s, QStringLiteral("home.html"));

        // Open from that state empties the page list and leaves it usable.
        s.clickView();
        s.trigger(QStringLiteral("dloadmenu"));
        s.clickView();
        checkLocked();
        s.state().modified = NotModified;
        s.boxes.fileToOpen = m_project;
        s.trigger(QStringLiteral("openmenu"));
        QVERIFY(s.pageList()->currentText().isEmpty());
        QVERIFY(s.pageList()->isEnabled());
        QVERIFY(s.entry(QStringLiteral("newpagemenu"))->isEnabled());
        s.show(QStringLiteral("shop.html"));
        checkDesignView(s, QStringLiteral("shop.html"));
    }

    void outputWebsite()
    {
        Session s(m_project);
        s.show(QStringLiteral("order.html"));
        const QString folder = m_out.path() + QStringLiteral("/site");
        s.preview->setFolderChooser([folder] { return std::optional<QString>(folder); });
        s.boxes.answers = {UserDialogs::No}; // no preview
        s.trigger(QStringLiteral("outputmenu"));

        // Every page, byte for byte what the page writer makes of it.
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), FixtureProject::PageNames);
        // Section and background pictures, and the cart pictures of the cart page.
        QCOMPARE(QDir(folder + QStringLiteral("/images")).entryList(QDir::Files, QDir::Name),
                 (QStringList{"cart.gif", "del.gif", "dots.jpg", "logo.jpg", "paper.jpg"}));
        QCOMPARE(readFile(folder + QStringLiteral("/images/logo.jpg")),
                 FixtureProject::jpeg(40, 20, 0xff3366aa));
        // The closing warning names both pages with bad codes, then the question.
        QCOMPARE(s.boxes.messages,
                 QStringList{QStringLiteral("WARNING: These pages have shopping items with duplicate or blank "
                                            "item codes.\r\n\r\norder.html\r\nshop.html\r\n\r\n"
                                            "Please correct this as it will cause problems when operating "
                                            "the shopping cart.")});
        QCOMPARE(s.boxes.questions,
                 QStringList{"Your Quillmarket Website has been created. Do you want to preview it now?"});
        checkDesignView(s, QStringLiteral("order.html"));
        QCOMPARE(s.state().outputFolder, folder);

        for (const QString &page : FixtureProject::PageNames)
            QCOMPARE(readFile(folder + QLatin1Char('/') + page), coreHtml(s, page));
    }

    // The run visits every page, but once it is over the working folder holds
    // what it held before it: the section files and pictures of the page
    // shown, byte for byte, and nothing of the pages visited.
    void outputWebsiteLeavesTheWorkingFolderAsItWas()
    {
        Session s(m_project);
        s.show(QStringLiteral("home.html"));
        const QDir work(s.state().work.path());
        const auto snapshot = [&] {
            QMap<QString, QByteArray> files;
            for (const QString &name : work.entryList({QStringLiteral("*.tmp")}, QDir::Files, QDir::Name))
                files.insert(name, readFile(work.filePath(name)));
            const QDir images(s.state().work.imagesPath());
            for (const QString &name : images.entryList(QDir::Files, QDir::Name))
                files.insert(QStringLiteral("images/") + name, readFile(images.filePath(name)));
            return files;
        };
        const QMap<QString, QByteArray> before = snapshot();
        QVERIFY(before.contains(QStringLiteral("images/logo.jpg")));
        QVERIFY(before.contains(QStringLiteral("01.tmp")));

        const QString folder = m_out.path() + QStringLiteral("/kept");
        s.preview->setFolderChooser([folder] { return std::optional<QString>(folder); });
        s.boxes.answers = {UserDialogs::No};
        s.trigger(QStringLiteral("outputmenu"));
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), FixtureProject::PageNames);
        QCOMPARE(snapshot(), before);
        QVERIFY(!s.state().filesInMemory); // what follows reads the folder again
        checkDesignView(s, QStringLiteral("home.html"));
    }

    void outputSinglePageAndPreviewIt()
    {
        Session s(m_project);
        s.show(QStringLiteral("shop.html"));
        const QString folder = m_out.path() + QStringLiteral("/single");
        s.preview->setFolderChooser([folder] { return std::optional<QString>(folder); });
        s.boxes.answers = {UserDialogs::Yes};
        QSignalSpy loaded(s.preview, &PreviewController::pageLoaded);
        s.trigger(QStringLiteral("outputpagemenu"));

        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"shop.html"});
        QCOMPARE(QDir(folder + QStringLiteral("/images")).entryList(QDir::Files, QDir::Name),
                 (QStringList{"cart.gif", "del.gif"}));
        QCOMPARE(s.boxes.questions,
                 QStringList{"Your Quillmarket page has been created. Do you want to preview it now?"});
        // The closing warning, then the page's own one from the final preview.
        QCOMPARE(s.boxes.messages.size(), 2);
        QVERIFY(s.boxes.messages[0].contains(QLatin1String("\r\n\r\nshop.html\r\n\r\n")));
        QCOMPARE(s.boxes.messages[1], QStringLiteral("WARNING: shop.html") + DuplicateWarningTail);
        // The preview shows the page from the chosen folder.
        QCOMPARE(s.viewButton()->text(), QStringLiteral("Design"));
        QVERIFY(s.preview->browserShown());
        QVERIFY(loaded.wait(60000));
        QCOMPARE(loaded.last().at(0).toUrl(), QUrl::fromLocalFile(folder + QStringLiteral("/shop.html")));
        QCOMPARE(s.state().timerRequest, qint16(NoRequest));
        QCOMPARE(s.state().outputSingleFlag, qint16(0));
        QVERIFY(!s.window->progressDisplay()->isRunning());
        QVERIFY(!QApplication::overrideCursor());

        // The next preview writes into the working folder again.
        s.clickView();
        s.clickView();
        QCOMPARE(s.state().outputFolder, s.state().work.path());
    }

    // A run that cannot write says so, names what failed, never says the site
    // was created, and leaves the window as it was.
    void failedRunsSaySo_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("message");
        QTest::newRow("folder cannot be written") << "/proc" << "The folder /proc cannot be written to.";
        QTest::newRow("folder cannot be made") << "%O/none/site" << "Cannot create the directory %O/none/site";
        QTest::newRow("working folder") << "%W" << "The folder %W is the working folder";
        QTest::newRow("a page cannot be written")
            << "%O/blocked" << "These pages could not be written completely to the folder %O/blocked:\r\n\r\nshop.html";
        QTest::newRow("a picture cannot be written")
            << "%O/blockedpicture"
            << "These pages could not be written completely to the folder %O/blockedpicture:\r\n\r\nhome.html";
    }
    void failedRunsSaySo()
    {
        QFETCH(QString, folder);
        QFETCH(QString, message);
        Session s(m_project);
        s.show(QStringLiteral("home.html"));
        const auto fill = [&](QString text) {
            return text.replace(QStringLiteral("%O"), m_out.path()).replace(QStringLiteral("%W"), s.state().work.path());
        };
        // A folder in the way of the page file.
        QVERIFY(QDir().mkpath(m_out.path() + QStringLiteral("/blocked/shop.html")));
        QVERIFY(QDir().mkpath(m_out.path() + QStringLiteral("/blockedpicture/images/logo.jpg")));
        const QString chosen = fill(folder);
        s.preview->setFolderChooser([chosen] { return std::optional<QString>(chosen); });
        s.boxes.answers = {UserDialogs::Yes}; // OK to an existing folder
        s.trigger(QStringLiteral("outputmenu"));

        const QString expected = fill(message);
        QVERIFY2(std::any_of(s.boxes.messages.cbegin(), s.boxes.messages.cend(),
                             [&](const QString &m) { return m.startsWith(expected); }),
                 qPrintable(s.boxes.messages.join(QStringLiteral(" | "))));
        for (const QString &question : s.boxes.questions)
            QVERIFY(!question.contains(QLatin1String("has been created")));
        checkDesignView(s, QStringLiteral("home.html"));
        QVERIFY(QFile::exists(s.state().work.imagePath("paper.jpg"))); // the page's pictures are still there
    }

    // Pictures the run cannot write (a folder stands in the way of each) are
    // told once, in the closing message that names the pages: one OK for the
    // run, however many pictures failed, and the site is not called created.
    void unwrittenPicturesAreToldOnceARun()
    {
        const QString project = m_out.path() + QStringLiteral("/pictures.qmp");
        const QList<QByteArrayList> pictures{{"one.jpg", "two.jpg", "shared.jpg"}, {"shared.jpg", "three.jpg"}};
        QVERIFY(writeSite(project, 2, [&](const WorkFolder &work, Page &page, int i) {
            bool ok = true;
            for (int slot = 0; slot < pictures[i].size(); ++slot) {
                SectionSlot &s = FixtureProject::section(page, slot);
                FixtureProject::text(work, s, slot, 1, "Section " + QByteArray::number(slot));
                s.bar.caption = pictures[i][slot];
                ok &= FixtureProject::put(work.imagePath(s.bar.caption), FixtureProject::jpeg(20 + slot, 10, 0xff3366aa));
            }
            return ok;
        }));
        Session s(project);
        s.show(QStringLiteral("a.html"));
        const QString folder = m_out.path() + QStringLiteral("/picturesblocked");
        for (const char *picture : {"one.jpg", "two.jpg", "shared.jpg", "three.jpg"})
            QVERIFY(QDir().mkpath(folder + QStringLiteral("/images/") + QLatin1String(picture)));
        s.preview->setFolderChooser([folder] { return std::optional<QString>(folder); });
        s.boxes.answers = {UserDialogs::Yes}; // OK to an existing folder
        s.trigger(QStringLiteral("outputmenu"));

        QCOMPARE(s.boxes.messages.size(), 1);
        const QString told = s.boxes.messages.first();
        const QString expected = QStringLiteral("These pages could not be written completely to the folder ") + folder
            + QStringLiteral(":\r\n\r\na.html\r\nb.html\r\n\r\nThese pictures could not be written:\r\n\r\n"
                             "images/one.jpg\r\nimages/two.jpg\r\nimages/shared.jpg\r\nimages/three.jpg\r\n\r\nCannot write ")
            + folder + QStringLiteral("/images/one.jpg: ");
        QVERIFY2(told.startsWith(expected), qPrintable(told));
        for (const QString &question : s.boxes.questions)
            QVERIFY(!question.contains(QLatin1String("has been created")));
        // The pages themselves are written.
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), (QStringList{"a.html", "b.html"}));
        checkDesignView(s, QStringLiteral("a.html"));
    }

    // On a site of many pages whose pictures all fail, the closing message
    // still fits on a 1200-pixel screen (with room for a title bar and a
    // panel): it names the first pages and pictures and how many more, and
    // its details name every one, the background pictures too.
    // Link records a page has no room for (a crafted link file whose
    // records multiply the text): the run writes the pages without them and
    // names them once, in its closing message, with the pictures' reason
    // left to the links'.
    void linksLeftOutAreToldOnceARun()
    {
        const QString project = m_out.path() + QStringLiteral("/links.qmp");
        QByteArray links = "sale\x01sale.html\x02";
        for (int i = 0; i < 300; ++i)
            links += "a\x01" + QByteArray("a ").repeated(200) + "\x02";
        QVERIFY(writeSite(project, 2, [&](const WorkFolder &work, Page &page, int) {
            SectionSlot &s = FixtureProject::section(page, 0);
            FixtureProject::text(work, s, 0, 1, QByteArray("a sale ").repeated(40));
            return FixtureProject::put(work.filePath(SectionFiles::linkFile(0)), links);
        }));
        Session s(project);
        s.show(QStringLiteral("a.html"));
        const QString folder = m_out.path() + QStringLiteral("/linksout");
        s.preview->setFolderChooser([folder] { return std::optional<QString>(folder); });
        s.trigger(QStringLiteral("outputmenu"));

        QCOMPARE(s.boxes.messages.size(), 1);
        const QString told = s.boxes.messages.first();
        const QString expected = QStringLiteral("These pages could not be written completely to the folder ") + folder
            + QStringLiteral(":\r\n\r\na.html\r\nb.html\r\n\r\nThese links were left out:\r\n\r\n"
                             "a.html, section 1, link \"a\" and 297 more\r\n"
                             "b.html, section 1, link \"a\" and 297 more\r\n\r\n"
                             "They were left out because the link files of their sections would make the page too large. "
                             "Remove or shorten those links in the Link Manager.");
        QCOMPARE(told, expected);
        for (const QString &question : s.boxes.questions)
            QVERIFY(!question.contains(QLatin1String("has been created")));
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), (QStringList{"a.html", "b.html"}));
        QVERIFY(readFile(folder + QStringLiteral("/a.html")).contains("href=\"sale.html\">sale<"));
        checkDesignView(s, QStringLiteral("a.html"));
    }

    // A link file whose records cost the page's work before its growth (one
    // letter that stands inside most words, never as a word): the run's
    // message says the page would be too slow to write, not too large.
    void linksLeftOutForTheWorkAreToldSo()
    {
        const QString project = m_out.path() + QStringLiteral("/slowlinks.qmp");
        QByteArray links;
        while (links.size() + 4 <= 32767)
            links += "e\x01u\x02";
        QVERIFY(writeSite(project, 1, [&](const WorkFolder &work, Page &page, int) {
            SectionSlot &s = FixtureProject::section(page, 0);
            FixtureProject::text(work, s, 0, 1, QByteArray("fresh bread every morning before delivery ").repeated(660));
            return FixtureProject::put(work.filePath(SectionFiles::linkFile(0)), links);
        }));
        Session s(project);
        s.show(QStringLiteral("a.html"));
        const QString folder = m_out.path() + QStringLiteral("/slowlinksout");
        s.preview->setFolderChooser([folder] { return std::optional<QString>(folder); });
        s.trigger(QStringLiteral("outputmenu"));

        QCOMPARE(s.boxes.messages.size(), 1);
        const QString told = s.boxes.messages.first();
        QVERIFY2(told.startsWith(QStringLiteral("These pages could not be written completely to the folder ") + folder
                                 + QStringLiteral(":\r\n\r\na.html\r\n\r\nThese links were left out:\r\n\r\n"
                                                  "a.html, section 1, link \"e\" and ")),
                 qPrintable(told));
        QVERIFY2(told.endsWith(QStringLiteral(" more\r\n\r\nThey were left out because the link files of their sections "
                                              "would make the page too slow to write. "
                                              "Remove or shorten those links in the Link Manager.")),
                 qPrintable(told));
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), QStringList{"a.html"});
        checkDesignView(s, QStringLiteral("a.html"));
    }

    void aLongClosingMessageFitsOnTheScreen()
    {
        const int pageCount = 20;
        const QString project = m_out.path() + QStringLiteral("/longlist.qmp");
        QVERIFY(writeSite(project, pageCount, [](const WorkFolder &work, Page &page, int i) {
            const QByteArray n = QByteArray::number(i);
            page.settings.backgroundImage = "back" + n + ".jpg";
            bool ok = FixtureProject::put(work.imagePath(page.settings.backgroundImage),
                                          FixtureProject::jpeg(8, 8, 0xff000000u));
            for (int slot = 0; slot < 3; ++slot) {
                SectionSlot &s = FixtureProject::section(page, slot);
                FixtureProject::text(work, s, slot, 1, "Section of page " + n);
                s.bar.caption = "pic" + n + "_" + QByteArray::number(slot) + ".jpg";
                ok &= FixtureProject::put(work.imagePath(s.bar.caption), FixtureProject::jpeg(20, 10, 0xff3366aa));
            }
            return ok;
        }));
        Session s(project);
        s.show(QStringLiteral("a.html"));
        const QString folder = m_out.path() + QStringLiteral("/longlistblocked");
        QStringList pages, pictures;
        for (int i = 0; i < pageCount; ++i) {
            pages << QString(QLatin1Char(char('a' + i))) + QStringLiteral(".html");
            for (const QString &name : {QStringLiteral("pic%1_0.jpg").arg(i), QStringLiteral("pic%1_1.jpg").arg(i),
                                        QStringLiteral("pic%1_2.jpg").arg(i), QStringLiteral("back%1.jpg").arg(i)}) {
                pictures << QStringLiteral("images/") + name;
                QVERIFY(QDir().mkpath(folder + QLatin1Char('/') + pictures.last()));
            }
        }
        BoxAnswerer boxes(s.window.get());
        // The screen with the closing message on it, to look at.
        boxes.onBox = [](QMessageBox *box) {
            if (!box->text().startsWith(QLatin1String("These pages")))
                return;
            QTest::qWait(300); // placed and framed by a window manager, if any
            QGuiApplication::primaryScreen()->grabWindow(0).save(artefactPath(QStringLiteral("closing-message.png")));
        };
        outputWithTheProgramsBoxes(s, folder);

        QCOMPARE(boxes.seen.size(), 2); // OK to the existing folder, then the closing message
        const BoxAnswerer::Seen &closing = boxes.seen.last();
        QVERIFY2(closing.text.startsWith(QStringLiteral("These pages could not be written completely to the folder ")
                                         + folder),
                 qPrintable(closing.text));
        QVERIFY2(closing.height + 100 <= 1200, qPrintable(QString::number(closing.height)));
        QVERIFY(closing.text.contains(QLatin1String("\r\nand 12 more\r\n")));
        QVERIFY(closing.text.contains(QLatin1String("\r\nand 72 more\r\n")));
        const QStringList detailLines = closing.details.split(QLatin1Char('\n'));
        for (const QString &name : pages + pictures)
            QVERIFY2(detailLines.contains(name), qPrintable(name));
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), pageCount); // the pages themselves are written
        checkDesignView(s, QStringLiteral("a.html"));
    }

    // While Output Website writes the pages side by side, the status line and
    // the bar tell them in turn, as they are shown: before each page its
    // name, after it the bar, never a later page's name beside an earlier
    // page's bar.
    void statusLineAndBarTellThePagesInTurn()
    {
        const int pageCount = 12;
        const QString project = m_out.path() + QStringLiteral("/inturn.qmp");
        QVERIFY(writeSite(project, pageCount, [](const WorkFolder &work, Page &page, int i) {
            for (int slot = 0; slot < 6; ++slot)
                FixtureProject::text(work, FixtureProject::section(page, slot), slot, 1,
                                     "Page " + QByteArray::number(i) + ", section " + QByteArray::number(slot));
            return true;
        }));
        Session s(project);
        s.window->resize(1000, 700);
        s.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(s.window.get()));
        s.show(QStringLiteral("a.html"));
        ProgressDisplay *progress = s.window->progressDisplay();

        // What the two boxes show, as they are painted.
        struct Painted : QObject
        {
            ProgressDisplay *progress;
            QStringList shown;
            QString status;
            double percent = -1;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (event->type() == QEvent::Paint && progress->isRunning()) {
                    if (watched == progress->statusLine() && progress->statusLine()->text() != status) {
                        status = progress->statusLine()->text();
                        shown << status;
                    } else if (watched == progress->barBox() && progress->barBox()->percent() != percent) {
                        percent = progress->barBox()->percent();
                        shown << QString::number(qRound(percent)) + QLatin1Char('%');
                    }
                }
                return false;
            }
        } painted;
        painted.progress = progress;
        progress->statusLine()->installEventFilter(&painted);
        progress->barBox()->installEventFilter(&painted);

        const QString folder = m_out.path() + QStringLiteral("/inturnsite");
        s.preview->setFolderChooser([folder] { return std::optional<QString>(folder); });
        s.boxes.answers = {UserDialogs::No};
        s.trigger(QStringLiteral("outputmenu"));
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), pageCount);

        QStringList expected{QStringLiteral("1%")};
        for (int i = 0; i < pageCount; ++i)
            expected << QStringLiteral("Writing %1.html ....").arg(QLatin1Char(char('a' + i)))
                     << QString::number(qRound(100.0f / float(pageCount) * float(i + 1))) + QLatin1Char('%');
        QCOMPARE(painted.shown, expected);
    }

    // A page whose store went missing, or cannot be read, fails on its own
    // with its reason; the other pages are written and the window comes back
    // to the page shown before.
    void pageStoreFailuresDuringARun_data()
    {
        QTest::addColumn<QString>("inPlace"); // what stands in the store's place
        QTest::addColumn<QString>("reason");
        QTest::newRow("store missing") << "nothing" << "Cannot read the page shop.html from %S";
        // A folder in the store's place cannot be read: the page is not
        // loaded, so nothing is saved over it.
        QTest::newRow("store cannot be read")
            << "folder" << MainWindow::pageNotReadMessage(QStringLiteral("shop.html"), qt_error_string(EISDIR));
        // Nor a link (to a store outside, or to nothing), looked at and read
        // through the working folder and never followed, or a pipe.
        const QString link = MainWindow::pageNotReadMessage(
            QStringLiteral("shop.html"), QStringLiteral("%S is a symbolic link or leads through one; the working "
                                                        "folder follows no link"));
        QTest::newRow("store a link") << "link" << link;
        QTest::newRow("store a link to nothing") << "dangling link" << link;
        QTest::newRow("store a pipe")
            << "pipe" << MainWindow::pageNotReadMessage(QStringLiteral("shop.html"), Files::NotRegularFile);
        QTest::newRow("store a socket")
            << "socket" << MainWindow::pageNotReadMessage(QStringLiteral("shop.html"), Files::NotRegularFile);
    }
    void pageStoreFailuresDuringARun()
    {
        QFETCH(QString, inPlace);
        QFETCH(QString, reason);
        Session s(m_project);
        s.show(QStringLiteral("home.html"));
        const QString store = s.state().work.pageStorePath("shop.html");
        QTemporaryDir outside;
        const QString elsewhere = outside.filePath(QStringLiteral("shop.html.qmt"));
        QVERIFY(QFile::copy(store, elsewhere));
        QVERIFY(QFile::remove(store));
        if (inPlace == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(store));
        else if (inPlace == QLatin1String("link"))
            QVERIFY(QFile::link(elsewhere, store));
        else if (inPlace == QLatin1String("dangling link"))
            QVERIFY(QFile::link(outside.filePath(QStringLiteral("gone.qmt")), store));
        else if (inPlace == QLatin1String("pipe"))
            QCOMPARE(::mkfifo(QFile::encodeName(store).constData(), 0644), 0);
        else if (inPlace == QLatin1String("socket"))
            QVERIFY(IrregularFiles::makeSocket(store));
        const QString folder = m_out.path() + QStringLiteral("/storefailure-") + QString(inPlace).replace(' ', '-');
        s.preview->setFolderChooser([folder] { return std::optional<QString>(folder); });
        s.trigger(QStringLiteral("outputmenu"));

        const QString expected = QStringLiteral("These pages could not be written completely to the folder ") + folder
            + QStringLiteral(":\r\n\r\nshop.html\r\n\r\n") + QString(reason).replace(QStringLiteral("%S"), store);
        QVERIFY2(s.boxes.messages.contains(expected), qPrintable(s.boxes.messages.join(QStringLiteral(" | "))));
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), (QStringList{"home.html", "order.html"}));
        QVERIFY(s.boxes.questions.isEmpty());
        checkDesignView(s, QStringLiteral("home.html"));
    }

    // A broken picture is told about in its own box while its page is
    // written; the page is written with the image tag without a size, the
    // next page's message is shown too, and the run ends with the question.
    void pictureMessagesDuringARun()
    {
        const QString project = m_out.path() + QStringLiteral("/broken.qmp");
        QVERIFY(writeBrokenPictureSite(project));
        Session s(project);
        s.show(QStringLiteral("news.html"));
        const QString folder = m_out.path() + QStringLiteral("/brokensite");
        BoxAnswerer boxes(s.window.get());
        outputWithTheProgramsBoxes(s, folder);

        QCOMPARE(boxes.seen.size(), 3);
        const QString imageError = QStringLiteral("Image File Error");
        const QString invalid = QStringLiteral("Not a valid JPG file");
        QCOMPARE(boxes.seen[0].title, imageError);
        QCOMPARE(boxes.seen[0].text, invalid);
        QCOMPARE(boxes.seen[0].status, QStringLiteral("Writing index.html ...."));
        QCOMPARE(boxes.seen[1].title, imageError);
        QCOMPARE(boxes.seen[1].text, invalid);
        QCOMPARE(boxes.seen[1].status, QStringLiteral("Writing news.html ...."));
        QCOMPARE(boxes.seen[2].text,
                 QStringLiteral("Your Quillmarket Website has been created. Do you want to preview it now?"));

        // Both pages written, their images without a size, the pictures beside them.
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), (QStringList{"index.html", "news.html"}));
        QCOMPARE(QDir(folder + QStringLiteral("/images")).entryList(QDir::Files, QDir::Name),
                 (QStringList{"first.jpg", "second.jpg"}));
        for (const auto &[page, picture] : {std::pair{"index.html", "first.jpg"}, std::pair{"news.html", "second.jpg"}}) {
            const QByteArray html = readFile(folder + QLatin1Char('/') + QLatin1String(page));
            QVERIFY2(html.contains("<img src=\"images/" + QByteArray(picture) + "\" border=0 align=left hspace=5 vspace=3>"),
                     html.constData());
            QVERIFY(html.endsWith("</html>"));
        }
        checkDesignView(s, QStringLiteral("news.html"));
    }

    // A page store rewritten in place after the run has read it ahead, with
    // the same size and its modification time set back, is written from what
    // the file holds now, not from the bytes read before: its change time has
    // moved (no program can set that back), so the version it was read at is
    // gone. (A change that leaves the whole version as it was, within one
    // tick of a coarse clock, is told by the bytes themselves: the unit test
    // of StoresReadAhead fakes that version.)
    void storeRewrittenInPlaceAfterItWasReadAheadIsReadAgain()
    {
        const QString project = m_out.path() + QStringLiteral("/changed.qmp");
        QVERIFY(writeSite(project, 4, [](const WorkFolder &work, Page &page, int i) {
            FixtureProject::text(work, FixtureProject::section(page, 0), 0, 1,
                                 "Text of page " + QByteArray(1, char('a' + i)) + " as first written");
            return true;
        }));
        Session s(project);
        s.show(QStringLiteral("a.html"));
        const QString folder = m_out.path() + QStringLiteral("/changedsite");
        s.preview->setFolderChooser([folder] { return std::optional<QString>(folder); });
        s.boxes.answers = {UserDialogs::No};
        bool changed = false;
        QObject::connect(s.window.get(), &MainWindow::pageSwitched, s.window.get(), [&] {
            if (changed || s.state().timerRequest != OutputRunning)
                return;
            changed = true;
            // a.html is shown; the threads read b.html ahead meanwhile.
            QThread::msleep(300);
            const QString store = s.state().work.pageStorePath("b.html");
            const Files::Version before = Files::versionOf(store);
            QByteArray bytes = readFile(store);
            QVERIFY(bytes.contains("as first written"));
            bytes.replace("as first written", "as changed since");
            QFile f(store);
            QVERIFY(f.open(QIODevice::ReadWrite)); // the same file, the same size
            QCOMPARE(f.write(bytes), bytes.size());
            f.close();
            timespec times[2];
            times[0].tv_sec = before.modified / 1000000000;
            times[0].tv_nsec = before.modified % 1000000000;
            times[1] = times[0];
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(store).constData(), times, 0), 0);
            QCOMPARE(Files::versionOf(store).modified, before.modified);
            QCOMPARE(Files::versionOf(store).size, before.size);
        });
        s.trigger(QStringLiteral("outputmenu"));
        QVERIFY(changed);
        const QByteArray written = readFile(folder + QStringLiteral("/b.html"));
        QVERIFY2(written.contains("Text of page b as changed since"), written.constData());
    }

    // What the pages have to say comes in the order of the pages, each page's
    // messages under its own name, however far ahead the run has loaded:
    // a.html's broken picture, then b.html's load warning (a font that is not
    // there), then b.html's broken picture.
    void messagesKeepThePagesOrder()
    {
        const QString project = m_out.path() + QStringLiteral("/ordered.qmp");
        const QByteArray missingFont = "No Such Font Qm";
        QVERIFY(writeSite(project, 4, [&](const WorkFolder &work, Page &page, int i) {
            SectionSlot &s = FixtureProject::section(page, 0);
            FixtureProject::text(work, s, 0, 1, "Our news");
            if (i == 1)
                s.paragraph(1).fontName = missingFont;
            if (i > 1)
                return true;
            const QByteArray picture = i == 0 ? "first.jpg" : "second.jpg";
            s.bar.caption = picture;
            return FixtureProject::put(work.imagePath(picture), extendedSequentialJpeg(40, 20));
        }));
        Session s(project);
        s.show(QStringLiteral("d.html"));
        const QString folder = m_out.path() + QStringLiteral("/orderedsite");
        BoxAnswerer boxes(s.window.get());
        boxes.ignorePrefixes.clear();
        outputWithTheProgramsBoxes(s, folder);

        // Fonts this machine lacks aside, the boxes in order.
        QList<BoxAnswerer::Seen> seen;
        for (const BoxAnswerer::Seen &box : boxes.seen)
            if (!box.text.startsWith(QLatin1String("Font not found")) || box.text.endsWith(QLatin1String(missingFont)))
                seen << box;
        QCOMPARE(seen.size(), 4);
        QCOMPARE(seen[0].text, QStringLiteral("Not a valid JPG file"));
        QCOMPARE(seen[0].status, QStringLiteral("Writing a.html ...."));
        QCOMPARE(seen[1].text, QStringLiteral("Font not found in section 1 paragraph 1 - ") + QLatin1String(missingFont));
        QCOMPARE(seen[2].text, QStringLiteral("Not a valid JPG file"));
        QCOMPARE(seen[2].status, QStringLiteral("Writing b.html ...."));
        QCOMPARE(seen[3].text,
                 QStringLiteral("Your Quillmarket Website has been created. Do you want to preview it now?"));
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
                 (QStringList{"a.html", "b.html", "c.html", "d.html"}));
        checkDesignView(s, QStringLiteral("d.html"));
    }

    // A load's messages about the page's own settings give the section
    // number the page before left: the number of its sections once it is
    // written, or what the switch left when it could not be saved.
    void loadMessagesCountFromThePageBefore_data()
    {
        QTest::addColumn<bool>("pageBeforeSaved");
        QTest::addColumn<QString>("section");
        QTest::newRow("page before written") << true << "section 3.";
        QTest::newRow("page before not saved") << false << "section 0.";
    }
    void loadMessagesCountFromThePageBefore()
    {
        QFETCH(bool, pageBeforeSaved);
        QFETCH(QString, section);
        const QString project = m_out.path() + QStringLiteral("/counting.qmp");
        QVERIFY(writeSite(project, 3, [](const WorkFolder &work, Page &page, int i) {
            for (int slot = 0; slot <= i; ++slot)
                FixtureProject::text(work, FixtureProject::section(page, slot), slot, 1, "Text");
            return true;
        }));
        Session s(project);
        s.show(QStringLiteral("a.html"));
        // c.html's background colour cannot be read; b.html's store cannot be
        // written (a folder stands in its place: it loads as an empty page).
        const QString store = s.state().work.pageStorePath("c.html");
        QByteArray bytes = readFile(store);
        PageStoreReader reader(bytes);
        PageStoreReader::Field field;
        while (reader.next(field) && field.index != PageStoreFields::BackgroundColor) {
        }
        QCOMPARE(field.index, int(PageStoreFields::BackgroundColor));
        bytes.replace(field.bytes.data() - bytes.constData(), field.bytes.size(), "zz");
        QVERIFY(FixtureProject::put(store, bytes));
        if (!pageBeforeSaved) {
            const QString before = s.state().work.pageStorePath("b.html");
            QVERIFY(QFile::remove(before) && QDir().mkpath(before));
        }
        const QString folder = m_out.path() + QStringLiteral("/counting") + QString::number(pageBeforeSaved);
        s.preview->setFolderChooser([folder] { return std::optional<QString>(folder); });
        s.boxes.answers = {UserDialogs::No};
        s.trigger(QStringLiteral("outputmenu"));

        const QStringList about = s.boxes.messages.filter(QStringLiteral("There seems to be a problem in section"));
        QCOMPARE(about.size(), 1);
        QVERIFY2(about.first().contains(section), qPrintable(about.first()));
        QCOMPARE(QFile::exists(folder + QStringLiteral("/b.html")), pageBeforeSaved);
        QVERIFY(QFile::exists(folder + QStringLiteral("/c.html")));
        checkDesignView(s, QStringLiteral("a.html"));
    }

    // Pages are written side by side, but pictures of one name that several
    // pages write end up as the later page's, and each page is written from
    // its own pictures and texts.
    void laterPagesPicturesWin()
    {
        const QString project = m_out.path() + QStringLiteral("/samenames.qmp");
        QVERIFY(writeSameNameSite(project));
        Session s(project);
        s.show(QStringLiteral("a.html"));
        const QString folder = m_out.path() + QStringLiteral("/samenamesite");
        s.preview->setFolderChooser([folder] { return std::optional<QString>(folder); });
        s.boxes.answers = {UserDialogs::No};
        s.trigger(QStringLiteral("outputmenu"));

        QVERIFY2(s.boxes.messages.isEmpty(), qPrintable(s.boxes.messages.join(QStringLiteral(" | "))));
        checkDesignView(s, QStringLiteral("a.html"));
        const QString images = folder + QStringLiteral("/images/");
        const int last = SameNamePages - 1;
        QCOMPARE(readFile(images + QStringLiteral("same.jpg")), sameNamePicture(last));
        QCOMPARE(readFile(images + QStringLiteral("back.jpg")),
                 FixtureProject::jpeg(8 + last, 8, 0xff000000u + quint32(last)));
        for (int i = 0; i < SameNamePages; ++i) {
            const QString page = QString(QChar('a' + i)) + QStringLiteral(".html");
            const QByteArray html = readFile(folder + QLatin1Char('/') + page);
            QVERIFY2(html.contains("Page " + QByteArray::number(i) + " section 2"), qPrintable(page));
            QVERIFY2(html.contains("<img src=\"images/same.jpg\"")
                         && html.contains(" width=" + QByteArray::number(sameNameWidth(i)) + " height="
                                          + QByteArray::number(sameNameHeight(i)) + ">"),
                     html.constData());
            QCOMPARE(readFile(images + QStringLiteral("own%1.jpg").arg(i)), FixtureProject::jpeg(5, 5 + i, 0xff112233));
            QCOMPARE(html, coreHtml(s, page));
        }
    }

    // qmtool output writes what Output Website in the program writes, every
    // file byte for byte, and qmtool page-roundtrip leaves each page store as
    // the run's page switch and save leave it.
    void toolWritesWhatTheProgramWrites_data()
    {
        QTest::addColumn<QString>("site");
        QTest::newRow("fixture") << "fixture";
        QTest::newRow("input fields without a required flag") << "fields";
        QTest::newRow("a later page's own cart.gif") << "cartpicture";
        QTest::newRow("pictures of one name") << "samenames";
    }
    void toolWritesWhatTheProgramWrites()
    {
        QFETCH(QString, site);
        QString project = m_project;
        if (site != QLatin1String("fixture")) {
            project = m_out.path() + QLatin1Char('/') + site + QStringLiteral(".qmp");
            const bool written = site == QLatin1String("fields") ? writeInputFieldSite(project)
                : site == QLatin1String("cartpicture")           ? writeCartPictureSite(project)
                                                                 : writeSameNameSite(project);
            QVERIFY(written);
        }
        Session s(project);
        QMap<QString, QByteArray> opened;
        const QDir work(s.state().work.path());
        for (const QString &name : work.entryList({QStringLiteral("*.qmt")}, QDir::Files, QDir::Name))
            opened.insert(name, readFile(work.filePath(name)));
        s.show(s.pageList()->itemText(0));
        const QString programFolder = m_out.path() + QStringLiteral("/match-program-") + site;
        BoxAnswerer boxes(s.window.get());
        outputWithTheProgramsBoxes(s, programFolder);
        QVERIFY(!boxes.seen.isEmpty());
        QCOMPARE(boxes.seen.last().text, OutputRun::previewQuestion(false));

        const QString toolFolder = m_out.path() + QStringLiteral("/match-tool-") + site;
        QStringList args{QStringLiteral("output"), project, toolFolder};
        const QString account = ProgramSettings::hostedAccountName();
        if (!account.isEmpty())
            args << QStringLiteral("--account") << account;
        const ToolRun run = runTool(args);
        QVERIFY2(run.exitCode == 0, run.err.constData());

        const QMap<QString, QByteArray> program = treeOf(programFolder);
        const QMap<QString, QByteArray> tool = treeOf(toolFolder);
        QCOMPARE(tool.keys(), program.keys());
        for (auto it = program.cbegin(); it != program.cend(); ++it) {
            const QByteArray &mine = tool[it.key()];
            qsizetype at = 0;
            while (at < mine.size() && at < it.value().size() && mine[at] == it.value()[at])
                ++at;
            QVERIFY2(mine == it.value(),
                     qPrintable(QStringLiteral("%1 differs from byte %2: \"%3\" where the program wrote \"%4\"")
                                    .arg(it.key())
                                    .arg(at)
                                    .arg(QString::fromLatin1(mine.mid(at, 80).toPercentEncoding(" <>=\"/")),
                                         QString::fromLatin1(it.value().mid(at, 80).toPercentEncoding(" <>=\"/")))));
        }

        // What the layout puts in, the later page's picture left.
        if (site == QLatin1String("fields")) {
            for (const QString &page : {QStringLiteral("a.html"), QStringLiteral("b.html")})
                QVERIFY2(program.value(page).contains("<input type=hidden name=required value=Your_name,E-Mail,Street,"
                                                      "Anything_else>"),
                         program.value(page).constData());
        } else if (site == QLatin1String("cartpicture")) {
            QCOMPARE(program.value(QStringLiteral("images/cart.gif")), gifPicture(CartPictureWidth, CartPictureHeight));
            QVERIFY(program.value(QStringLiteral("h.html")).contains("<img src=\"images/cart.gif\""));
        }

        // The stores the run leaves, page by page, as the round trip leaves them.
        QCOMPARE(opened.size(), s.pageList()->count());
        for (auto it = opened.cbegin(); it != opened.cend(); ++it) {
            const QString in = m_out.path() + QStringLiteral("/roundtrip-in-") + it.key();
            const QString out = m_out.path() + QStringLiteral("/roundtrip-out-") + it.key();
            QVERIFY(FixtureProject::put(in, it.value()));
            const ToolRun roundTrip = runTool({QStringLiteral("page-roundtrip"), in, out});
            QVERIFY2(roundTrip.exitCode == 0, roundTrip.err.constData());
            QVERIFY2(readFile(out) == readFile(work.filePath(it.key())), qPrintable(it.key()));
        }
    }

    // The page stores a run leaves are the ones the page switch and the view
    // button's save leave, page by page (pages whose pictures set their
    // sections' heights among them).
    void storesAfterARunAsAfterVisitingEachPage_data()
    {
        QTest::addColumn<bool>("pictureSite");
        QTest::newRow("fixture") << false;
        QTest::newRow("pictures of every size") << true;
    }
    void storesAfterARunAsAfterVisitingEachPage()
    {
        QFETCH(bool, pictureSite);
        QString project = m_project;
        QStringList pages = FixtureProject::PageNames;
        if (pictureSite) {
            project = m_out.path() + QStringLiteral("/storesite.qmp");
            QVERIFY(writeSameNameSite(project));
            pages.clear();
            for (int i = 0; i < SameNamePages; ++i)
                pages << QString(QChar('a' + i)) + QStringLiteral(".html");
        }
        const auto stores = [](Session &s) {
            QMap<QString, QByteArray> files;
            const QDir work(s.state().work.path());
            for (const QString &name : work.entryList({QStringLiteral("*.qmt")}, QDir::Files, QDir::Name))
                files.insert(name, readFile(work.filePath(name)));
            return files;
        };
        QMap<QString, QByteArray> visited;
        QMap<QString, QByteArray> opened;
        {
            Session s(project);
            opened = stores(s);
            for (const QString &page : pages) {
                s.show(page);
                QVERIFY(s.window->saveShownPage());
            }
            visited = stores(s);
        }
        if (pictureSite)
            QVERIFY(visited != opened); // the pictures' sizes moved the sections
        Session s(project);
        s.show(pages.first());
        const QString folder = m_out.path() + QStringLiteral("/storesite") + QString::number(pictureSite);
        s.preview->setFolderChooser([folder] { return std::optional<QString>(folder); });
        s.boxes.answers = {UserDialogs::No};
        s.trigger(QStringLiteral("outputmenu"));
        QCOMPARE(stores(s), visited);
    }

    // Right after Add New Page > OK the Page Options dialog stays open beside
    // the main window; Output Website then still writes every page into the
    // folder chosen, and only there.
    void outputWithPageOptionsOpen()
    {
        Session s(m_project);
        s.show(QStringLiteral("home.html"));
        s.window->show();
        s.trigger(QStringLiteral("newpagemenu"));
        PageOptionsDialog *dialog = PageOptionsDialog::loaded();
        QVERIFY(dialog && dialog->isVisible());
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("nameBox"));
        QVERIFY(name);
        name->setFocus();
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, QStringLiteral("extra"));
        dialog->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
        s.window->runDeferredNow();
        dialog = PageOptionsDialog::loaded();
        QVERIFY(dialog && dialog->isVisible()); // open for the new page's options
        QCOMPARE(s.pageList()->currentText(), QStringLiteral("extra.html"));
        QVERIFY(s.entry(QStringLiteral("outputmenu"))->isEnabled());

        const QString folder = m_out.path() + QStringLiteral("/withoptions");
        s.preview->setFolderChooser([folder] { return std::optional<QString>(folder); });
        s.boxes.answers = {UserDialogs::No};
        s.trigger(QStringLiteral("outputmenu"));

        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
                 (QStringList{"extra.html"} + FixtureProject::PageNames));
        for (const QString &page : QStringList{"extra.html"} + FixtureProject::PageNames)
            QVERIFY2(!QFile::exists(s.state().work.filePath(page)), qPrintable(page));
        QVERIFY(QFile::exists(folder + QStringLiteral("/images/logo.jpg")));
        QCOMPARE(s.boxes.questions,
                 QStringList{"Your Quillmarket Website has been created. Do you want to preview it now?"});
        QVERIFY(!PageOptionsDialog::loaded());
        checkDesignView(s, QStringLiteral("extra.html"));
        QCOMPARE(s.state().outputFolder, folder);
    }

    void cancelledDialogWritesNothing()
    {
        Session s(m_project);
        s.show(QStringLiteral("home.html"));
        s.preview->setFolderChooser([] { return std::optional<QString>(); });
        s.trigger(QStringLiteral("outputmenu"));
        QVERIFY(s.boxes.messages.isEmpty());
        QVERIFY(s.boxes.questions.isEmpty());
        checkDesignView(s, QStringLiteral("home.html"));
    }
};

QTEST_MAIN(TestPreviewWindow)
#include "test_previewwindow.moc"
