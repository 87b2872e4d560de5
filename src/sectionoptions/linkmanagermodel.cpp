#include "sectionoptions/linkmanagermodel.h"

#include "model/sectionfiles.h"
#include "sectionoptions/linkfiles.h"

#include <QCoreApplication>

LinkManagerModel::LinkManagerModel(const WorkFolder &work, int slot) : m_work(work), m_slot(slot) {}

namespace {
const QString SectionName = QStringLiteral("section name");
const QString Links = QStringLiteral("links of this section");
const QString ImageLink = QStringLiteral("image link");
const QString AltText = QStringLiteral("alternate text");
} // namespace

QString LinkManagerModel::linkFilePath() const { return m_work.filePath(SectionFiles::linkFile(m_slot)); }
QString LinkManagerModel::imageLinkFilePath() const { return m_work.filePath(SectionFiles::imageLinkFile(m_slot)); }
QString LinkManagerModel::altTextFilePath() const { return m_work.filePath(SectionFiles::altTextFile(m_slot)); }
QString LinkManagerModel::anchorFilePath() const { return m_work.filePath(SectionFiles::anchorFile(m_slot)); }

LinkManagerModel::Failures LinkManagerModel::load()
{
    // A missing file reads as empty, and so does a link left in the working
    // folder in a file's place (it is not followed). A file that cannot be
    // read leaves its field empty, and the field is not written back.
    Failures unread;
    m_unread.clear();
    auto text = [&](const QString &file, const QString &what) {
        const WorkFileRead read = m_work.read(file);
        if (read.givesText())
            return read.bytes;
        m_unread.insert(file);
        unread << Failure{file, what, m_work.readFailure(file, read), false};
        return QByteArray();
    };
    sectionName = text(SectionFiles::anchorFile(m_slot), SectionName);
    m_entries = LinkFiles::listEntries(text(SectionFiles::linkFile(m_slot), Links));
    const LinkFiles::Target image = LinkFiles::splitTarget(text(SectionFiles::imageLinkFile(m_slot), ImageLink), '"');
    imageAddress = image.address;
    if (!image.target.isEmpty())
        imageTarget = image.target;
    altText = text(SectionFiles::altTextFile(m_slot), AltText);
    // What was just read is written back in the file's own form; where that
    // fails the file keeps its bytes and nothing of the user's is lost.
    writeImageLink();
    return unread;
}

QString LinkManagerModel::unreadMessage(const Failures &unread)
{
    if (unread.isEmpty())
        return QString();
    const bool one = unread.size() == 1 && unread.first().what != Links;
    return QStringLiteral("The Link Manager could not read the %1 and will not change %2: %3")
        .arg(named(unread), one ? QStringLiteral("it") : QStringLiteral("them"), unread.first().why);
}

// "section name, the image link and the links of this section"
QString LinkManagerModel::named(const Failures &failures)
{
    QStringList whats;
    for (const Failure &f : failures)
        if (!whats.contains(f.what))
            whats << f.what;
    QString named = whats.value(0);
    for (qsizetype i = 1; i < whats.size(); ++i)
        named += (i + 1 == whats.size() ? QStringLiteral(" and the ") : QStringLiteral(", the ")) + whats.at(i);
    return named;
}

QString LinkManagerModel::message(const Failures &failures)
{
    if (failures.isEmpty())
        return QString();
    bool allKept = true;
    for (const Failure &f : failures)
        allKept = allKept && f.kept;
    // What the working folder keeps is saved with the site all the same.
    return QStringLiteral("The %1 could not be saved%2: %3")
        .arg(named(failures), allKept ? QStringLiteral(" in the working folder") : QString(), failures.first().why);
}

LinkManagerModel::Failures LinkManagerModel::failed(const QString &file, const QString &what, const QString &why,
                                                    bool kept)
{
    m_failing.insert(file);
    return {Failure{file, what, why, kept}};
}

