#include "sectionoptions/linkmanagermodel.h"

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

namespace {
// Writes a field typed into the dialog; what its file cannot take the
// working folder keeps for the next save, and the user is told.
QStringList written(const WorkFolder &work, const QString &file, const QByteArray &bytes, const QString &what)
{
    QString why;
    if (work.writeFile(file, bytes, WorkFolder::OnFailure::Keep, &why))
        return {};
    return {QStringLiteral("The %1 could not be saved in the working folder: %2").arg(what, why)};
}

QString linksNotSaved(const QString &why)
{
    return QStringLiteral("The links of this section could not be saved: %1").arg(why);
}
} // namespace

QStringList LinkManagerModel::add()
{
    QStringList errors = written(m_work, SectionFiles::anchorFile(m_slot), sectionName, QStringLiteral("section name"));
    if (linkText.isEmpty() || linkAddress.isEmpty())
        return errors;
    QByteArray address = linkAddress;
    const QByteArray record = LinkFiles::makeRecord(linkText, &address, linkTarget);
    const QString linkFile = SectionFiles::linkFile(m_slot);
    QByteArray file;
    QString error;
    // A link in place of the file holds none of the section's links: the new
    // file replaces it. A file that cannot be read is left as it is rather
    // than lose its links.
    const QFileInfo present(linkFilePath());
    if (!m_work.read(linkFile, &file, &error) && !present.isSymLink() && present.exists()) {
        errors << linksNotSaved(error);
        return errors;
    }
    // The list shows only what the file holds: a link the file could not
    // take is not listed, and its fields keep it for another try.
    if (!m_work.writeFile(linkFile, file + record, WorkFolder::OnFailure::Refuse, &error)) {
        errors << linksNotSaved(error);
        return errors;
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
        if (rest != file
            && !m_work.writeFile(SectionFiles::linkFile(m_slot), rest, WorkFolder::OnFailure::Refuse, &error))
            errors << linksNotSaved(error);
    }
    load();
    return errors;
}

QStringList LinkManagerModel::edit(const QByteArray &entry)
{
    QStringList errors;
    if (!linkText.isEmpty() && !linkAddress.isEmpty()) {
        errors = add();
        if (!linkText.isEmpty())
            return errors; // the link typed could not be added: it stays in its fields
    }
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

QStringList LinkManagerModel::writeImageLink()
{
    return written(m_work, SectionFiles::imageLinkFile(m_slot), LinkFiles::imageLink(imageAddress, imageTarget),
                   QStringLiteral("image link"));
}

QStringList LinkManagerModel::writeAltText()
{
    return written(m_work, SectionFiles::altTextFile(m_slot), altText, QStringLiteral("alternate text"));
}
