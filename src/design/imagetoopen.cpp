#include "design/imagetoopen.h"

#include "model/sectionfiles.h"
#include "model/workfolder.h"

#include <QFileInfo>

std::optional<QString> ImageToOpen(const WorkFolder &work, const QByteArray &imageFile)
{
    if (imageFile.isEmpty() || !work.isValid() || !FileNames::isSafeName(imageFile))
        return std::nullopt;
    const QString suffix = QFileInfo(FileNames::fromBytes(imageFile)).suffix().toLower();
    if (suffix != QLatin1String("gif") && suffix != QLatin1String("jpg") && suffix != QLatin1String("jpeg"))
        return std::nullopt;

    // The picture is read as every working file is, through the images
    // folder the working folder holds: a link in the picture's place or in
    // the images folder's, or anything but a regular file, is no picture of
    // the folder's own and is not handed on.
    const WorkFileRead read = work.read(WorkFolder::imageInFolder(imageFile));
    if (read.status != WorkFileRead::Status::Read)
        return std::nullopt;
    const QByteArray head = read.bytes.left(6);
    const bool gif = head == "GIF87a" || head == "GIF89a";
    const bool jpeg = head.size() >= 3 && quint8(head[0]) == 0xFF && quint8(head[1]) == 0xD8 && quint8(head[2]) == 0xFF;
    if (!gif && !jpeg)
        return std::nullopt;
    return work.imagePath(imageFile);
}
