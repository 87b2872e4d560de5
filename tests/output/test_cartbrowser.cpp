// A written two-page site driven in a real browser: a shop page and an order
// page with a cart display and input fields. The cart must last between the
// pages opened from disk and served over http, price its lines (a share of
// the total included), let lines be changed and removed, and travel with the
// order form to the form script.
#include "outputfixture.h"
#include "testhttpserver.h"

#include "model/win1252.h"
#include "output/cartlibrary.h"
#include "support/webpage.h"

#include <QBuffer>
#include <QImage>
#include <QUrlQuery>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QtTest>

namespace {

// A fresh browser tab with its own in-memory profile.
struct Browser
{
    QWebEngineProfile profile;
    WebPage::RecordingPage page{&profile};

    explicit Browser(bool localStorage = true)
    {
        page.settings()->setAttribute(QWebEngineSettings::LocalStorageEnabled, localStorage);
        page.settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    }

    bool load(const QUrl &url) { return WebPage::load(page, url); }

    QVariant js(const QString &script) { return WebPage::runScript(page, script); }

    // The cart display's lines as "item|qty|unit|line" and its total.
    QStringList cartLines()
    {
        return js(QStringLiteral(
                      "var rows = document.querySelectorAll('#qmcart1 tr.qmline'); var out = [];"
                      "for (var i = 0; i < rows.length; i++) out.push(rows[i].querySelector('.qmitem').textContent + '|'"
                      " + rows[i].querySelector('.qmqty').value + '|' + rows[i].querySelector('.qmunit').textContent + '|'"
                      " + rows[i].querySelector('.qmlineprice').textContent);"
                      "out.push('total ' + document.querySelector('#qmcart1 .qmtotal').textContent); out;"))
            .toStringList();
    }

    void setQuantity(const QString &field, const QString &value)
    {
        js(QStringLiteral("document.qmorder.%1.value = '%2';").arg(field, value));
    }
    void click(const QString &selector)
    {
        js(QStringLiteral("document.querySelector(\"%1\").click();").arg(selector));
    }
};

// The fields of a posted order form. The pages declare Windows-1252, so the
// browser sends the form in it, percent-encoded.
QList<std::pair<QString, QString>> postedList(const QByteArray &body)
{
    QList<std::pair<QString, QString>> fields;
    for (QByteArray pair : body.split('&')) {
        pair.replace('+', ' ');
        const qsizetype eq = pair.indexOf('=');
        fields.append({Win1252::toUnicode(QByteArray::fromPercentEncoding(pair.left(eq))),
                       Win1252::toUnicode(QByteArray::fromPercentEncoding(pair.mid(eq + 1)))});
    }
    return fields;
}
QMap<QString, QString> postedFields(const QByteArray &body)
{
    QMap<QString, QString> fields;
    for (const auto &[name, value] : postedList(body))
        fields.insert(name, value);
    return fields;
}

// The pages that post an order: "Both" (a shop item and input fields) with
// and without a cart display, an "Order Page" (input fields and a cart
// display), and a merchant-account "Both" page with and without one.
struct OrderKind
{
    const char *page;
    bool item;
    bool display;
    bool merchant;
};
const OrderKind OrderKinds[] = {{"kind-both-display.html", true, true, false},
                                {"kind-both.html", true, false, false},
                                {"kind-order-page.html", false, true, false},
                                {"kind-merchant-display.html", true, true, true},
                                {"kind-merchant.html", true, false, true}};

bool waitFor(const std::function<bool()> &condition, int ms = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < ms)
        QTest::qWait(20);
    return condition();
}

// A page shown in a window, so that real keys and clicks reach it. Made
// before the page loads: a page that has replaced another in a window may
// not take keys at once.
struct BrowserWindow
{
    QWebEngineView view;

    explicit BrowserWindow(QWebEnginePage &page)
    {
        view.setPage(&page);
        view.resize(800, 900);
        view.show();
    }
    QWidget *input() const { return view.focusProxy(); }
};

// The cart as the page's script keeps it: "qty x item" per line.
const char *const StoredCartLines = "qmLoad().lines.map(function (l) { return l.qty + ' x ' + l.item; })";

// The cart display's lines as the shopper sees them: "qty x item" per line.
const char *const DisplayedCartLines =
    "Array.prototype.map.call(document.querySelectorAll('#qmcart1 tr.qmline'), function (r) {"
    " return r.querySelector('.qmqty').value + ' x ' + r.querySelector('.qmitem').textContent; })";

// Counts the order form's submit events from here on; while qmTestHold is
// set each is stopped, so that a form sent by mistake shows as a count
// rather than as a page gone.
const char *const CountSubmits = "window.qmTestSubmits = 0; window.qmTestHold = true;"
                                 "document.forms.qmorder.addEventListener('submit', function (e) {"
                                 " qmTestSubmits++; if (qmTestHold) e.preventDefault(); });";

} // namespace

class TestCartBrowser : public QObject
{
    Q_OBJECT

    QTemporaryDir m_site;      // the written site
    std::unique_ptr<TestHttpServer> m_server;

    // Writes one page of the site from its own working folder, as an output run does.
    void writePage(const QByteArray &name, const std::function<void(SiteFixture &)> &build)
    {
        SiteFixture site;
        Q_INIT_RESOURCE(resources);
        for (const QString &file : {CartLibrary::ScriptFile1, CartLibrary::ScriptFile2, CartLibrary::CartPicture,
                                    CartLibrary::DeletePicture}) {
            QFile resource(QStringLiteral(":/data/") + file);
            QVERIFY(resource.open(QIODevice::ReadOnly));
            site.writeRoot(file, resource.readAll());
        }
        site.state.loadedPageName = name;
        site.state.outputFolder = m_site.path();
        site.state.timerRequest = OutputRunning;
        site.page.settings.currency = "$ : US Dollar : USD";
        site.page.settings.showQtyBox = 1;
        site.page.settings.scriptPath = m_server->url("cgi-bin/form/FormMail.pl").toLatin1();
        site.page.settings.responseEmail = "orders@example.com";
        site.page.settings.mailSubject = "Web order";
        build(site);
        PageWriteOptions options;
        options.hostedAccountName = "shopkeeper";
        PageWriteResult result;
        QVERIFY2(WritePageHtml(site.page, site.state, options, &result), qPrintable(result.error));
        QVERIFY(result.messages.isEmpty());
    }

    // Sends the page's order form: whether the form script received it.
    bool submitted(Browser &browser)
    {
        const qsizetype before = m_server->posts.size();
        browser.click("input[type=submit]");
        return waitFor([&] { return m_server->posts.size() > before; });
    }

    // Gives the keyboard to the page's element `selector` (its text selected).
    void focusElement(BrowserWindow &window, Browser &browser, const QString &selector)
    {
        QVERIFY(QTest::qWaitForWindowExposed(&window.view));
        window.view.activateWindow();
        QVERIFY2(QTest::qWaitForWindowActive(&window.view), "timed out waiting for the browser window to become active");
        window.view.setFocus();
        QTRY_VERIFY2_WITH_TIMEOUT(window.input() && window.input()->hasFocus(),
                                  "timed out waiting for the page to take the keyboard", 20000);
        browser.js(QStringLiteral("var e = document.querySelector(\"%1\"); e.focus(); e.select();").arg(selector));
        QTRY_VERIFY2_WITH_TIMEOUT(
            browser.js(QStringLiteral("document.hasFocus() && document.activeElement == document.querySelector(\"%1\")")
                           .arg(selector))
                .toBool(),
            qPrintable("timed out waiting for " + selector + " to take the keyboard"), 20000);
    }

