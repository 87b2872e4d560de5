#include "model/sectionslot.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

SectionSlot::SectionSlot()
{
    const float tops[3] = {390, 765, 1140};
    for (int i = 0; i < 3; ++i) {
        paragraphs[i].top = tops[i];
        paragraphs[i].visible = (i == 0);
    }
}

bool SectionPicture::loadPicture(const QString &path)
{
    QImageReader reader(path);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || !reader.canRead())
        return false;
    picturePath = path;
    width = float(size.width() * Geometry::TwipsPerPixel);
    height = float(size.height() * Geometry::TwipsPerPixel);
    return true;
}

bool SectionPicture::loadPicture(const QString &path, QByteArrayView bytes)
{
    QByteArray data = QByteArray::fromRawData(bytes.data(), bytes.size()); // read only, during this call
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // The format the name's suffix gives is tried first; the content decides
    // when that fails.
    QImageReader byName(&buffer, QFileInfo(path).suffix().toLatin1());
    QSize size = byName.size();
    if (!size.isValid() || size.isEmpty() || !byName.canRead()) {
        buffer.seek(0);
        QImageReader byContent(&buffer);
        size = byContent.size();
        if (!size.isValid() || size.isEmpty() || !byContent.canRead())
            return false;
    }
    picturePath = path;
    width = float(size.width() * Geometry::TwipsPerPixel);
    height = float(size.height() * Geometry::TwipsPerPixel);
    return true;
}

void SectionPicture::clearPicture()
{
    picturePath.clear();
    width = 0;
    height = 0;
}
