// The installed cart library and pictures: the script halves, the marker line
// the page options look for, and pictures that are reproducible GIFs.
#include "cartpictures.h"

#include "model/files.h"
#include "output/cartlibrary.h"
#include "output/imagesize.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtTest>

namespace {
QByteArray installed(const QString &name)
{
    QByteArray bytes;
    Files::readAll(QStringLiteral(QM_SOURCE_DIR "/resources/data/") + name, &bytes);
    return bytes;
}
} // namespace

class TestCartLibrary : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void scriptHalvesMeetAtTheCurrencySymbol()
    {
        const QByteArray first = installed(CartLibrary::ScriptFile1);
        const QByteArray second = installed(CartLibrary::ScriptFile2);
        QVERIFY(first.startsWith("<script language=JavaScript>\r\n"));
        QVERIFY(first.endsWith("var qmCurrency = \""));
        QVERIFY(second.startsWith("\";\r\n"));
        QVERIFY(second.endsWith("</script>\r\n"));
        QVERIFY(second.contains("function addToCart(itemText, priceText, quantityText)"));
        QVERIFY(second.contains("function displayCart()"));
        // Plain ASCII with CR LF line ends.
        for (const QByteArray &half : {first, second}) {
            QVERIFY(!half.contains('\t'));
            QCOMPARE(half.count('\n'), half.count("\r\n"));
            for (char c : half)
                QVERIFY(static_cast<unsigned char>(c) < 0x80);
        }
    }

    // The page options read the first half line by line, item by item (an item
    // ends at a comma or a line end), looking for the marker in its current form.
    void markerLineIsAWholeItem()
    {
        QCOMPARE(CartLibrary::Marker, CartLibrary::OldMarker + ".");
        QVERIFY(!CartLibrary::Marker.contains(',') && !CartLibrary::Marker.contains('"'));
        const QByteArrayList lines = installed(CartLibrary::ScriptFile1).split('\n');
        int found = -1;
        for (int i = 0; i < lines.size(); ++i) {
            if (lines[i].trimmed() == CartLibrary::Marker)
                found = i;
            QVERIFY(lines[i].trimmed() != CartLibrary::OldMarker);
        }
        QVERIFY(found >= 0);
        // No line before it opens a quoted item.
        for (int i = 0; i < found; ++i)
            QVERIFY(!lines[i].contains('"'));
    }

    void resourcesCarryTheFiles()
    {
        Q_INIT_RESOURCE(resources);
        for (const QString &name : {CartLibrary::ScriptFile1, CartLibrary::ScriptFile2, CartLibrary::CartPicture,
                                    CartLibrary::DeletePicture, CartLibrary::DisplayPicture}) {
            QFile f(QStringLiteral(":/data/") + name);
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(name));
            QCOMPARE(f.readAll(), installed(name));
        }
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QImage>("image");
        QTest::addColumn<bool>("transparent");
        QTest::newRow("cart") << CartLibrary::CartPicture << CartPictures::cartImage() << true;
        QTest::newRow("delete") << CartLibrary::DeletePicture << CartPictures::deleteImage() << true;
        QTest::newRow("display") << CartLibrary::DisplayPicture << CartPictures::displayImage() << false;
    }
    void pictures()
    {
        QFETCH(QString, name);
        QFETCH(QImage, image);
        QFETCH(bool, transparent);
        const QByteArray gif = CartPictures::encodeGif(image, transparent ? CartPictures::Background : QColor());
        const QString path = QStringLiteral(QM_SOURCE_DIR "/resources/data/") + name;
        if (qEnvironmentVariableIsSet("QM_UPDATE_GOLDEN"))
            QVERIFY(Files::writeAtomic(path, gif));
        QCOMPARE(installed(name), gif);

        // A GIF the page output measures and a browser can show, pixel for pixel.
        const ImageSize size = ReadImageSize(path);
        QCOMPARE(size.width, image.width());
        QCOMPARE(size.height, image.height());
        QBuffer buffer;
        buffer.setData(gif);
        QImageReader reader(&buffer, "gif");
        const QImage decoded = reader.read();
        QVERIFY2(!decoded.isNull(), qPrintable(reader.errorString()));
        const QImage original = image.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb d = decoded.pixel(x, y);
                const QRgb o = original.pixel(x, y);
                if (transparent && o == CartPictures::Background.rgb())
                    QCOMPARE(qAlpha(d), 0);
                else
                    QCOMPARE(d | 0xFF000000u, o | 0xFF000000u);
            }
    }

    // The encoder on a picture large and varied enough to fill its code table.
    void encoderRestartsItsTable()
    {
        QImage image(200, 150, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb((x * 7 + y * 3) % 16 * 16, (x ^ y) % 8 * 32, (x * y) % 4 * 64));
        QBuffer buffer;
        buffer.setData(CartPictures::encodeGif(image));
        const QImage decoded = QImageReader(&buffer, "gif").read();
        QCOMPARE(decoded.convertToFormat(QImage::Format_RGB32), image);
    }
};

QTEST_MAIN(TestCartLibrary)
#include "test_cartlibrary.moc"