    // A real click in the middle of the page's element `selector`.
    void clickElement(BrowserWindow &window, Browser &browser, const QString &selector)
    {
        const QVariantList centre =
            browser.js(QStringLiteral("var r = document.querySelector(\"%1\").getBoundingClientRect();"
                                      "[Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];")
                           .arg(selector))
                .toList();
        QCOMPARE(centre.size(), 2);
        QTest::mouseClick(window.input(), Qt::LeftButton, {}, QPoint(centre[0].toInt(), centre[1].toInt()));
    }

    // The errors the page logged, once every message logged before now has
    // come in (a marker logged last shows when).
    QStringList consoleErrorsNow(Browser &browser)
    {
        static int markers = 0;
        const QString marker = QStringLiteral("qmtest marker %1").arg(++markers);
        browser.js(QStringLiteral("console.log('%1');").arg(marker));
        if (!waitFor([&] { return browser.page.consoleMessages.contains(marker); }))
            return {QStringLiteral("timed out waiting for the page's console")};
        return browser.page.consoleErrors;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server = std::make_unique<TestHttpServer>(m_site.path());
        QVERIFY(m_server->port() != 0);
        writePage("shop.html", [](SiteFixture &site) {
            site.full(0);
            site.designSection(0, "Our mugs");
            site.full(1);
            site.shopItem(1, "A1", "Blue mug", "4.50");
            site.full(2);
            site.shopItem(2, "B2", "Red jug", "12.00");
        });
        writePage("order.html", [](SiteFixture &site) {
            site.full(0);
            site.cartDisplay(0);
            site.page.slot(0).image.left = 75;
            site.half(1, false);
            site.shopItem(1, "W1", "Gift wrap", "10%");
            site.half(2, true);
            site.designSection(2, "Wrapped with care");
            site.full(3);
            site.inputField(3, "TEXTBOX", "Your name:", "YES");
            site.full(4);
            site.inputField(4, "E-MAIL", "E-mail", "YES");
            site.full(5);
            site.inputField(5, "TEXT AREA", "Notes", "NO");
            site.full(6);
            site.inputField(6, "SUBMIT BUTTON", "Send", "");
        });
        QVERIFY(QFile::exists(m_site.filePath("images/cart.gif")));
        QVERIFY(QFile::exists(m_site.filePath("images/del.gif")));

        // The kinds of order page, each with a name box, an e-mail box and
        // the submit button, and a page with nothing but a cart display.
        for (const OrderKind &kind : OrderKinds) {
            writePage(kind.page, [&](SiteFixture &site) {
                if (kind.merchant) {
                    site.page.settings.responseEmail = " Merchant Configured";
                    site.page.settings.mailSubject = "98765";
                }
                int slot = 0;
                auto next = [&] { site.full(slot); return slot++; };
                if (kind.item)
                    site.shopItem(next(), "T1", "Mug", "2.00");
                if (kind.display)
                    site.cartDisplay(next());
                site.inputField(next(), "TEXTBOX", "Your name", "YES");
                site.inputField(next(), "E-MAIL", "E-mail", "NO");
                site.inputField(next(), "SUBMIT BUTTON", "Send", "");
            });
        }
        writePage("basket.html", [](SiteFixture &site) {
            site.full(0);
            site.cartDisplay(0);
        });

        // Shop items with quantity boxes, full and half width, on a "Both"
        // page and on a shopping page of one item.
        writePage("enter-both.html", [](SiteFixture &site) {
            site.full(0);
            site.shopItem(0, "A1", "Blue mug", "4.50");
            site.half(1, false);
            site.shopItem(1, "B2", "Red jug", "12.00");
            site.half(2, true);
            site.shopItem(2, "C3", "Green cup", "3.00");
            site.full(3);
            site.inputField(3, "TEXTBOX", "Your name", "YES");
            site.full(4);
            site.inputField(4, "SUBMIT BUTTON", "Send", "");
        });
        writePage("enter-shop.html", [](SiteFixture &site) {
            site.full(0);
            site.shopItem(0, "T1", "Mug", "2.00");
        });
        // A "Both" page whose only input field is the submit button.
        writePage("sort-display.html", [](SiteFixture &site) {
            site.full(0);
            site.shopItem(0, "T1", "Mug", "2.00");
            site.full(1);
            site.cartDisplay(1);
            site.full(2);
            site.inputField(2, "SUBMIT BUTTON", "Send", "");
        });
    }

    void cartAcrossPagesFromDisk()
    {
        Browser browser;
        QVERIFY(browser.load(QUrl::fromLocalFile(m_site.filePath("shop.html"))));
        QCOMPARE(browser.js("typeof addToCart + typeof displayCart").toString(), QStringLiteral("functionfunction"));

        // Quantities that are no whole number above 0 are refused with a message.
        for (const QString &bad : {QStringLiteral("abc"), QStringLiteral("0"), QStringLiteral("1.5"), QStringLiteral("-2"), QStringLiteral("")}) {
            browser.setQuantity("CodeamountA1", bad);
            browser.click("input[name=CodeaddA1]");
        }
        QCOMPARE(browser.page.alerts.size(), 5);
        QVERIFY(browser.page.alerts[0].contains("whole number"));
        QVERIFY(browser.page.alerts[0].contains("Item A1: Blue mug"));

        browser.setQuantity("CodeamountA1", "2");
        browser.click("input[name=CodeaddA1]");
        browser.click("input[name=CodeaddB2]");
        browser.setQuantity("CodeamountA1", " 1 ");
        browser.click("input[name=CodeaddA1]"); // adds to the line already there
        QCOMPARE(browser.page.alerts.size(), 5);

        QVERIFY(browser.load(QUrl::fromLocalFile(m_site.filePath("order.html"))));
        QCOMPARE(browser.cartLines(), QStringList({"Item A1: Blue mug|3|$4.50|$13.50", "Item B2: Red jug|1|$12.00|$12.00",
                                                   "total $25.50"}));

        // A share of the total of the other lines.
        browser.click("input[name=CodeaddW1]");
        QCOMPARE(browser.cartLines(), QStringList({"Item A1: Blue mug|3|$4.50|$13.50", "Item B2: Red jug|1|$12.00|$12.00",
                                                   "Item W1: Gift wrap|1|10%|$2.55", "total $28.05"}));

        // Change a quantity in the display, refuse a bad one, remove a line.
        browser.js("var q = document.querySelectorAll('#qmcart1 .qmqty')[1]; q.value = '2';"
                   "q.dispatchEvent(new Event('change'));");
        QCOMPARE(browser.cartLines().last(), QStringLiteral("total $41.25"));
        browser.js("var q = document.querySelectorAll('#qmcart1 .qmqty')[1]; q.value = 'x';"
                   "q.dispatchEvent(new Event('change'));");
        QCOMPARE(browser.page.alerts.size(), 6);
        QCOMPARE(browser.cartLines().at(1), QStringLiteral("Item B2: Red jug|2|$12.00|$24.00"));
        browser.click("#qmcart1 tr.qmline .qmremove");
        QCOMPARE(browser.cartLines(), QStringList({"Item B2: Red jug|2|$12.00|$24.00", "Item W1: Gift wrap|1|10%|$2.40",
                                                   "total $26.40"}));

        // The change lasts: back on the shop page and again on the order page.
        QVERIFY(browser.load(QUrl::fromLocalFile(m_site.filePath("shop.html"))));
        QVERIFY(browser.load(QUrl::fromLocalFile(m_site.filePath("order.html"))));
        QCOMPARE(browser.cartLines().last(), QStringLiteral("total $26.40"));
        // The last item was added on this page: no way back to another.
        QVERIFY(!browser.js("!!document.querySelector('.qmcontinue')").toBool());

        // The order goes to the form script with the fields, the cart and the lists.
        browser.js("document.qmorder.Your_name.value = 'Ann Lee'; document.qmorder['E-Mail'].value = 'ann@example.com';"
                   "document.qmorder.Notes.value = 'Ring twice';");
        QVERIFY(submitted(browser));
        QCOMPARE(m_server->postPaths.last(), QByteArray("/cgi-bin/form/FormMail.pl"));
        QUrlQuery body(QString::fromLatin1(m_server->posts.last()).replace('+', ' '));
        auto field = [&](const QString &name) { return body.queryItemValue(name, QUrl::FullyDecoded); };
        QCOMPARE(field("Your_name"), QStringLiteral("Ann Lee"));
        QCOMPARE(field("E-Mail"), QStringLiteral("ann@example.com"));
        QCOMPARE(field("Notes"), QStringLiteral("Ring twice"));
        QCOMPARE(field("Cart_Item_1"), QStringLiteral("2 x Item B2: Red jug at $12.00 = $24.00"));
        QCOMPARE(field("Cart_Item_2"), QStringLiteral("1 x Item W1: Gift wrap at 10% = $2.40"));
        QCOMPARE(field("Cart_Total"), QStringLiteral("$26.40"));
        QVERIFY(!body.hasQueryItem("Cart_Item_3"));
        QCOMPARE(field("required"), QStringLiteral("Your_name,E-Mail"));
        QCOMPARE(field("sort"), QStringLiteral("order:Cart_Item_1,Cart_Item_2,Cart_Total,Your_name,E-Mail,Notes"));
        QCOMPARE(field("qmuname"), QStringLiteral("shopkeeper"));
        QCOMPARE(field("recipient"), QStringLiteral("orders@example.com"));
        QCOMPARE(field("subject"), QStringLiteral("Web order"));
        QCOMPARE(field("CodeamountW1"), QStringLiteral("1"));
        QVERIFY(!body.hasQueryItem("instId")); // no merchant account here
    }

