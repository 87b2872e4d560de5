/*
 * Unit tests for helpers that need no project: the progress strip's text and drawing, the colour
 * grid's cells and hit testing, the update page's address and bytes, the program settings'
 * defaults and checks, and the system-information lookup and starter. TableLookup answers
 * SystemInfo's raw value reads from an in-memory map, so those tests need no real system store.
 * Grey and Blue are the background and foreground the drawing tests pass to DrawProgress.
 */
#include "colorselector/colorgrid.h"
#include "dialogs/updatepage.h"
#include "model/files.h"
#include "model/htmlcolor.h"
#include "platform/programsettings.h"
#include "platform/systeminfo.h"
#include "progress/drawprogress.h"

#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

namespace {

class TableLookup final : public SystemInfo::Lookup
{
public:
    // A missing "key|value" entry yields no value, the same as a value absent from the store.
    QMap<QString, QByteArray> values; // "key|value" -> stored bytes
    std::optional<QByteArray> rawText(const QString &key, const QString &valueName) const override
    {
        const auto it = values.find(key + QLatin1Char('|') + valueName);
        if (it == values.end())
            return std::nullopt;
        return *it;
    }
};

const QColor Grey(0xC0, 0xC0, 0xC0);
const QColor Blue(0, 0, 255);

} // namespace

