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
QMap<QString, QString> postedFields(const QByteArray &body)
{
    QMap<QString, QString> fields;
    for (QByteArray pair : body.split('&')) {
        pair.replace('+', ' ');
        const qsizetype eq = pair.indexOf('=');
        fields.insert(Win1252::toUnicode(QByteArray::fromPercentEncoding(pair.left(eq))),
                      Win1252::toUnicode(QByteArray::fromPercentEncoding(pair.mid(eq + 1))));
    }
    return fields;
}

bool waitFor(const std::function<bool()> &condition, int ms = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < ms)
        QTest::qWait(20);
    return condition();
}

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
};

QTEST_MAIN(TestCartBrowser)
#include "test_cartbrowser.moc"
