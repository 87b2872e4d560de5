#pragma once

#include "model/workfolder.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

// The link manager's fields and its work on the four link files of one
// section (link list, image link, alternate text, section name). Every change
// is written to the files at once, as the dialog's buttons and fields ask;
// there is nothing to cancel. Texts are Windows-1252 bytes.
class LinkManagerModel
{
public:
    LinkManagerModel(const WorkFolder &work, int slot);

    int slot() const { return m_slot; }

    // The fields, one per box of the dialog.
    QByteArray sectionName;   // the anchor file
    QByteArray linkText;
    QByteArray linkAddress;
    QByteArray linkTarget;    // text7
    QByteArray imageName;     // shown only
    QByteArray imageAddress;
    QByteArray imageTarget;
    QByteArray altText;
    // The entries of the link list in file order (the dialog sorts them).
    const QList<QByteArray> &entries() const { return m_entries; }

    // A link file that could not be written.
    struct Failure
    {
        QString file; // the section file ("sid3.tmp")
        QString what; // what the user calls it ("section name")
        QString why;  // the system's reason
        bool kept;    // the working folder keeps the text for the next save
        bool operator==(const Failure &) const = default;
    };
    using Failures = QList<Failure>;
    // One message for what one command could not save: everything it names,
    // and the first reason.
    static QString message(const Failures &failures);

    // Fills the fields and the list from the files, then writes the image
    // link file from the image fields. A file that is there and cannot be
    // read (or whose folder is not the working folder's own) leaves its
    // field empty and is never written through this model: the failures
    // name them, each with the reason to tell (see unreadMessage).
    Failures load();
    // The files the last load could not read.
    const QSet<QString> &unread() const { return m_unread; }
    // One message for the files a load could not read, or "".
    static QString unreadMessage(const Failures &unread);
    // Writes the section name; then, when text and address are both given,
    // appends the link, lists it and empties the three link fields. With
    // OnFailure::Refuse a link the file cannot take is neither listed nor
    // taken from its fields (Add: the fields keep it for another try); with
    // OnFailure::Keep the working folder keeps it for the next save (closing
    // the dialog: nothing typed is lost). The section name is always kept.
    Failures add(WorkFolder::OnFailure links = WorkFolder::OnFailure::Refuse);
    // Takes the link of a list entry out of the link file and loads again
    // (a section name typed since the last Add is replaced by the stored one).
    // Fails when the file could not be read (nothing is loaded again) or
    // rewritten; it keeps the link either way.
    Failures remove(const QByteArray &entry);
    // Adds a link being typed (both fields filled), removes the entry's link
    // from the file and takes it back into the three link fields. When the
    // link typed could not be added, or the entry's not removed, nothing
    // else is done.
    Failures edit(const QByteArray &entry);
    // Rewrites the image link file from imageAddress and imageTarget; what it
    // cannot take the working folder keeps for the next save.
    Failures writeImageLink();
    // Rewrites the alternate text file from altText (kept the same way).
    Failures writeAltText();
    // The files whose last write through this model failed: a file leaves
    // it when a write of it succeeds.
    const QSet<QString> &failing() const { return m_failing; }

    QString linkFilePath() const;
    QString imageLinkFilePath() const;
    QString altTextFilePath() const;
    QString anchorFilePath() const;

private:
    WorkFolder m_work;
    int m_slot;
    QList<QByteArray> m_entries;
    QSet<QString> m_failing;
    QSet<QString> m_unread;

    static QString named(const Failures &failures);

    Failures written(const QString &file, const QByteArray &bytes, const QString &what);
    Failures failed(const QString &file, const QString &what, const QString &why, bool kept);
};
