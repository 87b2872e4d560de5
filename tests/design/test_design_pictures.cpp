// The installed stock and cover pictures, and the GIF writer that makes them.

#include "model/stockpictures.h"
#include "gifencoder.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTest>

// Qt Test runs each private slot as one test; gifRoundTrip is run once for every row that
// gifRoundTrip_data adds.
class TestDesignPictures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void installedPictures();
    void gifRoundTrip_data();
    void gifRoundTrip();
};

void TestDesignPictures::installedPictures()
{
    // The resource list is read once as raw text, and each picture below must appear in it by its
    // path under data/.
    QFile qrc(QStringLiteral(QM_SOURCE_DIR "/resources/resources.qrc"));
    QVERIFY(qrc.open(QIODevice::ReadOnly));
    const QByteArray listing = qrc.readAll();
    for (const StockPicture &p : StockPictures::All) {
        const QString path = QStringLiteral(QM_SOURCE_DIR "/resources/data/") + QString::fromLatin1(p.fileName);
        QImageReader reader(path);
        // The reader must recognise the content as GIF.
        QCOMPARE(reader.format(), QByteArray("gif"));
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), p.fileName);
        // Stock sizes are stored in model units of 15 per pixel: a picture 40 pixels wide must be
        // listed as 600.
        QCOMPARE(image.width() * 15, int(p.width));
        QCOMPARE(image.height() * 15, int(p.height));
        QVERIFY(listing.contains(QByteArray("data/") + p.fileName));
    }
    const QImage cover(QStringLiteral(QM_SOURCE_DIR "/resources/data/cover.png"));
    // The cover must be exactly 514 by 264 pixels, the size the design window test expects of the
    // banner it draws.
    QCOMPARE(cover.size(), QSize(514, 264));
    QVERIFY(listing.contains("data/cover.png"));
}

void TestDesignPictures::gifRoundTrip_data()
{
    QTest::addColumn<int>("colors");
    QTest::addColumn<QSize>("size");
    QTest::newRow("two colours") << 2 << QSize(37, 5);
    // A colour count and widths that are not powers of two.
    QTest::newRow("three colours") << 3 << QSize(601, 13);
    QTest::newRow("sixteen colours") << 16 << QSize(64, 64);
    // Noise in 256 colours fills the code table several times over.
    QTest::newRow("256 colours, table resets") << 256 << QSize(300, 300);
    // The smallest image the encoder can be given.
    QTest::newRow("one pixel") << 2 << QSize(1, 1);
}

void TestDesignPictures::gifRoundTrip()
{
    QFETCH(int, colors);
    QFETCH(QSize, size);
    // An indexed image lets the test choose each pixel's palette entry, and so how many colours
    // the encoder sees.
    QImage image(size, QImage::Format_Indexed8);
    QList<QRgb> table;
    // Each entry has its own red value i, so no two entries share a colour: entry 1 is (1, 254,
    // 37).
    for (int i = 0; i < colors; ++i)
        table.append(qRgb(i, 255 - i, (i * 37) & 0xFF));
    image.setColorTable(table);
    // A fixed seed makes every run encode the same pixels.
    QRandomGenerator random(42);
    // Runs of seven entry-0 pixels, wherever (x / 7 + y) is divisible by 3, mix repeated sequences
    // with random ones: on row 0, x 0 to 6 are entry 0 and x 7 to 13 are random.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, (x / 7 + y) % 3 == 0 ? 0 : random.bounded(colors));

    QByteArray bytes = encodeGif(image);
    QBuffer buffer(&bytes);
    // The encoded bytes are read back from memory through Qt's GIF reader.
    QImageReader reader(&buffer, "gif");
    const QImage back = reader.read();
    QVERIFY2(!back.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(back.size(), size);
    // pixel() on an indexed image returns the colour, not the index, so the decoded palette may be
    // ordered differently as long as every colour matches.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            QCOMPARE(back.pixel(x, y), image.pixel(x, y));
}

QTEST_MAIN(TestDesignPictures)
#include "test_design_pictures.moc"
