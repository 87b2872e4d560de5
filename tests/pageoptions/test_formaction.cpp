/*
 * Tests the page-options logic with Qt Test: deriving a form's action from stored values, driving
 * the dialog state through load, choose and close, parsing currency entries, checking the cart
 * library marker, and naming pages. The data rows use short letters. "H", "A", "P" and "F" in
 * script columns expand to fixed URLs built from test hosts. "H", "M" and "F" in action columns
 * stand for the three FormActionKind values. The handlers test replays a space-separated step
 * script, feeding each outcome's state into the next choose call. Its final state is then compared
 * column by column.
 */
#include "pageoptions/cartlibrarycheck.h"
#include "pageoptions/currencies.h"
#include "pageoptions/formaction.h"
#include "pageoptions/pagenaming.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Test host names keep every expected URL fixed. The settings test builds its own values and does
// not use these.
const FormScripts Scripts = FormScripts::withHosts(QStringLiteral("h.test"), QStringLiteral("p.test"),
                                                   QStringLiteral("g.test"));
// These constants are the entries scriptList expects Scripts.list() to contain.
const QString H = QStringLiteral("https://h.test/cgi-bin/form/qmart.pl");
const QString A = QStringLiteral("http://h.test/cgi-bin/form/qmart.pl");
const QString P = QStringLiteral("https://p.test/payments/select");
const QString F = QStringLiteral("/cgi-bin/form/FormMail.pl");

// Turns a one-letter shorthand from a data row into its URL. Any other text, including an empty
// one, passes through unchanged. For example, "/cgi-bin/mail.cgi" stays as it is.
QString expand(const QString &s)
{
    if (s == QLatin1String("H")) return H;
    if (s == QLatin1String("A")) return A;
    if (s == QLatin1String("P")) return P;
    if (s == QLatin1String("F")) return F;
    return s;
}

// '?' is returned only for a value outside the three cases, which then fails any comparison with a
// row's letter.
char actionLetter(FormActionKind k)
{
    switch (k) {
    case FormActionKind::HostedScript: return 'H';
    case FormActionKind::MerchantAccount: return 'M';
    case FormActionKind::FormMailOther: return 'F';
    }
    return '?';
}

// Only the first character is given, so "M!" still means MerchantAccount. Any other letter, 'H'
// included, falls back to HostedScript.
FormActionKind actionOf(QChar c)
{
    if (c == QLatin1Char('M')) return FormActionKind::MerchantAccount;
    if (c == QLatin1Char('F')) return FormActionKind::FormMailOther;
    return FormActionKind::HostedScript;
}

// Reduces a message to a short code for comparison. An unrecognised text is kept in full so that a
// failing row shows it.
QString messageCode(const QString &message)
{
    if (message.isEmpty()) return QString();
    if (message == FormActionTexts::merchantRefused()) return QStringLiteral("merchant");
    if (message == FormActionTexts::otherRefused()) return QStringLiteral("other");
    return QStringLiteral("unknown: ") + message;
}

} // namespace

