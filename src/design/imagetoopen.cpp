#include "design/imagetoopen.h"

#include "model/sectionfiles.h"
#include "model/workfolder.h"

#include <QFile>
#include <QFileInfo>

std::optional<QString> ImageToOpen(const WorkFolder &work, const QByteArray &imageFile)
{
    if (imageFile.isEmpty() || !work.isValid() || !FileNames::isSafeName(imageFile))
        return std::nullopt;
    const QString suffix = QFileInfo(FileNames::fromBytes(imageFile)).suffix().toLower();
    if (suffix != QLatin1String("gif") && suffix != QLatin1String("jpg") && suffix != QLatin1String("jpeg"))
        return std::nullopt;

    const QFileInfo info(work.imagePath(imageFile));
    const QString folder = QFileInfo(work.imagesPath()).canonicalFilePath();
    const QString file = info.canonicalFilePath();
    if (folder.isEmpty() || file.isEmpty() || !info.isFile() || QFileInfo(file).path() != folder)
        return std::nullopt;

    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray head = f.read(6);
    const bool gif = head == "GIF87a" || head == "GIF89a";
    const bool jpeg = head.size() >= 3 && quint8(head[0]) == 0xFF && quint8(head[1]) == 0xD8 && quint8(head[2]) == 0xFF;
    if (!gif && !jpeg)
        return std::nullopt;
    return file;
}
