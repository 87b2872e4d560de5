#include "output/outputcontext.h"

#include "model/numbers.h"
#include "model/page.h"
#include "model/sectionfiles.h"
#include "model/win1252.h"
#include "model/workfolder.h"
#include "output/htmltags.h"
#include "output/imagesize.h"

#include "output/outputimages.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cerrno>

OutputContext::OutputContext(const Page &p, const WorkFolder &w, const WorkFiles *memory)
    : page(p), work(w), inMemory(memory), m_reader(w)
{
}

OutputContext::~OutputContext()
{
    finishPictureCopies();
}

QByteArray OutputContext::pageWidth() const
{
    return HtmlTags::unquotedValue(page.settings.pageWidth, HtmlTags::ValuePlace::BeforeAttribute);
}

bool OutputContext::readWorkFile(const QString &fileName, QByteArray *bytes)
{
    bytes->clear();
    if (inMemory) {
        *bytes = inMemory->files.value(fileName);
        return true;
    }
    // What the working folder keeps for a file is the file's, a file never
    // written included. Most sections have no anchor, link or alternate
    // text file: such a file is missing by the one open that fails, and no
    // more is asked.
    WorkFileRead read = m_reader.read(fileName);
    *bytes = std::move(read.bytes);
    if (read.ok())
        return true; // a missing file reads as empty
    // A folder that cannot be opened is told once for the page, by its own
    // name: the files in it are not what is wrong.
    if (read.folderFailed)
        reportFolderFailure(read.error);
    else
        report(QStringLiteral("Cannot read %1: %2")
                   .arg(Win1252::shownInMessage(QDir::toNativeSeparators(work.filePath(fileName))), read.error));
    return false;
}

void OutputContext::reportFolderFailure(const QString &text)
{
    m_folderFailures.insert(text);
    report(text);
}

QByteArray OutputContext::workFile(const QString &fileName)
{
    QByteArray bytes;
    readWorkFile(fileName, &bytes);
    return bytes;
}

ImageSize OutputContext::workImageSize(const QByteArray &imageName, QByteArray *bytes)
{
    const QString path = work.imagePath(imageName);
    if (!inMemory) {
        WorkFileRead read = m_reader.read(WorkFolder::imageInFolder(imageName));
        *bytes = std::move(read.bytes);
        const QString error = read.status == WorkFileRead::Status::Missing ? qt_error_string(ENOENT) : read.error;
        if (read.status != WorkFileRead::Status::Read) {
            ImageSize none;
            if (read.folderFailed) {
                // Told once for the page, however many pictures are in it.
                m_folderFailures.insert(error);
                none.error = error;
            } else {
                none.error = QStringLiteral("Cannot read the picture %1: %2")
                                 .arg(Win1252::shownInMessage(QDir::toNativeSeparators(path)), error);
            }
            return none;
        }
        return ImageSizeOfBytes(*bytes, path);
    }
    const auto found = inMemory->images.constFind(FileNames::fromBytes(imageName));
    if (found == inMemory->images.constEnd()) {
        bytes->clear();
        ImageSize none;
        none.error = QStringLiteral("Cannot read the picture %1: %2")
                         .arg(Win1252::shownInMessage(QDir::toNativeSeparators(path)),
                              QString::fromLocal8Bit(std::strerror(ENOENT)));
        return none;
    }
    *bytes = *found;
    return ImageSizeOfBytes(*bytes, path);
}

namespace {
// The threads that write pictures, apart from Qt's global pool.
QThreadPool &pictureWriters()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 2, 8));
        return p;
    }();
    return *pool;
}
} // namespace

struct OutputContext::PictureCopy
{
    QString target;
    QString error;
    bool failed = false;
    QSemaphore done;
};

void OutputContext::copyPicture(const QString &source, const QByteArray &bytes, const QString &target)
{
    auto copy = std::make_shared<PictureCopy>();
    copy->target = target;
    m_copies << copy;
    pictureWriters().start([copy, source, bytes, target] {
        copy->failed = !OutputImages::writeCopy(source, bytes, target, &copy->error);
        copy->done.release();
    });
}

void OutputContext::finishPictureCopies()
{
    for (const std::shared_ptr<PictureCopy> &copy : std::as_const(m_copies)) {
        copy->done.acquire();
        // A picture the page needs that could not be written fails the page.
        if (copy->failed)
            unwritten.append(UnwrittenFile{copy->target, copy->error});
    }
    m_copies.clear();
}

QString OutputContext::outputImagesFolder()
{
    const QString folder = outputFolder + QStringLiteral("/images");
    if (!m_imagesFolderMade)
        m_imagesFolderMade = QDir().mkpath(folder);
    return folder;
}

void OutputContext::report(const QString &text, const QString &title)
{
    // A folder that cannot be opened is told once, whatever reads it.
    if (m_folderFailures.contains(text)
        && std::any_of(messages.cbegin(), messages.cend(), [&](const OutputMessage &m) { return m.text == text; }))
        return;
    messages.append(OutputMessage{title, text});
}

void OutputContext::reportUnwritten(const UnwrittenFile &file)
{
    if (!outputRun)
        report(file.error);
    unwritten.append(file);
}

QByteArray HalfPageWidth(const QByteArray &pageWidth)
{
    const bool percent = pageWidth.endsWith('%');
    const QByteArray number = percent ? pageWidth.left(pageWidth.size() - 1) : pageWidth;
    const auto value = Numbers::textToSingle(number);
    if (!value)
        return pageWidth;
    QByteArray half = Numbers::singleToHtmlText(*value / 2);
    if (percent)
        half.append('%');
    return half;
}