    void cartAcrossPagesOverHttp()
    {
        Browser browser;
        QVERIFY(browser.load(QUrl(m_server->url("shop.html"))));
        browser.setQuantity("CodeamountB2", "4");
        browser.click("input[name=CodeaddB2]");
        QVERIFY(browser.load(QUrl(m_server->url("order.html"))));
        QCOMPARE(browser.cartLines(), QStringList({"Item B2: Red jug|4|$12.00|$48.00", "total $48.00"}));
        QCOMPARE(browser.js("document.querySelector('#qmcart1 img').naturalWidth").toInt(), 24); // images/cart.gif served
        QCOMPARE(browser.js("document.querySelector('.qmcontinue').getAttribute('href')").toString(), QStringLiteral("shop.html"));
    }

    // Where the browser keeps no local storage the window's name carries the cart.
    void cartWithoutLocalStorage()
    {
        Browser browser(false);
        QVERIFY(browser.load(QUrl::fromLocalFile(m_site.filePath("shop.html"))));
        QCOMPARE(browser.js("(function(){try{return window.localStorage ? 'yes' : 'no';}catch(e){return 'no';}})()").toString(),
                 QStringLiteral("no"));
        browser.click("input[name=CodeaddA1]");
        QVERIFY(browser.load(QUrl::fromLocalFile(m_site.filePath("order.html"))));
        QCOMPARE(browser.cartLines(), QStringList({"Item A1: Blue mug|1|$4.50|$4.50", "total $4.50"}));
    }

    // Item texts with Windows-1252 letters and the characters HTML and form
    // encoding treat specially reach the cart display and the posted order as
    // the shopkeeper typed them, and so does a euro currency symbol.
    void cartKeepsWindows1252TextAndMarkupCharacters()
    {
        writePage("euro.html", [](SiteFixture &site) {
            site.page.settings.currency = "\x80 : Euro : EUR";
            site.full(0);
            site.shopItem(0, "C1", "Cr\xE8me br\xFBl\xE9" "e & bowl = 2/3 + 50% off?", "4.50");
            site.full(1);
            site.shopItem(1, "E2", "\x8C" "ufs 100% bio", "3.20");
            site.full(2);
            site.shopItem(2, "W1", "Wrap & ribbon", "5%");
            site.full(3);
            site.cartDisplay(3);
            site.full(4);
            site.inputField(4, "TEXTBOX", "Name", "YES");
            site.full(5);
            site.inputField(5, "SUBMIT BUTTON", "Send", "");
        });
        Browser browser;
        QVERIFY(browser.load(QUrl::fromLocalFile(m_site.filePath("euro.html"))));
        browser.setQuantity("CodeamountC1", "2");
        browser.click("input[name=CodeaddC1]");
        browser.click("input[name=CodeaddE2]");
        browser.click("input[name=CodeaddW1]");
        QVERIFY(browser.page.alerts.isEmpty());

        const QString creme = QStringLiteral("Item C1: Cr\u00E8me br\u00FBl\u00E9e & bowl = 2/3 + 50% off?");
        const QString oeufs = QStringLiteral("Item E2: \u0152ufs 100% bio");
        const QString wrap = QStringLiteral("Item W1: Wrap & ribbon");
        QCOMPARE(browser.cartLines(),
                 QStringList({creme + QStringLiteral("|2|\u20AC4.50|\u20AC9.00"),
                              oeufs + QStringLiteral("|1|\u20AC3.20|\u20AC3.20"),
                              wrap + QStringLiteral("|1|5%|\u20AC0.61"), QStringLiteral("total \u20AC12.81")}));
        // The item text is shown as text: no element is made of it, not even
        // of markup no written page passes (the page writer holds a
        // description to the characters the editor allows).
        Browser marked;
        QVERIFY(marked.load(QUrl::fromLocalFile(m_site.filePath("euro.html"))));
        marked.js("addToCart('Item X1: <b>bowl</b>', '1.00', '1');");
        QCOMPARE(marked.cartLines().first(), QStringLiteral("Item X1: <b>bowl</b>|1|\u20AC1.00|\u20AC1.00"));
        QCOMPARE(marked.js("document.querySelectorAll('#qmcart1 .qmitem b').length").toInt(), 0);

        browser.js("document.qmorder.Name.value = 'Ann Lee';");
        QVERIFY(submitted(browser));
        const QMap<QString, QString> fields = postedFields(m_server->posts.last());
        QCOMPARE(fields.value("Cart_Item_1"), "2 x " + creme + QStringLiteral(" at \u20AC4.50 = \u20AC9.00"));
        QCOMPARE(fields.value("Cart_Item_2"), "1 x " + oeufs + QStringLiteral(" at \u20AC3.20 = \u20AC3.20"));
        QCOMPARE(fields.value("Cart_Item_3"), "1 x " + wrap + QStringLiteral(" at 5% = \u20AC0.61"));
        QCOMPARE(fields.value("Cart_Total"), QStringLiteral("\u20AC12.81"));
        QCOMPARE(fields.value("Name"), QStringLiteral("Ann Lee"));
    }

