#include "model/sectionslot.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMutex>

#include <optional>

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

bool SectionPicture::loadPicture(const WorkFolder &work, const QByteArray &imageName)
{
    // A picture of the working folder is read as every working file is: its
    // own file, never one a link points to.
    const WorkFileRead read = work.read(WorkFolder::imageInFolder(imageName));
    return read.status == WorkFileRead::Status::Read && loadPicture(work, imageName, read.bytes);
}

QString SectionPicture::pictureFile(const WorkFolder &work) const
{
    if (picturePath.isEmpty() || QDir::isAbsolutePath(picturePath))
        return picturePath;
    return work.isValid() ? work.filePath(picturePath) : QString();
}

namespace {

// The size of a picture whose file bytes are in memory; none when it cannot be read.
std::optional<QSize> pictureSize(const QString &path, QByteArrayView bytes)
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
            return std::nullopt;
    }
    return size;
}

// Pictures read ahead, by the address and length of their bytes; each answer
// keeps the bytes it was read from alive, so bytes at that address are the
// same bytes while it is there.
struct ReadAhead
{
    QString path;
    QByteArray owner;
    std::optional<QSize> size;
};
QMutex readAheadLock;
QHash<QPair<quintptr, qsizetype>, ReadAhead> readAheadSizes;

} // namespace

void SectionPicture::readAhead(const QString &path, const QByteArray &owner, QByteArrayView bytes)
{
    // Only bytes inside a buffer of its own, which the answer can keep alive.
    if (const_cast<QByteArray &>(owner).data_ptr().d_ptr() == nullptr || bytes.data() < owner.constData()
        || bytes.data() + bytes.size() > owner.constData() + owner.size())
        return;
    ReadAhead answer{path, owner, pictureSize(path, bytes)};
    const QMutexLocker lock(&readAheadLock);
    readAheadSizes.insert({quintptr(bytes.data()), bytes.size()}, std::move(answer));
}

void SectionPicture::forgetReadAhead()
{
    const QMutexLocker lock(&readAheadLock);
    readAheadSizes.clear();
}

bool SectionPicture::loadPicture(const WorkFolder &work, const QByteArray &imageName, QByteArrayView bytes)
{
    const QString path = work.imagePath(imageName);
    std::optional<QSize> size;
    bool known = false;
    {
        const QMutexLocker lock(&readAheadLock);
        const auto it = readAheadSizes.find({quintptr(bytes.data()), bytes.size()});
        if (it != readAheadSizes.end()) {
            known = it->path == path;
            size = it->size;
            readAheadSizes.erase(it);
        }
    }
    if (!known)
        size = pictureSize(path, bytes);
    if (!size)
        return false;
    picturePath = WorkFolder::imageInFolder(imageName);
    width = float(size->width() * Geometry::TwipsPerPixel);
    height = float(size->height() * Geometry::TwipsPerPixel);
    return true;
}

void SectionPicture::clearPicture()
{
    picturePath.clear();
    width = 0;
    height = 0;
}
