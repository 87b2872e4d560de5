/*
 * Puts the pictures a page uses into the output folder's "images" subfolder. copyImage reads a
 * section picture from the working folder or from the in-memory files and hands its bytes to
 * writeCopy. copyFile reads any file by path first, and copyCartPictures copies the two cart
 * pictures from the working root. Every write goes through WriteOutputFile and is skipped when
 * sameFile finds source and target to be one file by device and inode. picturesWritten lists the
 * picture names a page needs in that folder.
 */
#include "output/outputimages.h"

#include "model/files.h"
#include "model/page.h"
#include "model/sectionfiles.h"
#include "model/sectionkind.h"
#include "model/win1252.h"
#include "model/workfolder.h"
#include "output/cartlibrary.h"
#include "output/outputfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace OutputImages {

QString imagesFolder(const QString &outputFolder)
{
    return outputFolder + QStringLiteral("/images");
}

bool sameFile(const QString &a, const QString &b)
{
    // The second path first: an output file that does not exist yet is the
    // common case and needs one look only.
    struct stat sa;
    // stat follows links, so a path that links to the target counts as the same file.
    struct stat sb;
    // Any stat failure, such as a target not yet written, answers false, and the copy goes ahead.
    return ::stat(QFile::encodeName(b).constData(), &sb) == 0 && ::stat(QFile::encodeName(a).constData(), &sa) == 0
        && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool writeCopy(const QString &source, const QByteArray &bytes, const QString &target, QString *error)
{
    // When the target is the source file itself, nothing is written and the copy counts as done.
    if (sameFile(source, target))
        return true;
    QString why;
    // The message names the target and carries WriteOutputFile's reason. With a null error pointer
    // only the false result tells of the failure.
    if (!WriteOutputFile(target, bytes, &why)) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2")
                .arg(Win1252::shownInMessage(QDir::toNativeSeparators(target)), why);
        return false;
    }
    return true;
}

bool copyFile(const QString &source, const QString &target, QString *error)
{
    if (sameFile(source, target))
        return true;
    QByteArray bytes;
    QString why;
    if (!Files::readAll(source, &bytes, &why)) {
        if (error)
            *error = QStringLiteral("Cannot read %1: %2")
                .arg(Win1252::shownInMessage(QDir::toNativeSeparators(source)), why);
        return false;
    }
    return writeCopy(source, bytes, target, error);
}

QList<UnwrittenFile> copyCartPictures(const QString &workRoot, const QString &outputFolder)
{
    QList<UnwrittenFile> failed;
    // With no output folder, the list holds one entry whose target is empty.
    if (outputFolder.isEmpty())
        return {UnwrittenFile{QString(), QStringLiteral("No output folder for the cart pictures.")}};
    const QString folder = imagesFolder(outputFolder);
    // mkpath's result is not checked: a folder that cannot be made shows up as the write failure
    // of each picture.
    QDir().mkpath(folder);
    // Both pictures are tried even after one fails. The list is empty when both were copied or
    // already in place.
    for (const QString &name : {CartLibrary::CartPicture, CartLibrary::DeletePicture}) {
        const QString source = workRoot + QLatin1Char('/') + name;
        const QString target = folder + QLatin1Char('/') + name;
        if (sameFile(source, target))
            continue;
        // A picture that cannot be read is not written: an empty one would
        // stand in the site as if it were the picture.
        QByteArray bytes;
        QString why;
        auto shown = [](const QString &path) { return Win1252::shownInMessage(QDir::toNativeSeparators(path)); };
        if (!Files::readAll(source, &bytes, &why))
            failed << UnwrittenFile{target, QStringLiteral("Cannot read %1: %2").arg(shown(source), why)};
        else if (!WriteOutputFile(target, bytes, &why))
            failed << UnwrittenFile{target, QStringLiteral("Cannot write %1: %2").arg(shown(target), why)};
    }
    return failed;
}

bool copyImage(const WorkFolder &work, const QByteArray &imageName, const QString &outputFolder, QString *error,
               const WorkFiles *inMemory)
{
    // The name becomes a file name in the target folder, and it is checked before any folder is
    // made.
    if (!FileNames::isSafeName(imageName)) {
        if (error)
            *error = QStringLiteral("The picture name \"%1\" cannot be used as a file name.")
                         .arg(Win1252::shownInMessage(imageName));
        return false;
    }
    if (outputFolder.isEmpty()) {
        if (error)
            *error = QStringLiteral("No output folder for the picture \"%1\".")
                         .arg(Win1252::shownInMessage(imageName));
        return false;
    }
    const QString folder = imagesFolder(outputFolder);
    QDir().mkpath(folder);
    const QString source = work.imagePath(imageName);
    // The target uses the name as FileNames::fromBytes converts it, the same key the in-memory
    // images are looked up by.
    const QString target = folder + QLatin1Char('/') + FileNames::fromBytes(imageName);
    if (!inMemory) {
        // A picture of the working folder, read without following a link;
        // only then is it asked whether it is the target itself (an output
        // into the working folder), which a link in its place never is.
        const WorkFileRead read = work.read(WorkFolder::imageInFolder(imageName));
        if (read.status != WorkFileRead::Status::Read) {
            // A missing picture gets the system's text for a file that does not exist, as
            // workImageSize gives it.
            const QString why = read.status == WorkFileRead::Status::Missing ? qt_error_string(ENOENT) : read.error;
            if (error)
                *error = QStringLiteral("Cannot read %1: %2")
                    .arg(Win1252::shownInMessage(QDir::toNativeSeparators(source)), why);
            return false;
        }
        return writeCopy(source, read.bytes, target, error);
    }
    // In-memory pictures are found by name only. The source path serves only the messages and
    // sameFile.
    const auto found = inMemory->images.constFind(FileNames::fromBytes(imageName));
    if (found == inMemory->images.constEnd()) {
        if (error)
            *error = QStringLiteral("Cannot read %1: %2")
                         .arg(Win1252::shownInMessage(QDir::toNativeSeparators(source)),
                              QString::fromLocal8Bit(std::strerror(ENOENT)));
        return false;
    }
    return writeCopy(source, *found, target, error);
}

QSet<QString> picturesWritten(const Page &page)
{
    QSet<QString> names;
    if (!page.settings.backgroundImage.isEmpty())
        names.insert(FileNames::fromBytes(page.settings.backgroundImage));
    // The loop stops at the first slot whose box is not visible, so slots after it are not looked
    // at, and at most Slots::MaxStored slots are read.
    for (int i = 0; i < Slots::MaxStored && page.slot(i).boxVisible; ++i) {
        const SectionSlot &slot = page.slot(i);
        // A cart section needs both cart pictures. The set holds them once, however many cart
        // sections the page has.
        if (SectionKinds::writerKind(slot) == SectionKind::CartSection)
            names << CartLibrary::CartPicture << CartLibrary::DeletePicture;
        if (!slot.imageFile().isEmpty())
            names.insert(FileNames::fromBytes(slot.imageFile()));
    }
    return names;
}

} // namespace OutputImages
