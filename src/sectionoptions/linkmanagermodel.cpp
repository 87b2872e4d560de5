#include "sectionoptions/linkmanagermodel.h"

#include "model/files.h"
#include "model/sectionfiles.h"
#include "sectionoptions/linkfiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

LinkManagerModel::LinkManagerModel(const WorkFolder &work, int slot) : m_work(work), m_slot(slot) {}

QString LinkManagerModel::linkFilePath() const { return m_work.filePath(SectionFiles::linkFile(m_slot)); }
QString LinkManagerModel::imageLinkFilePath() const { return m_work.filePath(SectionFiles::imageLinkFile(m_slot)); }
QString LinkManagerModel::altTextFilePath() const { return m_work.filePath(SectionFiles::altTextFile(m_slot)); }
QString LinkManagerModel::anchorFilePath() const { return m_work.filePath(SectionFiles::anchorFile(m_slot)); }

void LinkManagerModel::load()
{
    // A missing file reads as empty, and so does a link left in the working
    // folder (it is not followed).
    sectionName = m_work.readFile(SectionFiles::anchorFile(m_slot));
    m_entries = LinkFiles::listEntries(m_work.readFile(SectionFiles::linkFile(m_slot)));
    const LinkFiles::Target image = LinkFiles::splitTarget(m_work.readFile(SectionFiles::imageLinkFile(m_slot)), '"');
    imageAddress = image.address;
    if (!image.target.isEmpty())
        imageTarget = image.target;
    altText = m_work.readFile(SectionFiles::altTextFile(m_slot));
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
    // A link in place of the file holds none of the section's links: the new
    // file replaces it.
    const QFileInfo present(linkFilePath());
    if (!present.isSymLink() && present.exists() && !m_work.read(SectionFiles::linkFile(m_slot), &file, &error)) {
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
    if (m_work.read(SectionFiles::linkFile(m_slot), &file) && !record.isEmpty()) {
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