// Writes a field typed into the dialog; what its file cannot take the
// working folder keeps for the next save.
LinkManagerModel::Failures LinkManagerModel::written(const QString &file, const QByteArray &bytes, const QString &what)
{
    if (m_unread.contains(file))
        return {}; // never read: what it holds stays
    QString why;
    if (m_work.writeFile(file, bytes, WorkFolder::OnFailure::Keep, &why)) {
        m_failing.remove(file);
        return {};
    }
    return failed(file, what, why, true);
}

LinkManagerModel::Failures LinkManagerModel::add(WorkFolder::OnFailure links)
{
    Failures failures = written(SectionFiles::anchorFile(m_slot), sectionName, SectionName);
    if (linkText.isEmpty() || linkAddress.isEmpty())
        return failures;
    QByteArray address = linkAddress;
    const QByteArray record = LinkFiles::makeRecord(linkText, &address, linkTarget);
    const QString linkFile = SectionFiles::linkFile(m_slot);
    // A link in place of the file holds none of the section's links: the new
    // file replaces it. A file that cannot be read is left as it is rather
    // than lose its links.
    const WorkFileRead read = m_work.read(linkFile);
    if (!read.givesText())
        return failures + failed(linkFile, Links, m_work.readFailure(linkFile, read), false);
    const QByteArray &file = read.bytes;
    QString error;
    // The list shows only what the working folder holds: a link it could not
    // take is not listed, and its fields keep it for another try.
    if (m_work.writeFile(linkFile, file + record, links, &error)) {
        m_failing.remove(linkFile);
    } else {
        const bool kept = links == WorkFolder::OnFailure::Keep;
        failures += failed(linkFile, Links, error, kept);
        if (!kept)
            return failures;
    }
    m_entries.append(linkText + LinkFiles::Separator + address);
    linkText.clear();
    linkAddress.clear();
    linkTarget.clear();
    return failures;
}

LinkManagerModel::Failures LinkManagerModel::remove(const QByteArray &entry)
{
    Failures failures;
    QByteArray record;
    if (const auto split = LinkFiles::splitEntry(entry))
        record = split->text + LinkFiles::TextEnd + split->address + LinkFiles::RecordEnd;
    const QString linkFile = SectionFiles::linkFile(m_slot);
    const WorkFileRead read = m_work.read(linkFile);
    // A file that cannot be read keeps its links, and the list shows them.
    if (!read.givesText())
        return failed(linkFile, Links, m_work.readFailure(linkFile, read), false);
    const QByteArray &file = read.bytes;
    if (read.status == WorkFileRead::Status::Read && !record.isEmpty()) {
        const QByteArray rest = LinkFiles::withoutRecord(file, record);
        QString error;
        if (rest != file) {
            if (m_work.writeFile(linkFile, rest, WorkFolder::OnFailure::Refuse, &error))
                m_failing.remove(linkFile);
            else
                failures += failed(linkFile, Links, error, false);
        }
    }
    load();
    return failures;
}

LinkManagerModel::Failures LinkManagerModel::edit(const QByteArray &listed)
{
    const QByteArray entry = listed; // the list is made anew below
    Failures failures;
    if (!linkText.isEmpty() && !linkAddress.isEmpty()) {
        failures = add();
        if (!linkText.isEmpty())
            return failures; // the link typed could not be added: it stays in its fields
    }
    // The entry leaves the file first: one the file keeps stays out of the
    // fields, or closing would add it a second time.
    const Failures removed = remove(entry);
    failures += removed;
    if (!removed.isEmpty())
        return failures;
    if (const auto split = LinkFiles::splitEntry(entry)) {
        linkText = split->text;
        linkAddress = split->address;
    }
    const LinkFiles::Target t = LinkFiles::splitTarget(linkAddress, LinkFiles::QuotePlaceholder);
    if (t.address.size() != linkAddress.size()) {
        linkTarget = t.target;
        linkAddress = t.address;
    }
    return failures;
}

LinkManagerModel::Failures LinkManagerModel::writeImageLink()
{
    return written(SectionFiles::imageLinkFile(m_slot), LinkFiles::imageLink(imageAddress, imageTarget), ImageLink);
}

LinkManagerModel::Failures LinkManagerModel::writeAltText()
{
    return written(SectionFiles::altTextFile(m_slot), altText, AltText);
}
