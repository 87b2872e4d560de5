/*
 * Encodes an image as a single-frame GIF89a byte stream. encodeGif reduces the image to 8-bit
 * indexed colour and writes the header, a padded global colour table and one image descriptor.
 * compress turns the pixels into LZW codes, BitWriter packs those codes least-significant bit
 * first, and the packed bytes are then cut into length-prefixed sub-blocks.
 */
#include "gifencoder.h"

#include <unordered_map>

namespace {

// After each write fewer than 8 bits remain pending, so even a 12-bit code needs at most 19 bits
// of the 32-bit accumulator.
class BitWriter
{
public:
    void write(int code, int size)
    {
        m_acc |= quint32(code) << m_bits;
        m_bits += size;
        while (m_bits >= 8) {
            m_out.append(char(m_acc & 0xFF));
            m_acc >>= 8;
            m_bits -= 8;
        }
    }
    QByteArray finish()
    {
        if (m_bits > 0)
            m_out.append(char(m_acc & 0xFF));
        m_acc = 0;
        m_bits = 0;
        return m_out;
    }

private:
    quint32 m_acc = 0;
    int m_bits = 0;
    QByteArray m_out;
};

// Runs LZW over the Indexed8 scanlines, one byte per pixel. dict maps (prefix code << 8 | pixel)
// to the code of the extended string. Example: with minCodeSize 2, clear is 4, end is 5 and the
// first new entry is 6, and adding entry 8 widens codes from 3 to 4 bits.
QByteArray compress(const QImage &img, int minCodeSize)
{
    const int clear = 1 << minCodeSize;
    int codeSize = minCodeSize + 1;
    int maxCode = clear + 1;
    std::unordered_map<int, int> dict;
    BitWriter out;
    out.write(clear, codeSize);
    int current = -1;
    for (int y = 0; y < img.height(); ++y) {
        const uchar *row = img.constScanLine(y);
        for (int x = 0; x < img.width(); ++x) {
            const int k = row[x];
            if (current < 0) {
                current = k;
                continue;
            }
            const int key = (current << 8) | k;
            const auto it = dict.find(key);
            if (it != dict.end()) {
                current = it->second;
                continue;
            }
            out.write(current, codeSize);
            dict.emplace(key, ++maxCode);
            if (maxCode >= (1 << codeSize))
                ++codeSize;
            // Code 4095 fills the 12-bit table, so a clear code restarts both the dictionary and
            // the code width.
            if (maxCode == 4095) {
                out.write(clear, codeSize);
                dict.clear();
                codeSize = minCodeSize + 1;
                maxCode = clear + 1;
            }
            current = k;
        }
    }
    // An empty image has no pending string and yields only the clear and end codes.
    if (current >= 0)
        out.write(current, codeSize);
    out.write(clear + 1, codeSize);
    return out.finish();
}

void put16(QByteArray &b, int v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

} // namespace

QByteArray encodeGif(const QImage &source)
{
    QImage img = source.format() == QImage::Format_Indexed8
        ? source
        : source.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    QList<QRgb> colors = img.colorTable();
    // Picks the smallest power of two that holds the palette, with at least 2 entries; 3 colours
    // give tableBits 2 and one black filler. GIF requires a minimum LZW code size of at least 2.
    int tableBits = 1;
    while ((1 << tableBits) < colors.size())
        ++tableBits;
    while (colors.size() < (1 << tableBits))
        colors.append(qRgb(0, 0, 0));
    const int minCodeSize = std::max(2, tableBits);

    QByteArray gif("GIF89a");
    put16(gif, img.width());
    put16(gif, img.height());
    // Sets the global-table flag, and stores colour resolution and table size both as tableBits
    // minus 1.
    gif.append(char(0x80 | ((tableBits - 1) << 4) | (tableBits - 1)));
    gif.append(char(0));
    gif.append(char(0));
    for (QRgb c : colors) {
        gif.append(char(qRed(c)));
        gif.append(char(qGreen(c)));
        gif.append(char(qBlue(c)));
    }
    gif.append(char(0x2C));
    put16(gif, 0);
    put16(gif, 0);
    put16(gif, img.width());
    put16(gif, img.height());
    gif.append(char(0));
    gif.append(char(minCodeSize));
    const QByteArray data = compress(img, minCodeSize);
    // Each sub-block holds at most 255 bytes behind a one-byte length; the zero byte after the
    // loop ends the image data.
    for (qsizetype pos = 0; pos < data.size(); pos += 255) {
        const qsizetype n = std::min<qsizetype>(255, data.size() - pos);
        gif.append(char(n));
        gif.append(data.mid(pos, n));
    }
    gif.append(char(0));
    gif.append(char(0x3B));
    return gif;
}
