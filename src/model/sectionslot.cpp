#include "model/sectionslot.h"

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

void SectionPicture::clearPicture()
{
    picturePath.clear();
    width = 0;
    height = 0;
}
