#include "output/outputcontext.h"

#include "model/numbers.h"
#include "model/page.h"
#include "model/workfolder.h"

#include <QDir>
#include <QFile>

#include <dirent.h>

OutputContext::OutputContext(const Page &p, const WorkFolder &w)
    : page(p), work(w)
{
    m_workPath = QFile::encodeName(work.path()) + '/';
    // A plain directory read: a QDir listing looks at every file's details.
    if (DIR *dir = ::opendir(m_workPath.constData())) {
        while (const dirent *entry = ::readdir(dir))
            m_workFiles.insert(QFile::decodeName(entry->d_name));
        ::closedir(dir);
    }
}

const QByteArray &OutputContext::pageWidth() const
{
    return page.settings.pageWidth;
}

bool OutputContext::readWorkFile(const QString &fileName, QByteArray *bytes)
{
    bytes->clear();
    if (!m_workFiles.contains(fileName))
        return true; // a missing file reads as empty
    QString error;
    if (!Files::readAll(m_workPath + QFile::encodeName(fileName), bytes, &error)) {
        report(QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(work.filePath(fileName)), error));
        return false;
    }
    return true;
}

QByteArray OutputContext::workFile(const QString &fileName)
{
    QByteArray bytes;
    readWorkFile(fileName, &bytes);
    return bytes;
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
    messages.append(OutputMessage{title, text});
}

void OutputContext::reportUnwritten(const QString &text)
{
    report(text);
    unwritten.append(text);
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