    // Served over http with no character set in the reply, every written page
    // is read as the Windows-1252 it is, and the order travels in Windows-1252:
    // letters typed into a field and letters of a cart line arrive as their
    // own bytes, not as character references of some other guessed set.
    void pagesAreReadAndPostedAsWindows1252OverHttp()
    {
        writePage("zoe.html", [](SiteFixture &site) {
            site.full(0);
            site.designSection(0, "Baked by Zo\xEB");
            site.full(1);
            site.shopItem(1, "Z1", "Zo\xEB Cr\xE8me", "4.50");
            site.full(2);
            site.cartDisplay(2);
            site.full(3);
            site.inputField(3, "TEXTBOX", "Name", "YES");
            site.full(4);
            site.inputField(4, "SUBMIT BUTTON", "Send", "");
        });
        for (const QString &name : {QStringLiteral("shop.html"), QStringLiteral("order.html"), QStringLiteral("zoe.html")}) {
            Browser browser;
            QVERIFY2(browser.load(QUrl(m_server->url(name))), qPrintable(name));
            QCOMPARE(browser.js("document.characterSet").toString(), QStringLiteral("windows-1252"));
        }

        Browser browser;
        QVERIFY(browser.load(QUrl(m_server->url("zoe.html"))));
        QVERIFY(browser.js("document.body.innerText").toString().contains(QStringLiteral("Baked by Zo\u00EB")));
        browser.click("input[name=CodeaddZ1]");
        QCOMPARE(browser.cartLines(), QStringList({QStringLiteral("Item Z1: Zo\u00EB Cr\u00E8me|1|$4.50|$4.50"),
                                                   QStringLiteral("total $4.50")}));
        browser.js(QStringLiteral("document.qmorder.Name.value = 'Zo\u00EB Cr\u00E8me';"));
        QVERIFY(submitted(browser));
        const QByteArray raw = m_server->posts.last();
        QVERIFY2(raw.contains("Name=Zo%EB+Cr%E8me"), raw.constData());
        QVERIFY2(raw.contains("Cart_Item_1=1+x+Item+Z1%3A+Zo%EB+Cr%E8me+at+%244.50+%3D+%244.50&"), raw.constData());
        QVERIFY2(!raw.contains("%26%23"), raw.constData()); // no "&#" character reference
    }

    // Shop items whose texts no editor held (a section made a shop item, a
    // project file from elsewhere): each Add To Cart names its amount field
    // and adds its item, and no description ends the call's strings, not even
    // with a character reference the browser decodes before the script runs.
    void itemsWithTextsNoEditorHeld()
    {
        writePage("unheld.html", [](SiteFixture &site) {
            site.full(0);
            site.shopItem(0, "Blue mug", "Mug&#39;);window.hit=1;//", "$4.50");
            site.full(1);
            site.shopItem(1, "a\"b >c\td&#39;", "Tea &quot) &apos) &lt) &amp)\r\nfor two", "2.00 'x");
            site.half(2, false);
            site.shopItem(2, "C 3", "Jug', 'x', 1);window.hit=2;//", "1,00");
            site.half(3, true);
            site.shopItem(3, "D\"4", "Cup\\", "3");
            site.full(4);
            site.cartDisplay(4);
        });
        Browser browser;
        QVERIFY(browser.load(QUrl::fromLocalFile(m_site.filePath("unheld.html"))));
        for (const char *name : {"Bluemug", "abcd39", "C3", "D4"}) {
            QCOMPARE(browser.js(QStringLiteral("document.qmorder.Codeamount%1.value").arg(name)).toString(), QStringLiteral("1"));
            browser.click(QStringLiteral("input[name=Codeadd%1]").arg(name));
        }
        QVERIFY2(browser.page.alerts.isEmpty(), qPrintable(browser.page.alerts.join('\n')));
        QCOMPARE(browser.js("typeof window.hit").toString(), QStringLiteral("undefined"));
        QCOMPARE(browser.cartLines(),
                 QStringList({QStringLiteral("Item Bluemug: Mug&39)window.hit=1//|1|$4.50|$4.50"),
                              QStringLiteral("Item abcd39: Tea \") &apos) <) &) for two|1|$2.00|$2.00"),
                              QStringLiteral("Item C3: Jug x 1)window.hit=2//|1|$100.00|$100.00"),
                              QStringLiteral("Item D4: Cup|1|$3.00|$3.00"), QStringLiteral("total $109.50")}));
    }

    // On a merchant-account page the cart adds what the payment page needs.
    void merchantAccountFields()
    {
        writePage("pay.html", [](SiteFixture &site) {
            site.page.settings.responseEmail = " Merchant Configured";
            site.page.settings.mailSubject = "98765";
            site.full(0);
            site.shopItem(0, "A1", "Blue mug", "4.50");
            site.full(1);
            site.cartDisplay(1);
            site.full(2);
            site.inputField(2, "TEXTBOX", "Name", "YES");
        });
        Browser browser;
        QVERIFY(browser.load(QUrl::fromLocalFile(m_site.filePath("pay.html"))));
        browser.setQuantity("CodeamountA1", "3");
        browser.click("input[name=CodeaddA1]");
        const QStringList fields = browser.js("var f = document.qmorder; [f.instId.value, f.amount.value, f.currency.value, "
                                              "f.desc.value, qmval1]")
                                       .toStringList();
        QCOMPARE(fields, QStringList({"98765", "13.50", "USD", "3 x Item A1: Blue mug", "Cart_Item_1,Cart_Total,"}));
        QVERIFY(!browser.js("!!document.qmorder.sort").toBool());
    }

    // Names as people type them, in a real browser: a picture and a
    // background whose file names hold "#", "%", "?", "&" and blanks show;
    // a field named from a prompt with ">", an option group ending in ">"
    // and a section name with a blank arrive whole, and nothing of a tag
    // shows as text.
    void typedNamesHoldInTheBrowser()
    {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"));
        const QByteArray picture = "photo #2 50% b?c &copy.png";
        const QByteArray background = "paper #1 &amp; 5%.png";
        QDir().mkpath(m_site.filePath("images"));
        SiteFixture::writeTo(m_site.filePath("images/" + QString::fromLatin1(background)), png);
        writePage("names.html", [&](SiteFixture &site) {
            site.page.settings.backgroundImage = background;
            site.full(0);
            site.designSection(0, "Our mugs");
            site.page.slot(0).bar.caption = picture;
            site.page.slot(0).image.left = 75;
            site.writeImage(picture, png);
            site.writeWork(SectionFiles::anchorFile(0), "Our products");
            site.full(1);
            site.inputField(1, "TEXTBOX", "Age (>18):", "YES");
            site.full(2);
            site.inputField(2, "OPTION BUTTON", "Yes", "Over 18?>");
            site.full(3);
            site.inputField(3, "OPTION BUTTON", "No", "Over 18?>");
            site.full(4);
            site.inputField(4, "SUBMIT BUTTON", "Send", "");
        });
        Browser browser;
        QVERIFY(browser.load(QUrl::fromLocalFile(m_site.filePath("names.html"))));
        browser.js("var probe = new Image(); probe.src = document.body.background;");
        QVERIFY(waitFor([&] { return browser.js("probe.complete && document.images[0].complete").toBool(); }));
        QCOMPARE(browser.js("document.images[0].naturalWidth + 'x' + probe.naturalWidth").toString(), QStringLiteral("4x4"));
        QCOMPARE(browser.js("document.getElementsByName('Our products').length").toInt(), 1);
        const QString text = browser.js("document.body.innerText").toString();
        QVERIFY2(!text.contains(QStringLiteral("size=")) && !text.contains(QStringLiteral("value=")), qPrintable(text));

        browser.js("document.qmorder.elements['Age_>18'].value = '21';");
        QVERIFY(submitted(browser));
        const QMap<QString, QString> fields = postedFields(m_server->posts.last());
        QCOMPARE(fields.value("Age_>18"), QStringLiteral("21"));
        QCOMPARE(fields.value("Over_18?>"), QStringLiteral("Yes"));
        QCOMPARE(fields.value("required"), QStringLiteral("Age_>18"));
        QCOMPARE(fields.value("sort"), QStringLiteral("order:Age_>18,Over_18?>"));
    }