class TestExtrasCore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The rows expect rounding half up to a whole percent, so 12.5 gives "13". A result of 0 shows
    // only "%", and values over 100 are not clamped.
    void progressText_data()
    {
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "%";
        QTest::newRow("below half") << 0.4 << "%";
        QTest::newRow("one") << 1.0 << "1%";
        QTest::newRow("third") << 33.333 << "33%";
        QTest::newRow("rounds up") << 66.67 << "67%";
        QTest::newRow("half") << 12.5 << "13%";
        QTest::newRow("full") << 100.0 << "100%";
        QTest::newRow("over") << 150.0 << "150%";
    }
    void progressText()
    {
        QFETCH(double, percent);
        QFETCH(QString, text);
        QCOMPARE(ProgressText(percent), text);
    }

    void progressBarInvertsWhatItCovers()
    {
        QImage box(240, 15, QImage::Format_RGB32);
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(11);
        // Worked value: C0C0C0 XOR 0000FF is C0C03F, and its complement is 3F3FC0.
        const QRgb inverted = qRgb(0x3F, 0x3F, 0xC0); // NOT (grey XOR blue)

        // 0: only the text, no bar.
        DrawProgress(box, 0, Grey, Blue, font);
        QCOMPARE(box.pixel(1, 1), Grey.rgb());
        QCOMPARE(box.pixel(238, 13), Grey.rgb());

        // 100: every pixel away from the text inverted, up to the right edge.
        DrawProgress(box, 100, Grey, Blue, font);
        QCOMPARE(box.pixel(0, 0), inverted);
        QCOMPARE(box.pixel(239, 14), inverted);

        // 33.333: a third of the width.
        DrawProgress(box, 33.333, Grey, Blue, font);
        QCOMPARE(box.pixel(5, 1), inverted);
        QCOMPARE(box.pixel(78, 1), inverted);
        QCOMPARE(box.pixel(81, 1), Grey.rgb());

        // 150: cut off at the edge, nothing drawn beyond the box.
        DrawProgress(box, 150, Grey, Blue, font);
        QCOMPARE(box.pixel(239, 0), inverted);
        QCOMPARE(box.size(), QSize(240, 15));
    }

    void progressTextTurnsWhiteUnderTheBar()
    {
        QImage box(240, 15, QImage::Format_RGB32);
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(11);
        // Without anti-aliasing, text pixels are exactly Blue and can be found by equality.
        font.setStyleStrategy(QFont::NoAntialias);
        DrawProgress(box, 0, Grey, Blue, font);
        QList<QPoint> textPixels;
        for (int y = 0; y < box.height(); ++y)
            for (int x = 0; x < box.width(); ++x)
                if (box.pixel(x, y) == Blue.rgb())
                    textPixels << QPoint(x, y);
        QVERIFY(!textPixels.isEmpty());
        // "%" alone is centred.
        int left = box.width(), right = 0;
        for (const QPoint &p : textPixels) {
            left = std::min(left, p.x());
            right = std::max(right, p.x());
        }
        // The text's horizontal middle must lie within 2 pixels of the box's middle.
        QVERIFY(qAbs((left + right) / 2 - box.width() / 2) <= 2);

        // Under a full bar, blue text turns white: Blue XOR Blue is 000000, whose complement is
        // FFFFFF.
        DrawProgress(box, 100, Grey, Blue, font);
        int white = 0;
        for (int y = 0; y < box.height(); ++y)
            for (int x = 0; x < box.width(); ++x)
                if (box.pixel(x, y) == qRgb(255, 255, 255))
                    ++white;
        QVERIFY(white > 0);
    }

    // The rows expect 36 columns by 6 rows in steps of 0x33. Red comes from column / 6, blue from
    // column % 6, and green from the row. For example, cell (20, 2) gives red 3 (99), blue 2 (66)
    // and green 2 (66), so "996666".
    void colorCells_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("row");
        QTest::addColumn<QByteArray>("hex");
        QTest::newRow("top left") << 0 << 0 << QByteArray("000000");
        QTest::newRow("top right") << 35 << 0 << QByteArray("FF00FF");
        QTest::newRow("bottom left") << 0 << 5 << QByteArray("00FF00");
        QTest::newRow("bottom right") << 35 << 5 << QByteArray("FFFFFF");
        QTest::newRow("blue within block") << 1 << 0 << QByteArray("000033");
        QTest::newRow("red from block") << 6 << 0 << QByteArray("330000");
        QTest::newRow("middle") << 20 << 2 << QByteArray("996666");
    }
    void colorCells()
    {
        QFETCH(int, column);
        QFETCH(int, row);
        QFETCH(QByteArray, hex);
        QCOMPARE(ColorGrid::hexText(ColorGrid::cellColor(column, row)), hex);
        // A position inside the cell picks it.
        QCOMPARE(ColorGrid::colorAt(column + 0.5, row + 0.99), ColorGrid::cellColor(column, row));
    }

    void everyColourOnceAndEdgesInRange()
    {
        QSet<qint32> seen;
        for (int c = 0; c < ColorGrid::Columns; ++c)
            for (int r = 0; r < ColorGrid::Rows; ++r)
                seen.insert(ColorGrid::cellColor(c, r));
        // 36 × 6 cells give 216 colours, all distinct.
        QCOMPARE(seen.size(), 216);
        // hexText writes upper-case RRGGBB with two digits per channel.
        QCOMPARE(ColorGrid::hexText(Colors::fromRgb(255, 0, 51)), QByteArray("FF0033"));
        // The right and bottom edges (and beyond) stay in the edge cells.
        for (double x : {35.999, 36.0, 37.5, 1e9})
            for (double y : {5.999, 6.0, 8.0})
                QCOMPARE(ColorGrid::colorAt(x, y), ColorGrid::cellColor(35, 5));
        // Negative positions clamp to the first cell, and NaN gives black.
        QCOMPARE(ColorGrid::colorAt(-1, -0.5), ColorGrid::cellColor(0, 0));
        QCOMPARE(ColorGrid::colorAt(qQNaN(), qQNaN()), Colors::Black);
    }

    void updatePageBytes()
    {
        const QByteArray address = UpdatePage::updateAddress(QStringLiteral("update.example.com"), QStringLiteral("shop"));
        QCOMPARE(address, QByteArray("https://update.example.com/cgi-bin/form/getupdate124.pl?qmuname=shop"));
        QByteArray golden;
        // The golden file fixes every byte of the page built around the address.
        QVERIFY(Files::readAll(QStringLiteral(QM_TEST_DATA "/extras/getupdate.html"), &golden));
        QCOMPARE(UpdatePage::html(address), golden);
    }

    void updateAddressEncodesTheAccountName_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("empty") << "" << QByteArray("?qmuname=");
        QTest::newRow("blanks trimmed") << "  joe  " << QByteArray("?qmuname=joe");
        QTest::newRow("inner blank") << "joe smith" << QByteArray("?qmuname=joe%20smith");
        QTest::newRow("quote and markup") << "a\"><script>&b=1#" << QByteArray("?qmuname=a%22%3E%3Cscript%3E%26b%3D1%23");
        QTest::newRow("non-ascii") << QStringLiteral("caf\u00e9") << QByteArray("?qmuname=caf%C3%A9");
    }
    // The account is trimmed, then percent-encoded as UTF-8 (é becomes %C3%A9). Characters such as
    // quotes, angle brackets, & and # are encoded, so a raw quote never appears in the address.
    void updateAddressEncodesTheAccountName()
    {
        QFETCH(QString, account);
        QFETCH(QByteArray, query);
        const QByteArray address = UpdatePage::updateAddress(QStringLiteral("h.example"), account);
        QVERIFY(address.endsWith("/cgi-bin/form/getupdate124.pl" + query));
        QVERIFY(!address.contains('"'));
    }

    void updatePageIsWrittenIntoTheWorkRoot()
    {
        QTemporaryDir dir;
        const QString path = UpdatePage::write(dir.path(), "<html>one</html>");
        QCOMPARE(path, dir.filePath("getupdate.html"));
        // A second write replaces the first file's contents.
        QVERIFY(!UpdatePage::write(dir.path(), "<html>two</html>").isEmpty());
        QByteArray b;
        QVERIFY(Files::readAll(path, &b));
        QCOMPARE(b, QByteArray("<html>two</html>"));
        QString error;
        // A folder that does not exist gives an empty path and fills the error text.
        QVERIFY(UpdatePage::write(dir.filePath("no/such"), "x", &error).isEmpty());
        QVERIFY(!error.isEmpty());
    }

    void settingsHaveNeutralDefaults()
    {
        QTemporaryDir dir;
        // Settings go to a temporary folder under a test organisation name, so the defaults are
        // read from an empty store.
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
        QCoreApplication::setOrganizationName(QStringLiteral("QuillmarketTest"));
        QCOMPARE(ProgramSettings::hostedAccountName(), QString());
        QVERIFY(ProgramSettings::updateHost().endsWith(QStringLiteral(".example.com")));
        QVERIFY(ProgramSettings::makerAddress().startsWith(QStringLiteral("https://")));
        QVERIFY(ProgramSettings::productPageAddress().startsWith(QStringLiteral("https://")));

        // The stored account name is trimmed.
        ProgramSettings::setHostedAccountName(QStringLiteral(" shop1 "));
        QCOMPARE(ProgramSettings::hostedAccountName(), QStringLiteral("shop1"));
        QSettings s;
        // Addresses the program opens must be web addresses; a host must be a host.
        s.setValue(QStringLiteral("web/makerAddress"), QStringLiteral("file:///etc/passwd"));
        s.setValue(QStringLiteral("web/productPageAddress"), QStringLiteral("https://shop.example.org/qm"));
        s.setValue(QStringLiteral("web/updateHost"), QStringLiteral("evil\"><a href=x"));
        QCOMPARE(ProgramSettings::makerAddress(), QStringLiteral("https://www.example.com/"));
        QCOMPARE(ProgramSettings::productPageAddress(), QStringLiteral("https://shop.example.org/qm"));
        QCOMPARE(ProgramSettings::updateHost(), QStringLiteral("update.example.com"));
        s.setValue(QStringLiteral("web/updateHost"), QStringLiteral("updates.example.net:8443"));
        QCOMPARE(ProgramSettings::updateHost(), QStringLiteral("updates.example.net:8443"));
    }

    void keyValues_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("text");
        // A trailing NUL is dropped, and a long value is cut to 1024 characters.
        QTest::newRow("with NUL") << QByteArray("/usr/bin/info\0", 14) << "/usr/bin/info";
        QTest::newRow("without NUL") << QByteArray("/usr/bin/info") << "/usr/bin/info";
        QTest::newRow("empty") << QByteArray() << "";
        QTest::newRow("long") << QByteArray(2000, 'a') << QString(1024, QLatin1Char('a'));
    }
    void keyValues()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, text);
        TableLookup lookup;
        lookup.values.insert(QStringLiteral("K|V"), stored);
        QString value = QStringLiteral("old");
        QVERIFY(SystemInfo::GetKeyValue(lookup, QStringLiteral("K"), QStringLiteral("V"), &value));
        QCOMPARE(value, text);
        // A missing value returns false and clears the output, instead of leaving the old text.
        QVERIFY(!SystemInfo::GetKeyValue(lookup, QStringLiteral("K"), QStringLiteral("W"), &value));
        QCOMPARE(value, QString());
    }

    void systemInfoProgram()
    {
        QTemporaryDir dir;
        TableLookup lookup;
        QStringList started;
        // The starter lambda records each path it is asked to start and reports success, so
        // nothing is actually launched.
        auto start = [&](const QString &p) { started << p; return true; };

        // Neither value: unavailable, nothing started.
        QVERIFY(!SystemInfo::StartSysInfo(lookup, start));
        // Only the folder, without the program in it: the same.
        lookup.values.insert(SystemInfo::LocationKey + "|" + SystemInfo::FolderValue, dir.path().toUtf8());
        // A folder alone is not enough: the program file must exist in it.
        QVERIFY(!SystemInfo::StartSysInfo(lookup, start));
        QVERIFY(started.isEmpty());
        // The program in that folder.
        QVERIFY(Files::writeAtomic(dir.filePath(SystemInfo::ProgramFileName), "#!/bin/sh\n"));
        QVERIFY(SystemInfo::StartSysInfo(lookup, start));
        QCOMPARE(started, QStringList{dir.filePath(SystemInfo::ProgramFileName)});
        // The path value comes first.
        lookup.values.insert(SystemInfo::ProgramKey + "|" + SystemInfo::PathValue, "/opt/info/run");
        // A stored program path is preferred over folder plus file name.
        QCOMPARE(SystemInfo::programToStart(lookup), QStringLiteral("/opt/info/run"));
        // A program that fails to start is reported.
        QVERIFY(!SystemInfo::StartSysInfo(lookup, [](const QString &) { return false; }));
        // The real starter, with a path that does not exist.
        lookup.values.insert(SystemInfo::ProgramKey + "|" + SystemInfo::PathValue, dir.filePath("none").toUtf8());
        // Without a starter argument the real one is used, and a missing program makes it fail.
        QVERIFY(!SystemInfo::StartSysInfo(lookup));
    }
};

// Fonts and image drawing need a GUI application, so the GUI-less form is not used.
QTEST_MAIN(TestExtrasCore)
#include "test_extrascore.moc"
