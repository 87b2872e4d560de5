#include "output/imagesize.h"

#include "model/files.h"
#include "model/win1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace {

unsigned char byteAt(const QByteArray &b, qsizetype i)
{
    return static_cast<unsigned char>(b.at(i));
}

ImageSize sized(int width, int height)
{
    ImageSize s;
    s.known = true;
    s.width = width;
    s.height = height;
    s.attribute = QByteArrayLiteral(" width=") + QByteArray::number(width) + QByteArrayLiteral(" height=")
        + QByteArray::number(height);
    return s;
}

} // namespace

ImageSize ImageSizeOfBytes(const QByteArray &bytes, const QString &name)
{
    ImageSize none;
    const qsizetype n = bytes.size();
    if (n < 10)
        return none; // too short to hold either header
    if (bytes.startsWith("GIF"))
        return sized(byteAt(bytes, 6) + 256 * byteAt(bytes, 7), byteAt(bytes, 8) + 256 * byteAt(bytes, 9));
    if (bytes.mid(6, 4) != "JFIF")
        return none;

    // The last quantisation table: scanning from the end passes over the
    // tables of a thumbnail near the start of the file.
    qsizetype p = -1;
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    for (qsizetype end = n - 5; end > 0;) { // the marker's first byte lies before `end`
        const void *hit = memrchr(data, 0xFF, size_t(end));
        if (!hit)
            break;
        const qsizetype i = static_cast<const unsigned char *>(hit) - data;
        if (data[i + 1] == 0xDB && (data[i + 2] == 0x00 || data[i + 2] == 0x20)) {
            p = i;
            break;
        }
        end = i;
    }
    if (p < 0) {
        none.error = QStringLiteral("The picture %1 cannot be read: it holds no quantisation table.")
                         .arg(Win1252::shownInMessage(QDir::toNativeSeparators(name)));
        return none;
    }
    // The frame after it: baseline or progressive, 8-bit samples. A zero byte
    // counts as a blank in this comparison, as the length's high byte shows.
    auto blanked = [&](qsizetype i) {
        const unsigned char c = byteAt(bytes, i);
        return c == 0 ? static_cast<unsigned char>(0x20) : c;
    };
    for (qsizetype q = p; q + 6 < n; ++q) {
        if (blanked(q) == 0xFF && (blanked(q + 1) == 0xC0 || blanked(q + 1) == 0xC2) && blanked(q + 2) == 0x20
            && blanked(q + 4) == 0x08) {
            if (q + 8 >= n)
                break; // the frame is cut short
            const int height = 256 * byteAt(bytes, q + 5) + byteAt(bytes, q + 6);
            const int width = 256 * byteAt(bytes, q + 7) + byteAt(bytes, q + 8);
            if (width == 0 && height == 0)
                return none;
            return sized(width, height);
        }
    }
    none.error = QStringLiteral("Not a valid JPG file");
    return none;
}

ImageSize ReadImageSize(const QString &path)
{
    QByteArray bytes;
    return ReadImageSize(path, &bytes);
}

ImageSize ReadImageSize(const QString &path, QByteArray *bytes)
{
    QString error;
    if (!Files::readAll(path, bytes, &error)) {
        ImageSize none;
        none.error = QStringLiteral("Cannot read the picture %1: %2")
            .arg(Win1252::shownInMessage(QDir::toNativeSeparators(path)), error);
        return none;
    }
    return ImageSizeOfBytes(*bytes, path);
}