    // On a "Both" page the page's script writes the sort field: field and
    // group names that read as a comment and a script tag in the script's
    // text leave it whole, so the script runs and the form posts its sort
    // field. (The prompt shows as a bogus comment; its name drops the quote.)
    void scriptWrittenSortFieldIsPostedWhateverTheNames()
    {
        writePage("both.html", [](SiteFixture &site) {
            site.full(0);
            site.shopItem(0, "A1", "Blue mug", "4.50");
            site.full(1);
            site.inputField(1, "TEXTBOX", "Name<!-\"-<script>", "YES");
            site.full(2);
            site.inputField(2, "OPTION BUTTON", "Yes", "<!--<script>");
            site.full(3);
            site.inputField(3, "SUBMIT BUTTON", "Send", "");
        });
        Browser browser;
        QVERIFY(browser.load(QUrl::fromLocalFile(m_site.filePath("both.html"))));
        QVERIFY(browser.js("!!document.qmorder.sort").toBool());
        const QString cartFields = browser.js("qmval1").toString();
        browser.js("document.qmorder.elements['Name<!--<script>'].value = 'Ann';");
        QVERIFY(submitted(browser));
        const QMap<QString, QString> fields = postedFields(m_server->posts.last());
        QCOMPARE(fields.value("Name<!--<script>"), QStringLiteral("Ann"));
        QCOMPARE(fields.value("<!--<script>"), QStringLiteral("Yes"));
        QCOMPARE(fields.value("sort"), "order:" + cartFields + "Name<!--<script>,<!--<script>");
    }

    // Every order page sends the cart as it stands when the order is sent,
    // through the button or Enter in a text box: a hidden field per line and
    // one for the total (and on a merchant page what the payment page needs),
    // their names first in the sort field where the page has one, then the
    // page's own fields. Lines added, changed or removed in another tab after
    // this page drew count too. An empty cart sends what the page always sent.
    void orderCarriesTheCartAsItStandsWhenSent_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("done");
        QTest::addColumn<bool>("enter");      // sent with Enter in the name box, else with the button
        QTest::addColumn<QStringList>("cart"); // the cart's fields in the body, in their order
        QTest::addColumn<QString>("sort");     // the sort field's value; empty: no sort field

