#include "sectionoptions/linkmanagermodel.h"

#include "model/sectionfiles.h"
#include "sectionoptions/linkfiles.h"

#include <QCoreApplication>
#include <QFile>

LinkManagerModel::LinkManagerModel(const WorkFolder &work, int slot) : m_work(work), m_slot(slot) {}

QString LinkManagerModel::linkFilePath() const { return m_work.filePath(SectionFiles::linkFile(m_slot)); }
QString LinkManagerModel::imageLinkFilePath() const { return m_work.filePath(SectionFiles::imageLinkFile(m_slot)); }
QString LinkManagerModel::altTextFilePath() const { return m_work.filePath(SectionFiles::altTextFile(m_slot)); }
QString LinkManagerModel::anchorFilePath() const { return m_work.filePath(SectionFiles::anchorFile(m_slot)); }

namespace {
QByteArray readOrEmpty(const QString &path)
{
    QByteArray bytes;
    Files::readAll(path, &bytes); // a missing file reads as empty
    return bytes;
}
} // namespace

void LinkManagerModel::load()
{
    sectionName = readOrEmpty(anchorFilePath());
    m_entries = LinkFiles::listEntries(readOrEmpty(linkFilePath()));
    const LinkFiles::Target image = LinkFiles::splitTarget(readOrEmpty(imageLinkFilePath()), '"');
    imageAddress = image.address;
    if (!image.target.isEmpty())
        imageTarget = image.target;
    altText = readOrEmpty(altTextFilePath());
    // What was just read is written back in the file's own form; where that
    // fails the file keeps its bytes and nothing of the user's is lost.
    writeImageLink();
}

QStringList LinkManagerModel::add()
{
    QStringList errors;
    QString error;
    if (!Files::writeAtomic(anchorFilePath(), sectionName, &error))
        errors << error;
    if (linkText.isEmpty() || linkAddress.isEmpty())
        return errors;
    QByteArray address = linkAddress;
    const QByteArray record = LinkFiles::makeRecord(linkText, &address, linkTarget);
    QByteArray file;
    if (QFile::exists(linkFilePath()) && !Files::readAll(linkFilePath(), &file, &error)) {
        errors << error; // the file is left as it is rather than lose its links
    } else if (!Files::writeAtomic(linkFilePath(), file + record, &error)) {
        errors << error;
    }
    m_entries.append(linkText + LinkFiles::Separator + address);
    linkText.clear();
    linkAddress.clear();
    linkTarget.clear();
    return errors;
}

QStringList LinkManagerModel::remove(const QByteArray &entry)
{
    QStringList errors;
    QByteArray record;
    if (const auto split = LinkFiles::splitEntry(entry))
        record = split->text + LinkFiles::TextEnd + split->address + LinkFiles::RecordEnd;
    QByteArray file;
    if (Files::readAll(linkFilePath(), &file) && !record.isEmpty()) {
        const QByteArray rest = LinkFiles::withoutRecord(file, record);
        QString error;
        if (rest != file && !Files::writeAtomic(linkFilePath(), rest, &error))
            errors << error;
    }
    load();
    return errors;
}

QStringList LinkManagerModel::edit(const QByteArray &entry)
{
    QStringList errors;
    if (!linkText.isEmpty() && !linkAddress.isEmpty())
        errors = add();
    if (const auto split = LinkFiles::splitEntry(entry)) {
        linkText = split->text;
        linkAddress = split->address;
    }
    const LinkFiles::Target t = LinkFiles::splitTarget(linkAddress, LinkFiles::QuotePlaceholder);
    if (t.address.size() != linkAddress.size()) {
        linkTarget = t.target;
        linkAddress = t.address;
    }
    errors += remove(entry);
    return errors;
}

namespace {
QStringList written(const QString &path, const QByteArray &bytes, const QString &what)
{
    QString why;
    if (Files::writeAtomic(path, bytes, &why))
        return {};
    return {QStringLiteral("The %1 could not be saved in the working folder: %2").arg(what, why)};
}
} // namespace

QStringList LinkManagerModel::writeImageLink()
{
    return written(imageLinkFilePath(), LinkFiles::imageLink(imageAddress, imageTarget),
                   QStringLiteral("image link"));
}

QStringList LinkManagerModel::writeAltText()
{
    return written(altTextFilePath(), altText, QStringLiteral("alternate text"));
}
