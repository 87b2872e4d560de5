// Messages that name a user's text (a page, font or picture name read from a
// file) show its control bytes, DEL and the code page's undefined bytes as
// "\x0d", in the message boxes and in qmtool alike: a message never carries a
// byte of the name that ends or garbles its line. The message's own line
// breaks stay as they are.
#include "outputfixture.h"

#include "model/constants.h"
#include "model/win1252.h"
#include "output/imagesize.h"
#include "output/outputfolders.h"
#include "output/outputimages.h"
#include "output/outputrun.h"
#include "pageoptions/pagenaming.h"
#include "shopitems/shopitemsfile.h"
#include "storage/pagestoreloader.h"
#include "storage/pagetemplate.h"
#include "storage/projectfile.h"
#include "support/messagetext.h"

#include <QBuffer>
#include <QtTest>

#include <functional>

namespace {

using Message = std::function<QString(const QByteArray &name)>;

// The name as every message shows it.
const QByteArray Name("a\0b\r\n\x1b\x7f\x81\x8d\x8f\x90\x9d\xe9\x80z", 15);
const QString Shown = QStringLiteral("a\\x00b\\x0d\\x0a\\x1b\\x7f\\x81\\x8d\\x8f\\x90\\x9d\u00e9\u20acz");
// A name that can be a file's (no NUL, no "/") for the messages naming a path.
const QByteArray FileName("p\x01\x7f\x81\xe9.gif");
const QString FileShown = QStringLiteral("p\\x01\\x7f\\x81\u00e9.gif");
// A picture name the page writer takes: the undefined bytes only.
const QByteArray PictureName("p\x81\x9d\xe9.gif");
const QString PictureShown = QStringLiteral("p\\x81\\x9d\u00e9.gif");
// A name with a place marker of a message's own, refused by the writer: the
// marker stays as typed, and the section is numbered from 1.
const QByteArray MarkerName("p%1\x01%2.gif");
const QString MarkerShown = QStringLiteral("\"p%1\\x01%2.gif\" of section 1 ");

QString pictureMessage(const QByteArray &name, bool unsafe)
{
    SiteFixture site;
    site.full(0);
    site.designSection(0, "Mugs");
    site.page.slot(0).bar.caption = unsafe ? name : PictureName;
    PageWriteResult result;
    PageHtml(site.page, site.state, PageWriteOptions{}, &result);
    return result.messages.isEmpty() ? QStringLiteral("<no message>") : result.messages.first().text;
}

// A path of a folder that is not there, ending in the name, in the line
// breaks the code page has no byte for, and in characters that change how
// the rest of the line reads without showing themselves (U+202E shows it
// reversed).
QString missingPath(const QByteArray &name)
{
    return QStringLiteral("/nowhere/") + FileNames::fromBytes(name)
        + QStringLiteral("\u2028\u0085\u2029\u202e\u2066\u200b\ufeff");
}
const QString MissingPathEnd = QStringLiteral("\\u2028\\x85\\u2029\\u202e\\u2066\\u200b\\ufeff");

QString projectWarning(const QByteArray &name)
{
    const QByteArray store = name + char(FieldTerminator) + "rest";
    QByteArray project = Signatures::Project + char(FieldTerminator) + QByteArray::number(store.size())
        + char(FieldTerminator) + store;
    QBuffer in(&project);
    in.open(QIODevice::ReadOnly);
    QMap<QString, QByteArray> pages;
    QStringList warnings;
    QString error;
    if (!UnpackProjectPages(in, &pages, &warnings, &error))
        return error;
    return warnings.isEmpty() ? QStringLiteral("<no warning>") : warnings.first();
}

} // namespace

Q_DECLARE_METATYPE(Message)