class TestFormAction : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void scriptList()
    {
        // The order is part of the check: alternative hosted script, hosted script, payment page,
        // the g.test cart script, then the FormMail path.
        QCOMPARE(Scripts.list(), (QStringList{A, H, P, QStringLiteral("http://g.test/EFTcart/additem.asp"), F}));
        // The built-in hosts keep the fixed schemes and paths.
        const FormScripts d = FormScripts::defaults();
        QVERIFY(d.hostedScriptUrl.startsWith(QLatin1String("https://")));
        QVERIFY(d.hostedScriptUrl.endsWith(QLatin1String("/cgi-bin/form/qmart.pl")));
        QVERIFY(d.hostedScriptAltUrl.startsWith(QLatin1String("http://")));
        QVERIFY(d.paymentPageUrl.endsWith(QLatin1String("/payments/select")));
    }

    void hostsFromSettings()
    {
        QTemporaryDir config;
        QVERIFY(config.isValid());
        // On Unix, QSettings stores its files under XDG_CONFIG_HOME, so pointing it at a temporary
        // folder keeps the test away from real settings.
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        QCoreApplication::setOrganizationName(QStringLiteral("QuillmarketTest"));
        QCoreApplication::setApplicationName(QStringLiteral("formaction"));
        // With nothing stored yet, reading settings must give the built-in defaults.
        QCOMPARE(FormScripts::fromSettings(), FormScripts::defaults());
        {
            // The inner scope destroys this QSettings before fromSettings reads, so the values are
            // written out first.
            QSettings settings;
            settings.setValue(QStringLiteral("formScripts/hostedHost"), QStringLiteral("forms.shop.test"));
            // A host made only of blanks counts as unset, which the last comparison confirms.
            settings.setValue(QStringLiteral("formScripts/paymentHost"), QStringLiteral("  "));
        }
        const FormScripts s = FormScripts::fromSettings();
        QCOMPARE(s.hostedScriptUrl, QStringLiteral("https://forms.shop.test/cgi-bin/form/qmart.pl"));
        QCOMPARE(s.hostedScriptAltUrl, QStringLiteral("http://forms.shop.test/cgi-bin/form/qmart.pl"));
        QCOMPARE(s.paymentPageUrl, FormScripts::defaults().paymentPageUrl); // blank: the built-in host
    }

    void wildcards_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("match");
        QTest::newRow("suffix") << H << "*qmart.pl" << true;
        QTest::newRow("suffix other case") << "X/QMART.PL" << "*qmart.pl" << true;
        QTest::newRow("suffix not at end") << "x/qmart.pl?a" << "*qmart.pl" << false;
        QTest::newRow("contains") << "x/qmart.pl?a" << "*qmart.pl*" << true;
        QTest::newRow("empty text") << "" << "*qmart.pl" << false;
        QTest::newRow("star alone") << "" << "*" << true;
        QTest::newRow("slash needed") << "myqmart.pl" << "*/qmart.pl" << false;
        QTest::newRow("backtracking") << "a/qmart.pl/qmart.pl" << "*/qmart.pl" << true;
        QTest::newRow("inner") << "https://secure.WorldPay.com/x" << "*worldpay*" << true;
    }
    void wildcards()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(bool, match);
        QCOMPARE(FormAction::matches(text, pattern), match);
    }

    void derivation_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("action");
        // The marker needs its leading blank and ignores case, and it overrides any script.
        // Without it, an empty script or one ending in qmart.pl gives H. Any other script, the
        // payment page included, gives F.
        QTest::newRow("merchant marker") << " Merchant Configured" << "" << "M";
        QTest::newRow("worldpay marker lower case") << " worldpay configured" << H << "M";
        QTest::newRow("marker without blank") << "Merchant Configured" << "" << "H";
        QTest::newRow("empty script") << "me@x.test" << "" << "H";
        QTest::newRow("hosted script") << "" << A << "H";
        QTest::newRow("hosted script capitals") << "" << "HTTP://X/QMART.PL" << "H";
        QTest::newRow("formmail") << "" << F << "F";
        QTest::newRow("own script") << "" << "/cgi-bin/mail.cgi" << "F";
        QTest::newRow("payment page") << "" << P << "F";
    }
    void derivation()
    {
        QFETCH(QString, email);
        QFETCH(QString, script);
        QFETCH(QString, action);
        // The derived kind is turned into its letter so it can be compared with the row's text.
        QCOMPARE(QString(QLatin1Char(actionLetter(FormAction::derive(email, expand(script))))), action);
    }

    // Opening the dialog on stored values, then a run of user actions:
    // "H", "M", "F" choose an action ("M!" and "F!" with an old cart library),
    // "type:TEXT" types into the e-mail box, "script:TEXT" into the script box.
    void handlers_data()
    {
        QTest::addColumn<QString>("storedEmail");
        QTest::addColumn<QString>("storedScript");
        QTest::addColumn<bool>("oldLibrary");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("emailEnabled");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("message");

        // Expected texts come from FormActionTexts, so the rows hold the same strings the code
        // produces.
        const QString mail = FormActionTexts::mailBackSubject();
        const QString site = FormActionTexts::merchantSiteId();
        const QString merchant = FormActionTexts::merchantConfigured();

        // Columns, in order: stored e-mail, stored script, old library, steps, then the expected
        // action, e-mail, e-mail enabled, script, label, saved address and message code.
        QTest::newRow("empty script opens hosted")
            << "me@x.test" << "" << false << "" << "H" << "me@x.test" << true << "H" << mail << "" << "";
        // In the merchant state, the e-mail box holds the merchant text and is disabled, and the
        // label becomes the site id.
        QTest::newRow("worldpay page opens merchant")
            << " Worldpay Configured" << P << false << "" << "M" << merchant << false << "P" << site << "" << "";
        QTest::newRow("lower-case marker opens merchant")
            << " worldpay configured" << "" << false << "" << "M" << merchant << false << "" << site << "" << "";
        QTest::newRow("merchant on hosted script gets payment page")
            << " Merchant Configured" << A << false << "" << "M" << merchant << false << "P" << site << "" << "";
        QTest::newRow("own script opens formmail and stays")
            << "me@x.test" << "/cgi-bin/mail.cgi" << false << "" << "F" << "me@x.test" << true << "/cgi-bin/mail.cgi" << mail << "" << "";
        // Choosing H after M brings back the stored alternative hosted script A instead of the
        // default H URL.
        QTest::newRow("alt hosted script kept by hosted")
            << "" << A << false << "M H" << "H" << "" << true << "A" << mail << "" << "";
        QTest::newRow("alt hosted then merchant")
            << "" << A << false << "M" << "M" << merchant << false << "P" << site << "" << "";
        QTest::newRow("alt hosted, merchant, formmail")
            << "" << A << false << "M F" << "F" << "" << true << "F" << mail << "" << "";
        // An own script is kept through M, dropped for the default by H, and returned by F as long
        // as it was the stored original.
        QTest::newRow("own script survives merchant")
            << "" << "/cgi-bin/mail.cgi" << false << "M" << "M" << merchant << false << "/cgi-bin/mail.cgi" << site << "" << "";
        QTest::newRow("own script comes back with formmail")
            << "" << "/cgi-bin/mail.cgi" << false << "H F" << "F" << "" << true << "/cgi-bin/mail.cgi" << mail << "" << "";
        QTest::newRow("hosted replaces own script with default")
            << "" << "/cgi-bin/mail.cgi" << false << "H" << "H" << "" << true << "H" << mail << "" << "";
        // A typed address is saved when M is chosen and restored by F. The "M M H" row shows that
        // a second M does not overwrite the saved address with the merchant text.
        QTest::newRow("typed address returns after merchant")
            << "" << "" << false << "type:me@x.test M F" << "F" << "me@x.test" << true << "F" << mail << "me@x.test" << "";
        QTest::newRow("merchant twice keeps typed address")
            << "" << "" << false << "type:me@x.test M M H" << "H" << "me@x.test" << true << "H" << mail << "me@x.test" << "";
        // When the original script was a payment page, F gives the default FormMail path instead
        // of that original.
        QTest::newRow("worldpay original gives formmail")
            << "" << "https://secure.worldpay.test/pay" << false << "H F" << "F" << "" << true << "F" << mail << "" << "";
        QTest::newRow("payment page original gives formmail")
            << " Merchant Configured" << P << false << "F" << "F" << "" << true << "F" << mail << "" << "";
        // With an old library at open, a merchant or FormMail state falls back to hosted with a
        // message. The merchant row's e-mail comes back empty, while the FormMail row keeps its
        // address.
        QTest::newRow("old library refuses merchant at open")
            << " Worldpay Configured" << P << true << "" << "H" << "" << true << "H" << mail << "" << "merchant";
        QTest::newRow("old library refuses formmail at open")
            << "me@x.test" << "/cgi-bin/mail.cgi" << true << "" << "H" << "me@x.test" << true << "H" << mail << "" << "other";
        // The "!" suffix makes the check refuse even though the library at open passed. The state
        // stays hosted and keeps script A.
        QTest::newRow("old library refuses merchant choice")
            << "me@x.test" << A << false << "M!" << "H" << "me@x.test" << true << "A" << mail << "" << "merchant";
        QTest::newRow("old library refuses formmail choice")
            << "me@x.test" << "" << false << "F!" << "H" << "me@x.test" << true << "H" << mail << "" << "other";
        // An old library refuses nothing when the hosted action is chosen.
        QTest::newRow("old library leaves hosted alone")
            << "me@x.test" << "" << true << "H" << "H" << "me@x.test" << true << "H" << mail << "" << "";
    }
    void handlers()
    {
        QFETCH(QString, storedEmail);
        QFETCH(QString, storedScript);
        QFETCH(bool, oldLibrary);
        QFETCH(QString, steps);

        // load takes the library check result as an argument, so the test can try both outcomes
        // without any library file.
        const LibraryCheck atOpen = oldLibrary ? LibraryCheck::Refuses : LibraryCheck::Passes;
        FormActionOutcome out = FormAction::load(storedEmail, expand(storedScript), atOpen, Scripts);
        // load keeps the stored script, expanded, as originalScript.
        QCOMPARE(out.state.originalScript, expand(storedScript));
        for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (step.startsWith(QLatin1String("type:"))) {
                // Typing changes the state directly. Clearing the message makes the message column
                // reflect only the last choice.
                out.state.email = step.mid(5);
                out.message.clear();
            } else if (step.startsWith(QLatin1String("script:"))) {
                out.state.script = step.mid(7);
                out.message.clear();
            } else {
                // The conditional operator binds more loosely than ||, so the check refuses when
                // the step ends in "!" or when the library is old.
                const LibraryCheck check = step.endsWith(QLatin1Char('!')) || oldLibrary ? LibraryCheck::Refuses
                                                                                         : LibraryCheck::Passes;
                // Each choice starts from the previous outcome's state, so the steps act in
                // sequence.
                out = FormAction::choose(out.state, actionOf(step.at(0)), check, Scripts);
            }
        }
        QTEST(QString(QLatin1Char(actionLetter(out.state.action))), "action");
        QTEST(out.state.email, "email");
        QTEST(out.state.emailEnabled, "emailEnabled");
        // The script column is fetched instead of compared with QTEST because it must be expanded
        // first.
        QFETCH(QString, script);
        QCOMPARE(out.state.script, expand(script));
        QTEST(out.state.subjectLabel, "label");
        QTEST(out.state.savedEmailAddress, "saved");
        QTEST(messageCode(out.message), "message");
    }

    void closeRule_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("oldLibrary");
        QTest::addColumn<QString>("newAction");
        QTest::addColumn<QString>("newScript");
        QTest::addColumn<QString>("message");
        // With an old library, close keeps hosted only for the exact H or A script. FormMail,
        // merchant, an empty script, or qmart.pl on another host all end as hosted H with the
        // "other" message.
        QTest::newRow("hosted, old library") << "H" << "H" << true << "H" << "H" << "";
        QTest::newRow("alt hosted, old library") << "H" << "A" << true << "H" << "A" << "";
        QTest::newRow("typed formmail, old library") << "H" << "F" << true << "H" << "H" << "other";
        QTest::newRow("formmail, current library") << "F" << "F" << false << "F" << "F" << "";
        QTest::newRow("merchant, old library") << "M" << "P" << true << "H" << "H" << "other";
        QTest::newRow("empty script, old library") << "H" << "" << true << "H" << "H" << "other";
        QTest::newRow("qmart elsewhere, old library") << "H" << "http://x/qmart.pl" << true << "H" << "H" << "other";
    }
    void closeRule()
    {
        QFETCH(QString, action);
        QFETCH(QString, script);
        QFETCH(bool, oldLibrary);
        // The state is built by hand instead of through load. The non-empty originalScript and
        // saved address let the test check that close clears both.
        FormActionState s;
        s.action = actionOf(action.at(0));
        s.script = expand(script);
        s.email = s.action == FormActionKind::MerchantAccount ? FormActionTexts::merchantConfigured()
                                                              : QStringLiteral("me@x.test");
        s.emailEnabled = s.action != FormActionKind::MerchantAccount;
        s.originalScript = QStringLiteral("orig");
        s.savedEmailAddress = QStringLiteral("saved@x.test");
        const FormActionOutcome out
            = FormAction::close(s, oldLibrary ? LibraryCheck::Refuses : LibraryCheck::Passes, Scripts);
        QTEST(QString(QLatin1Char(actionLetter(out.state.action))), "newAction");
        QFETCH(QString, newScript);
        QCOMPARE(out.state.script, expand(newScript));
        QTEST(messageCode(out.message), "message");
        QVERIFY(out.state.originalScript.isEmpty());
        QVERIFY(out.state.savedEmailAddress.isEmpty());
    }

    void currencyList()
    {
        const QList<QByteArray> &list = Currencies::list();
        // The list must hold 32 entries. A few are checked by index against exact bytes.
        QCOMPARE(list.size(), 32);
        QCOMPARE(list.first(), QByteArray("$ : Australian Dollar : AUD"));
        QCOMPARE(list.at(3), QByteArray("\xA3" "C : Cyprus Pound : CYP"));
        QCOMPARE(list.at(13), QByteArray("IR\xA3 : Irish Punt : IEP"));
        QCOMPARE(list.at(18), QByteArray("\x83 : Netherlands Guilder : NLG"));
        QCOMPARE(list.at(27), QByteArray("\xA3 : Sterling : GBP"));
        QCOMPARE(list.last(), QByteArray("Y : Yen : JPY"));
        for (const QByteArray &entry : list) {
            // Every entry has exactly two " : " separators, and code() returns the text after the
            // last one.
            QCOMPARE(entry.count(" : "), 2);
            QCOMPARE(Currencies::code(entry), entry.mid(entry.lastIndexOf(" : ") + 3));
        }
    }

    void currencyParts_data()
    {
        QTest::addColumn<QByteArray>("currency");
        QTest::addColumn<QByteArray>("symbol");
        QTest::addColumn<QByteArray>("code");
        // The symbol is the text before the first " : ". Without that separator, the whole text is
        // the symbol. These rows expect the code USD from both "US$ USD" and "$:USD", and an empty
        // result from empty input.
        QTest::newRow("sterling") << QByteArray("\xA3 : Sterling : GBP") << QByteArray("\xA3") << QByteArray("GBP");
        QTest::newRow("symbol with stop") << QByteArray("Esc. : Portuguese Escudo : PTE") << QByteArray("Esc.") << QByteArray("PTE");
        QTest::newRow("start value") << QByteArray("\xA3") << QByteArray("\xA3") << QByteArray("\xA3");
        QTest::newRow("typed without separator") << QByteArray("US$ USD") << QByteArray("US$ USD") << QByteArray("USD");
        QTest::newRow("separator needs blanks") << QByteArray("$:USD") << QByteArray("$:USD") << QByteArray("USD");
        QTest::newRow("first separator") << QByteArray("a : b : c : XYZ") << QByteArray("a") << QByteArray("XYZ");
        QTest::newRow("empty symbol") << QByteArray(" : Euro : EUR") << QByteArray("") << QByteArray("EUR");
        QTest::newRow("empty") << QByteArray() << QByteArray() << QByteArray();
    }
    void currencyParts()
    {
        QFETCH(QByteArray, currency);
        QTEST(Currencies::symbol(currency), "symbol");
        QTEST(Currencies::code(currency), "code");
    }

    void libraryItems_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<QByteArray>>("items");
        // Items split at commas and at either line ending, with blanks and tabs trimmed. Quotes
        // keep commas inside one item. The text after a closing quote is dropped up to the next
        // comma. An unclosed quote runs to the end. An empty item between commas is kept, but a
        // trailing line ending adds none.
        QTest::newRow("commas and lines") << QByteArray("a,b\r\nc\nd") << QList<QByteArray>{"a", "b", "c", "d"};
        QTest::newRow("blanks") << QByteArray("  a  ,\tb \r\n") << QList<QByteArray>{"a", "b"};
        QTest::newRow("quoted comma") << QByteArray("\"x, y\" tail,z") << QList<QByteArray>{"x, y", "z"};
        QTest::newRow("unclosed quote") << QByteArray("\"abc") << QList<QByteArray>{"abc"};
        QTest::newRow("empty item") << QByteArray("a,,b") << QList<QByteArray>{"a", "", "b"};
        QTest::newRow("empty text") << QByteArray() << QList<QByteArray>{};
    }
    void libraryItems()
    {
        QFETCH(QByteArray, text);
        QTEST(CartLibraryCheck::items(text), "items");
    }

    void libraryCheck_data()
    {
        const QByteArray cur = CartLibraryCheck::currentMarker();
        const QByteArray old = CartLibraryCheck::oldMarker();
        QTest::addColumn<QByteArray>("library");
        QTest::addColumn<bool>("passes");
        // The first marker item found decides the result. The old marker counts in any case, but
        // only as a whole item. Text with no marker passes.
        QTest::newRow("current") << "var a = 1;\r\n" + cur + "\r\nfunction f(){}\r\n" << true;
        QTest::newRow("old") << "var a = 1;\r\n" + old + "\r\nfunction f(){}\r\n" << false;
        QTest::newRow("old in other case") << old.toUpper() + "\n" << false;
        QTest::newRow("old after a comma") << "var a = 1, " + old + "\n" << false;
        QTest::newRow("old at end without line end") << "x\n" + old << false;
        QTest::newRow("first marker decides, current") << cur + "\n" + old + "\n" << true;
        QTest::newRow("first marker decides, old") << old + "\n" + cur + "\n" << false;
        QTest::newRow("old marker inside a longer item") << QByteArray("x ") + old + "\n" << true;
        QTest::newRow("no marker") << QByteArray("function f(){ return 1, 2; }\n") << true;
        QTest::newRow("empty") << QByteArray() << true;
    }
    void libraryCheck()
    {
        QFETCH(QByteArray, library);
        QFETCH(bool, passes);
        QCOMPARE(CartLibraryCheck::check(library) == LibraryCheck::Passes, passes);
    }

    void markerForms()
    {
        // The old form is the current one without its final full stop.
        QVERIFY(CartLibraryCheck::currentMarker().endsWith('.'));
        // The old marker plus a final full stop must equal the current marker.
        QCOMPARE(CartLibraryCheck::oldMarker() + '.', CartLibraryCheck::currentMarker());
    }

    void installedLibrary()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        // Missing: no old library, so it passes.
        QCOMPARE(CartLibraryCheck::checkInstalled(root.path()), LibraryCheck::Passes);
        QFile f(root.filePath(CartLibraryCheck::fileName()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(CartLibraryCheck::oldMarker() + "\r\n");
        f.close();
        QCOMPARE(CartLibraryCheck::checkInstalled(root.path()), LibraryCheck::Refuses);
        // The library the program installs is a current one.
        const QString shipped = QStringLiteral(QM_SOURCE_DIR "/resources/data/qmdat1.qmj");
        if (QFile::exists(shipped)) {
            QByteArray bytes;
            QFile s(shipped);
            QVERIFY(s.open(QIODevice::ReadOnly));
            bytes = s.readAll();
            QVERIFY(CartLibraryCheck::items(bytes).contains(CartLibraryCheck::currentMarker()));
            QCOMPARE(CartLibraryCheck::check(bytes), LibraryCheck::Passes);
        }
    }

    void pageNames_data()
    {
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<QByteArray>("name");
        // ".html" is appended unless the name already ends with it in any case. ".htm" does not
        // count, and a lone ".html" stays as it is.
        QTest::newRow("plain") << QByteArray("Shop") << QByteArray("Shop.html");
        QTest::newRow("capitals kept") << QByteArray("Shop.HTML") << QByteArray("Shop.HTML");
        QTest::newRow("htm") << QByteArray("a.htm") << QByteArray("a.htm.html");
        QTest::newRow("no dot") << QByteArray("html") << QByteArray("html.html");
        QTest::newRow("only suffix") << QByteArray(".html") << QByteArray(".html");
    }
    void pageNames()
    {
        QFETCH(QByteArray, typed);
        QTEST(PageNaming::withHtmlSuffix(typed), "name");
    }

    void duplicates()
    {
        const QList<QByteArray> entries{"index.html", "Shop.html", "caf\xE9.html"};
        // Names compare without regard to case, for the non-ASCII letter too, as the third check
        // shows. With 1 as the third argument, the entry at index 1 is not reported.
        QCOMPARE(PageNaming::duplicateIndex(entries, "SHOP.HTML"), 1);
        QCOMPARE(PageNaming::duplicateIndex(entries, "SHOP.HTML", 1), -1);
        QCOMPARE(PageNaming::duplicateIndex(entries, "CAF\xC9.HTML"), 2);
        QCOMPARE(PageNaming::duplicateIndex(entries, "shop2.html"), -1);
        // The message puts the typed name in as given, with a CRLF between the two sentences.
        QCOMPARE(PageNaming::duplicateMessage("SHOP.HTML"),
                 QStringLiteral("You already have a page called SHOP.HTML.\r\nPlease choose another name or delete that page first."));
    }

    void unsafeNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("safe");
        // Path separators, colons, control bytes, NUL, "." and "..", and a leading dot make a name
        // unsafe. Dots inside the name are fine.
        QTest::newRow("ordinary") << QByteArray("Shop.html") << true;
        QTest::newRow("accented") << QByteArray("caf\xE9.html") << true;
        QTest::newRow("slash") << QByteArray("a/b.html") << false;
        QTest::newRow("backslash") << QByteArray("..\\b.html") << false;
        QTest::newRow("colon") << QByteArray("c:b.html") << false;
        QTest::newRow("tab") << QByteArray("a\tb.html") << false;
        // The explicit length keeps the NUL byte and the text after it in the array.
        QTest::newRow("nul") << QByteArray("a\0b.html", 8) << false;
        QTest::newRow("dot") << QByteArray(".") << false;
        QTest::newRow("dot dot") << QByteArray("..") << false;
        // Its page store would be a hidden file.
        QTest::newRow("leading dot") << QByteArray(".about.html") << false;
        QTest::newRow("only suffix") << QByteArray(".html") << false;
        QTest::newRow("inner dots") << QByteArray("a..b.html") << true;
    }
    void unsafeNames()
    {
        QFETCH(QByteArray, name);
        QTEST(PageNaming::isSafe(name), "safe");
        // Even for the NUL row, the message for an unsafe name must not carry a NUL character.
        if (!PageNaming::isSafe(name))
            QVERIFY(!PageNaming::unsafeMessage(name).contains(QChar(0)));
    }
};

// A QCoreApplication without GUI is enough, and it supplies the organisation and application names
// that QSettings needs.
QTEST_GUILESS_MAIN(TestFormAction)
#include "test_formaction.moc"