        struct Line
        {
            int qty;
            const char *item;
            const char *unit;
            const char *price;
        };
        const QList<std::pair<const char *, QList<Line>>> done = {
            {"nothing", {}},
            {"added here", {{3, "Item T1: Mug", "2.00", "6.00"}}},
            {"added elsewhere", {{2, "Item A1: Blue mug", "4.50", "9.00"}, {1, "Item B2: Red jug", "12.00", "12.00"}}},
            {"quantity changed", {{2, "Item A1: Blue mug", "4.50", "9.00"}, {4, "Item B2: Red jug", "12.00", "48.00"}}},
            {"line removed", {{1, "Item B2: Red jug", "12.00", "12.00"}}},
        };
        const QStringList totals = {"0.00", "6.00", "21.00", "57.00", "12.00"};
        int k = 0;
        for (const OrderKind &kind : OrderKinds) {
            ++k;
            for (int d = 0; d < done.size(); ++d) {
                const QList<Line> &lines = done[d].second;
                if (d == 1 && !kind.item)
                    continue; // nothing to add on an order page
                QStringList cart;
                QString names;
                QStringList desc;
                if (kind.display || !lines.isEmpty()) {
                    for (int i = 0; i < lines.size(); ++i) {
                        const Line &l = lines[i];
                        cart << QStringLiteral("Cart_Item_%1=%2 x %3 at $%4 = $%5")
                                    .arg(i + 1)
                                    .arg(l.qty)
                                    .arg(QLatin1String(l.item), QLatin1String(l.unit), QLatin1String(l.price));
                        names += QStringLiteral("Cart_Item_%1,").arg(i + 1);
                        desc << QStringLiteral("%1 x %2").arg(l.qty).arg(QLatin1String(l.item));
                    }
                    cart << "Cart_Total=$" + totals[d];
                    names += "Cart_Total,";
                    if (kind.merchant)
                        cart << "instId=98765" << "amount=" + totals[d] << "currency=USD" << "desc=" + desc.join("; ");
                }
                const QString sort = kind.merchant ? QString() : "order:" + names + "Your_name,E-Mail";
                // Enter on one row of each page kind, a different one each time.
                const bool enter = d == k % done.size();
                QTest::addRow("%s %s%s", kind.page, done[d].first, enter ? " (Enter)" : "")
                    << QString::fromLatin1(kind.page) << QString::fromLatin1(done[d].first) << enter << cart << sort;
            }
        }
    }

    void orderCarriesTheCartAsItStandsWhenSent()
    {
        QFETCH(QString, page);
        QFETCH(QString, done);
        QFETCH(bool, enter);
        QFETCH(QStringList, cart);
        QFETCH(QString, sort);

        Browser browser;
        // A window, so that keys can be typed into the page.
        QWebEngineView view;
        view.setPage(&browser.page);
        view.resize(800, 900);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The other pages in a second tab of the same browser. (The window
        // loads one page only: a page that has replaced another in it may
        // not take keys at once.)
        WebPage::RecordingPage other(&browser.profile);

        // Two lines in the cart before the order page opens, for the rows
        // that change them.
        auto addOnShopPage = [&] {
            QVERIFY(WebPage::load(other, QUrl(m_server->url("shop.html"))));
            WebPage::runScript(other, "document.qmorder.CodeamountA1.value = '2'; document.qmorder.CodeaddA1.click();"
                                      "document.qmorder.CodeaddB2.click();");
        };
        if (done == "quantity changed" || done == "line removed")
            addOnShopPage();
        QVERIFY(browser.load(QUrl(m_server->url(page))));
        // What the shopper does here, or in the other tab after this page drew
        // its form and its cart display.
        if (done == "added here") {
            browser.setQuantity("CodeamountT1", "3");
            browser.click("input[name=CodeaddT1]");
        } else if (done == "added elsewhere") {
            addOnShopPage();
        } else if (done == "quantity changed" || done == "line removed") {
            QVERIFY(WebPage::load(other, QUrl(m_server->url("basket.html"))));
            WebPage::runScript(other, done == "line removed"
                                          ? QStringLiteral("document.querySelector('#qmcart1 tr.qmline .qmremove').click();")
                                          : QStringLiteral("var q = document.querySelectorAll('#qmcart1 .qmqty')[1];"
                                                           "q.value = '4'; q.dispatchEvent(new Event('change'));"));
            QCOMPARE(WebPage::runScript(other, "document.querySelectorAll('#qmcart1 tr.qmline').length").toInt(),
                     done == "line removed" ? 1 : 2);
        }
        QVERIFY(browser.page.alerts.isEmpty() && other.alerts.isEmpty());

        // The shopper types the name and sends.
        view.activateWindow();
        QVERIFY2(QTest::qWaitForWindowActive(&view), "timed out waiting for the browser window to become active");
        view.setFocus();
        QTRY_VERIFY2_WITH_TIMEOUT(view.focusProxy() && view.focusProxy()->hasFocus(),
                                  "timed out waiting for the page to take the keyboard", 20000);
        browser.js("document.qmorder.Your_name.focus();");
        QTRY_VERIFY2_WITH_TIMEOUT(browser.js("document.hasFocus() && document.activeElement == document.qmorder.Your_name").toBool(),
                                  "timed out waiting for the name box to take the keyboard", 20000);
        QTest::keyClicks(view.focusProxy(), QStringLiteral("Ann Lee"));
        QTRY_VERIFY2_WITH_TIMEOUT(browser.js("document.qmorder.Your_name.value").toString() == QLatin1String("Ann Lee"),
                                  "timed out waiting for the typed name to reach the name box", 20000);
        const qsizetype before = m_server->posts.size();
        if (enter)
            QTest::keyClick(view.focusProxy(), Qt::Key_Return);
        else
            browser.click("input[type=submit]");
        QTRY_VERIFY2_WITH_TIMEOUT(m_server->posts.size() > before,
                                  "timed out waiting for the form script to receive the order", 20000);

        QStringList cartSent;
        QStringList sortSent;
        QStringList names;
        for (const auto &[name, value] : postedList(m_server->posts.last())) {
            names << name;
            if (name.startsWith(QLatin1String("Cart_"))
                || QStringList({"instId", "amount", "currency", "desc"}).contains(name))
                cartSent << name + '=' + value;
            else if (name == QLatin1String("sort"))
                sortSent << value;
        }
        QCOMPARE(cartSent, cart);
        QCOMPARE(sortSent, sort.isEmpty() ? QStringList() : QStringList{sort});
        QCOMPARE(postedFields(m_server->posts.last()).value("Your_name"), QStringLiteral("Ann Lee"));
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size()); // no field sent twice
    }
    // Enter in a shop item's quantity box does what the item's Add To Cart
    // button does, and sends nothing: on a "Both" page with many items (full
    // and half width) and on a shopping page of one item, whose form would
    // otherwise reload the page with the quantity in its address.
    void enterInAnItemsQuantityBoxAddsTheItem_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("cart");  // the cart's lines after Enter
        QTest::addColumn<int>("alerts");
        QTest::addColumn<QString>("sent");      // Cart_Item_1 of the order then sent; empty: no order form

        QTest::newRow("Both, full-width item") << "enter-both.html" << "A1" << "3" << QStringList{"3 x Item A1: Blue mug"}
                                               << 0 << "3 x Item A1: Blue mug at $4.50 = $13.50";
        QTest::newRow("Both, half-width item") << "enter-both.html" << "B2" << "2" << QStringList{"2 x Item B2: Red jug"}
                                               << 0 << "2 x Item B2: Red jug at $12.00 = $24.00";
        QTest::newRow("Shopping page, one item") << "enter-shop.html" << "T1" << "3" << QStringList{"3 x Item T1: Mug"} << 0
                                                 << QString();
        QTest::newRow("Shopping page, no quantity") << "enter-shop.html" << "T1" << "x" << QStringList() << 1 << QString();
    }

    void enterInAnItemsQuantityBoxAddsTheItem()
    {
        QFETCH(QString, page);
        QFETCH(QString, code);
        QFETCH(QString, typed);
        QFETCH(QStringList, cart);
        QFETCH(int, alerts);
        QFETCH(QString, sent);

        Browser browser;
        BrowserWindow window(browser.page);
        QVERIFY(browser.load(QUrl(m_server->url(page))));
        browser.js(CountSubmits);
        const QString box = "input[name=Codeamount" + code + "]";
        focusElement(window, browser, box);
        if (QTest::currentTestFailed())
            return;
        QTest::keyClicks(window.input(), typed);
        QTest::keyClick(window.input(), Qt::Key_Return);
        // A key after Enter: once it shows, Enter has been dealt with in full.
        QTest::keyClicks(window.input(), QStringLiteral("5"));
        QTRY_VERIFY2_WITH_TIMEOUT(browser.js("document.querySelector(\"" + box + "\").value").toString() == typed + "5",
                                  "timed out waiting for the key typed after Enter", 20000);
        QCOMPARE(browser.js("qmTestSubmits").toInt(), 0);
        QCOMPARE(browser.js(StoredCartLines).toStringList(), cart);
        QCOMPARE(browser.page.alerts.size(), alerts);
        if (alerts)
            QVERIFY(browser.page.alerts[0].contains("Item " + code));
        QCOMPARE(browser.page.url(), QUrl(m_server->url(page)));
        if (sent.isEmpty())
            return;

        // The order sent afterwards carries the item.
        const qsizetype before = m_server->posts.size();
        browser.js("qmTestHold = false;");
        focusElement(window, browser, "input[name=Your_name]");
        if (QTest::currentTestFailed())
            return;
        QTest::keyClicks(window.input(), QStringLiteral("Ann Lee"));
        QTRY_VERIFY2_WITH_TIMEOUT(browser.js("document.qmorder.Your_name.value").toString() == QLatin1String("Ann Lee"),
                                  "timed out waiting for the typed name to reach the name box", 20000);
        browser.click("input[type=submit]");
        QTRY_VERIFY2_WITH_TIMEOUT(m_server->posts.size() > before, "timed out waiting for the form script to receive the order",
                                  20000);
        QCOMPARE(m_server->posts.size(), before + 1);
        const QMap<QString, QString> fields = postedFields(m_server->posts.last());
        QCOMPARE(fields.value("Your_name"), QStringLiteral("Ann Lee"));
        QCOMPARE(fields.value("Cart_Item_1"), sent);
        QVERIFY(!fields.contains("Cart_Item_2"));
    }

    // A field named like one of the order form's own properties or methods
    // hides nothing the cart script uses: the cart goes with the order and
    // is listed in sort, and a cart emptied since then goes no more.
    void fieldsNamedLikeTheFormsOwnProperties_data()
    {
        QTest::addColumn<QByteArray>("prompt");
        for (const char *name : {"method", "elements", "addEventListener", "appendChild", "removeChild"})
            QTest::newRow(name) << QByteArray(name);
    }

    void fieldsNamedLikeTheFormsOwnProperties()
    {
        QFETCH(QByteArray, prompt);
        const QString name = QString::fromLatin1(prompt);
        const QString page = "prop-" + name + ".html";
        writePage(page.toLatin1(), [&](SiteFixture &site) {
            // The form script answers with no content: the page stays.
            site.page.settings.scriptPath = m_server->url("cgi-bin/nocontent").toLatin1();
            site.full(0);
            site.shopItem(0, "T1", "Mug", "2.00");
            site.full(1);
            site.inputField(1, "TEXTBOX", "Your name", "YES");
            site.full(2);
            site.inputField(2, "TEXTBOX", prompt, "NO");
            site.full(3);
            site.inputField(3, "SUBMIT BUTTON", "Send", "");
        });
        Browser browser;
        QVERIFY(browser.load(QUrl(m_server->url(page))));
        browser.click("input[name=CodeaddT1]");
        browser.js("document.getElementsByName('Your_name')[0].value = 'Ann Lee';");
        QVERIFY(submitted(browser));
        auto cartAndSort = [&] {
            QStringList sent;
            for (const auto &[field, value] : postedList(m_server->posts.last()))
                if (field.startsWith(QLatin1String("Cart_")) || field == QLatin1String("sort") || field == name)
                    sent << field + '=' + value;
            return sent;
        };
        QCOMPARE(cartAndSort(), QStringList({name + '=', "sort=order:Cart_Item_1,Cart_Total,Your_name," + name,
                                             "Cart_Item_1=1 x Item T1: Mug at $2.00 = $2.00", "Cart_Total=$2.00"}));

        // The line removed in another tab, the same page sends again.
        WebPage::RecordingPage other(&browser.profile);
        QVERIFY(WebPage::load(other, QUrl(m_server->url("basket.html"))));
        WebPage::runScript(other, "document.querySelector('#qmcart1 tr.qmline .qmremove').click();");
        QCOMPARE(WebPage::runScript(other, "document.querySelectorAll('#qmcart1 tr.qmline').length").toInt(), 0);
        QVERIFY(submitted(browser));
        QCOMPARE(cartAndSort(), QStringList({name + '=', "sort=order:Your_name," + name}));
        QCOMPARE(consoleErrorsNow(browser), QStringList());
    }

    // The sort field lists every field sent and nothing else: no empty name
    // where the page has no field of its own, and no cart line that is not
    // sent when the field holds a value a browser put back into it (set
    // here as soon as the page has loaded, as a restoring browser does).
    void sortListsEveryFieldSentAndNothingElse_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("restored"); // empty: the field as the page wrote it
        QTest::addColumn<bool>("add");         // one Item T1 added on the page
        QTest::addColumn<QStringList>("cart");
        QTest::addColumn<QString>("sort");

        const QStringList mug = {"Cart_Item_1=1 x Item T1: Mug at $2.00 = $2.00", "Cart_Total=$2.00"};
        const QStringList empty = {"Cart_Total=$0.00"};
        const QString stale = "order:Cart_Item_1,Cart_Item_2,Cart_Total,Your_name,E-Mail";
        QTest::newRow("Both, display, no input field, item added")
            << "sort-display.html" << QString() << true << mug << "order:Cart_Item_1,Cart_Total";
        QTest::newRow("Both, display, no input field, empty cart")
            << "sort-display.html" << QString() << false << empty << "order:Cart_Total";
        QTest::newRow("Both, display, no input field, restored")
            << "sort-display.html" << "order:Cart_Item_1,Cart_Item_2,Cart_Total," << true << mug
            << "order:Cart_Item_1,Cart_Total";
        QTest::newRow("Both, display, restored")
            << "kind-both-display.html" << stale << true << mug << "order:Cart_Item_1,Cart_Total,Your_name,E-Mail";
        QTest::newRow("Both, restored, item added")
            << "kind-both.html" << stale << true << mug << "order:Cart_Item_1,Cart_Total,Your_name,E-Mail";
        QTest::newRow("Both, restored, empty cart")
            << "kind-both.html" << stale << false << QStringList() << "order:Your_name,E-Mail";
        QTest::newRow("Order Page, restored, empty cart")
            << "kind-order-page.html" << stale << false << empty << "order:Cart_Total,Your_name,E-Mail";
    }

    void sortListsEveryFieldSentAndNothingElse()
    {
        QFETCH(QString, page);
        QFETCH(QString, restored);
        QFETCH(bool, add);
        QFETCH(QStringList, cart);
        QFETCH(QString, sort);

        Browser browser;
        QVERIFY(browser.load(QUrl(m_server->url(page))));
        if (!restored.isEmpty())
            browser.js("document.qmorder.sort.value = '" + restored + "';");
        if (add)
            browser.click("input[name=CodeaddT1]");
        QVERIFY(submitted(browser));
        QStringList cartSent;
        QStringList sortSent;
        for (const auto &[name, value] : postedList(m_server->posts.last())) {
            if (name.startsWith(QLatin1String("Cart_")))
                cartSent << name + '=' + value;
            else if (name == QLatin1String("sort"))
                sortSent << value;
        }
        QCOMPARE(cartSent, cart);
        QCOMPARE(sortSent, QStringList{sort});
    }

    // Keys and clicks in the cart display's quantity box after Add To Cart:
    // the quantity changes (or a wrong one is refused), the display is
    // redrawn, nothing is sent and the page's script logs no error.
    void cartDisplayTakesKeysAndClicks_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("then"); // "Enter", "Tab" or the element clicked
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("alerts");

        const QStringList three = {"Item T1: Mug|3|$2.00|$6.00", "total $6.00"};
        QTest::newRow("Enter") << "3" << "Enter" << three << 0;
        QTest::newRow("Enter, no quantity") << "x" << "Enter" << QStringList{"Item T1: Mug|1|$2.00|$2.00", "total $2.00"} << 1;
        QTest::newRow("Tab") << "3" << "Tab" << three << 0;
        QTest::newRow("click on the total") << "3" << "#qmcart1 .qmtotal" << three << 0;
    }

    void cartDisplayTakesKeysAndClicks()
    {
        QFETCH(QString, typed);
        QFETCH(QString, then);
        QFETCH(QStringList, lines);
        QFETCH(int, alerts);

        Browser browser;
        BrowserWindow window(browser.page);
        QVERIFY(browser.load(QUrl(m_server->url("kind-both-display.html"))));
        browser.js(CountSubmits);
        browser.click("input[name=CodeaddT1]");
        QCOMPARE(browser.cartLines(), QStringList({"Item T1: Mug|1|$2.00|$2.00", "total $2.00"}));
        focusElement(window, browser, "#qmcart1 .qmqty");
        if (QTest::currentTestFailed())
            return;
        QTest::keyClicks(window.input(), typed);
        if (then == QLatin1String("Enter"))
            QTest::keyClick(window.input(), Qt::Key_Return);
        else if (then == QLatin1String("Tab"))
            QTest::keyClick(window.input(), Qt::Key_Tab);
        else
            clickElement(window, browser, then);
        QTRY_VERIFY2_WITH_TIMEOUT(browser.page.alerts.size() == alerts && browser.cartLines() == lines,
                                  qPrintable("timed out waiting for the display to show " + lines.join("; ")), 20000);
        QCOMPARE(consoleErrorsNow(browser), QStringList());
        QCOMPARE(browser.js("qmTestSubmits").toInt(), 0);
        QCOMPARE(browser.js(StoredCartLines).toStringList().join(';'), lines.first().section('|', 1, 1) + " x Item T1: Mug");
    }

    // A click whose press ends a quantity change in the cart display (the
    // box's change comes with the press) lands on what the shopper pressed:
    // the display keeps its elements while its lines stay the same. Two
    // lines in the cart from the shop page; the first line's quantity typed,
    // then the click.
    void clickAfterAQuantityChangeLandsWherePressed_data()
    {
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QString>("keys");     // typed into the clicked box, then Enter; empty: none
        QTest::addColumn<QStringList>("cart"); // the cart's lines afterwards
        QTest::addColumn<QString>("page");     // the page shown afterwards; empty: the same

        QTest::newRow("Remove, the changed line") << "#qmcart1 tr.qmline .qmremove" << QString()
                                                  << QStringList{"1 x Item B2: Red jug"} << QString();
        QTest::newRow("Remove, the other line") << "#qmcart1 tr.qmline + tr.qmline .qmremove" << QString()
                                                << QStringList{"2 x Item A1: Blue mug"} << QString();
        QTest::newRow("the other line's box, then keys")
            << "#qmcart1 tr.qmline + tr.qmline .qmqty" << "3" << QStringList{"2 x Item A1: Blue mug", "3 x Item B2: Red jug"}
            << QString();
        QTest::newRow("Continue shopping") << "#qmcart1 .qmcontinue" << QString()
                                           << QStringList{"2 x Item A1: Blue mug", "1 x Item B2: Red jug"} << "shop.html";
    }

    void clickAfterAQuantityChangeLandsWherePressed()
    {
        QFETCH(QString, clicked);
        QFETCH(QString, keys);
        QFETCH(QStringList, cart);
        QFETCH(QString, page);

        Browser browser;
        BrowserWindow window(browser.page);
        WebPage::RecordingPage shop(&browser.profile);
        QVERIFY(WebPage::load(shop, QUrl(m_server->url("shop.html"))));
        WebPage::runScript(shop, "document.qmorder.CodeaddA1.click(); document.qmorder.CodeaddB2.click();");
        QVERIFY(browser.load(QUrl(m_server->url("kind-both-display.html"))));
        browser.js(CountSubmits);
        QCOMPARE(browser.js(DisplayedCartLines).toStringList(), QStringList({"1 x Item A1: Blue mug", "1 x Item B2: Red jug"}));

        focusElement(window, browser, "#qmcart1 tr.qmline .qmqty");
        if (QTest::currentTestFailed())
            return;
        QTest::keyClicks(window.input(), QStringLiteral("2"));
        QTRY_VERIFY2_WITH_TIMEOUT(browser.js("document.querySelector('#qmcart1 .qmqty').value").toString() == QLatin1String("2"),
                                  "timed out waiting for the typed quantity to reach the box", 20000);
        clickElement(window, browser, clicked);
        if (!keys.isEmpty()) {
            QTRY_VERIFY2_WITH_TIMEOUT(
                browser.js(QStringLiteral("document.activeElement == document.querySelector(\"%1\")").arg(clicked)).toBool(),
                "timed out waiting for the clicked box to take the keyboard", 20000);
            QTest::keyClick(window.input(), Qt::Key_End);
            QTest::keyClick(window.input(), Qt::Key_Backspace);
            QTest::keyClicks(window.input(), keys);
            QTest::keyClick(window.input(), Qt::Key_Return);
        }
        if (page.isEmpty()) {
            QTRY_VERIFY2_WITH_TIMEOUT(browser.js(StoredCartLines).toStringList() == cart
                                          && browser.js(DisplayedCartLines).toStringList() == cart,
                                      qPrintable("timed out waiting for the cart and its display to hold " + cart.join("; ")),
                                      20000);
            QCOMPARE(browser.js("qmTestSubmits").toInt(), 0);
        } else {
            QTRY_VERIFY2_WITH_TIMEOUT(browser.page.url() == QUrl(m_server->url(page))
                                          && browser.js("document.readyState").toString() == QLatin1String("complete"),
                                      qPrintable("timed out waiting for " + page), 20000);
            QCOMPARE(browser.js(StoredCartLines).toStringList(), cart);
        }
        QVERIFY(browser.page.alerts.isEmpty());
        QCOMPARE(consoleErrorsNow(browser), QStringList());
    }

    // A quantity changed in the display is drawn in place with the markup a
    // fresh drawing of the same cart has: line prices, a share of the total,
    // the total and the way back to the shop page. The box keeps the
    // keyboard and shows the quantity as the cart holds it.
    void quantityDrawnInPlaceAsAFreshDisplay()
    {
        Browser browser;
        BrowserWindow window(browser.page);
        WebPage::RecordingPage other(&browser.profile);
        QVERIFY(WebPage::load(other, QUrl(m_server->url("order.html"))));
        WebPage::runScript(other, "document.qmorder.CodeaddW1.click();");
        QVERIFY(WebPage::load(other, QUrl(m_server->url("shop.html"))));
        WebPage::runScript(other, "document.qmorder.CodeaddA1.click(); document.qmorder.CodeaddB2.click();");
        QVERIFY(browser.load(QUrl(m_server->url("order.html"))));
        QCOMPARE(browser.cartLines(), QStringList({"Item W1: Gift wrap|1|10%|$1.65", "Item A1: Blue mug|1|$4.50|$4.50",
                                                   "Item B2: Red jug|1|$12.00|$12.00", "total $18.15"}));
        browser.js("document.querySelector('#qmcart1 .qmcontinue').qmTestKept = true;");

        const QString box = "#qmcart1 tr.qmline + tr.qmline .qmqty";
        focusElement(window, browser, box);
        if (QTest::currentTestFailed())
            return;
        QTest::keyClicks(window.input(), QStringLiteral("03"));
        QTest::keyClick(window.input(), Qt::Key_Return);
        const QStringList lines = {"Item W1: Gift wrap|1|10%|$2.55", "Item A1: Blue mug|3|$4.50|$13.50",
                                   "Item B2: Red jug|1|$12.00|$12.00", "total $28.05"};
        QTRY_VERIFY2_WITH_TIMEOUT(browser.cartLines() == lines, "timed out waiting for the display to show the new quantity",
                                  20000);
        QVERIFY(browser.js("document.querySelector('#qmcart1 .qmcontinue').qmTestKept === true").toBool());
        QVERIFY(browser.js(QStringLiteral("document.activeElement == document.querySelector(\"%1\")").arg(box)).toBool());

        QVERIFY(WebPage::load(other, QUrl(m_server->url("order.html"))));
        const QString fresh = WebPage::runScript(other, "document.getElementById('qmcart1').innerHTML").toString();
        QVERIFY(fresh.contains("qmcontinue"));
        QCOMPARE(browser.js("document.getElementById('qmcart1').innerHTML").toString(), fresh);
        QCOMPARE(consoleErrorsNow(browser), QStringList());
    }

    // Sending the form redraws the cart display with what is sent, so a
    // shopper whose page stays (the form script answers with no content)
    // sees the lines the merchant got, a line added in another tab among them.
    void cartDisplayShowsWhatIsSent()
    {
        writePage("stay.html", [&](SiteFixture &site) {
            site.page.settings.scriptPath = m_server->url("cgi-bin/nocontent").toLatin1();
            site.full(0);
            site.shopItem(0, "T1", "Mug", "2.00");
            site.full(1);
            site.cartDisplay(1);
            site.full(2);
            site.inputField(2, "TEXTBOX", "Your name", "YES");
            site.full(3);
            site.inputField(3, "SUBMIT BUTTON", "Send", "");
        });
        Browser browser;
        QVERIFY(browser.load(QUrl(m_server->url("stay.html"))));
        browser.click("input[name=CodeaddT1]");
        WebPage::RecordingPage other(&browser.profile);
        QVERIFY(WebPage::load(other, QUrl(m_server->url("shop.html"))));
        WebPage::runScript(other, "document.qmorder.CodeamountA1.value = '2'; document.qmorder.CodeaddA1.click();");
        QCOMPARE(browser.cartLines(), QStringList({"Item T1: Mug|1|$2.00|$2.00", "total $2.00"}));

        QVERIFY(submitted(browser));
        const QMap<QString, QString> fields = postedFields(m_server->posts.last());
        QCOMPARE(fields.value("Cart_Item_1"), QStringLiteral("1 x Item T1: Mug at $2.00 = $2.00"));
        QCOMPARE(fields.value("Cart_Item_2"), QStringLiteral("2 x Item A1: Blue mug at $4.50 = $9.00"));
        QCOMPARE(fields.value("Cart_Total"), QStringLiteral("$11.00"));
        QCOMPARE(browser.page.url(), QUrl(m_server->url("stay.html")));
        QCOMPARE(browser.cartLines(), QStringList({"Item T1: Mug|1|$2.00|$2.00", "Item A1: Blue mug|2|$4.50|$9.00",
                                                   "total $11.00"}));
    }
};

QTEST_MAIN(TestCartBrowser)
#include "test_cartbrowser.moc"