class TestMessageNames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesAreShownEscaped_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<Message>("message");

        // AMissingPath: a file name in missingPath().
        enum Names { AnyName, AFileName, APictureName, AMarkerName, AMissingPath };
        const auto row = [](const char *tag, const Message &message, Names names = AnyName) {
            const QList<QPair<QByteArray, QString>> shown = {{Name, Shown},
                                                             {FileName, FileShown},
                                                             {PictureName, PictureShown},
                                                             {MarkerName, MarkerShown},
                                                             {FileName, FileShown + MissingPathEnd}};
            QTest::newRow(tag) << shown[names].first << shown[names].second << message;
        };
        row("font not found", [](const QByteArray &n) { return PageStoreMessages::fontNotFound(1, 2, n); });
        row("page name taken", [](const QByteArray &n) { return PageNaming::duplicateMessage(n); });
        row("page name refused", [](const QByteArray &n) { return PageNaming::unsafeMessage(n); });
        row("page refused by the project reader", projectWarning);
        row("page refused by the writer", [](const QByteArray &n) {
            SiteFixture site;
            site.state.loadedPageName = n;
            PageWriteResult result;
            WritePageHtml(site.page, site.state, PageWriteOptions{}, &result);
            return result.error;
        });
        row("page of links left out", [](const QByteArray &n) {
            return LeftOutLinkNames(n, {LeftOutLink{0, 0, "tea", 1}}).join(QStringLiteral("\r\n"));
        });
        row("output status line", [](const QByteArray &n) { return OutputRun::statusText(n); });
        row("duplicate codes on the page shown",
            [](const QByteArray &n) { return Win1252::toUnicode(DuplicateCodeWarning(n)); });
        // The list's own line breaks part the names: a page name holds none.
        row("duplicate codes after an output run", [](const QByteArray &n) {
            return OutputRun::duplicateWarning("\r\n" + n + "\r\nshop.html");
        }, AFileName);
        row("picture name refused by the writer", [](const QByteArray &n) { return pictureMessage(n, true); });
        row("picture name with place markers refused by the writer",
            [](const QByteArray &n) { return pictureMessage(n, true); }, AMarkerName);
        row("picture name refused by the copy", [](const QByteArray &n) {
            QString error;
            OutputImages::copyImage(WorkFolder(), n, QString(), &error);
            return error;
        });
        row("picture without an output folder", [](const QByteArray &n) {
            QString error;
            OutputImages::copyImage(WorkFolder(), n, QString(), &error);
            return error;
        }, AFileName);
        row("picture that cannot be read", [](const QByteArray &n) {
            return ReadImageSize(QStringLiteral("/nowhere/") + FileNames::fromBytes(n)).error;
        }, AFileName);
        row("picture that cannot be measured", [](const QByteArray &n) { return pictureMessage(n, false); },
            APictureName);
        // Paths of the system, which may hold line breaks Windows-1252 has
        // none of, and characters that turn or hide the rest of the line.
        row("output folder that cannot be made",
            [](const QByteArray &n) { return OutputFolders::makeOutputFolder(missingPath(n)).error; }, AMissingPath);
        row("project that cannot be opened", [](const QByteArray &n) {
            QString error;
            UnpackProjectFile(missingPath(n), QString(), nullptr, &error);
            return error;
        }, AMissingPath);
        row("template that cannot be opened", [](const QByteArray &n) {
            QString error;
            CheckTemplateFile(missingPath(n), &error);
            return error;
        }, AMissingPath);
        row("working folder that cannot be made", [](const QByteArray &n) {
            QString error;
            WorkFolder(QStringLiteral("/dev/null") + missingPath(n), QStringLiteral("site.1000")).create(&error);
            return error;
        }, AMissingPath);
        // Export and Import Shop Items name the file they wrote or read.
        row("shop items exported", [](const QByteArray &n) { return ShopItemsFile::exportedMessage(3, missingPath(n)); },
            AMissingPath);
        row("shop items imported", [](const QByteArray &n) { return ShopItemsFile::importedMessage(3, missingPath(n)); },
            AMissingPath);
        row("no shop items imported",
            [](const QByteArray &n) { return ShopItemsFile::nothingImportedMessage(missingPath(n)); }, AMissingPath);
    }

    void namesAreShownEscaped()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, shown);
        QFETCH(Message, message);
        const QString text = message(name);
        const QString plain = message("plain");
        QVERIFY2(text.contains(shown), qPrintable(text));
        // Nothing of the name is left raw: the only line breaks are the
        // message's own, and no other control character is left.
        QCOMPARE(text.count(QLatin1Char('\r')), plain.count(QLatin1Char('\r')));
        QCOMPARE(text.count(QLatin1Char('\n')), plain.count(QLatin1Char('\n')));
        const QString raw = MessageText::firstRawCharacter(text);
        QVERIFY2(raw.isEmpty(), qPrintable(raw));
    }

    // The page list of a duplicate-code warning keeps its lines, one page
    // to a line, each name shown.
    void duplicateCodePagesKeepTheirLines()
    {
        QCOMPARE(OutputRun::duplicateWarning("\r\nshop.html\r\nm\x01ugs.html"),
                 QStringLiteral("WARNING: These pages have shopping items with duplicate or blank item codes.\r\n"
                                "\r\nshop.html\r\nm\\x01ugs.html\r\n\r\n"
                                "Please correct this as it will cause problems when operating the shopping cart."));
    }
};

QTEST_MAIN(TestMessageNames)
#include "test_messagenames.moc"
