#pragma once

#include "model/workfolder.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

// The link manager's fields and its work on the four link files of one
// section (link list, image link, alternate text, section name). Every change
// is written to the files at once, as the dialog's buttons and fields ask;
// there is nothing to cancel. Texts are Windows-1252 bytes.
class LinkManagerModel
{
public:
    LinkManagerModel(const WorkFolder &work, int slot);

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

    // Fills the fields and the list from the files, then writes the image
    // link file from the image fields.
    void load();
    // Writes the section name; then, when text and address are both given,
    // appends the link, lists it and empties the three link fields. A link
    // the file cannot take is neither listed nor taken from its fields.
    // Returns the failures, one text each (the dialog shows them one by one).
    QStringList add();
    // Takes the link of a list entry out of the link file and loads again
    // (a section name typed since the last Add is replaced by the stored one).
    // Returns the failure when the file could not be rewritten (it keeps the link).
    QStringList remove(const QByteArray &entry);
    // Adds a link being typed (both fields filled), takes the entry's link
    // back into the three link fields and removes it from the file. When the
    // link typed could not be added, nothing else is done.
    QStringList edit(const QByteArray &entry);
    // Rewrites the image link file from imageAddress and imageTarget. Returns
    // the failure (the working folder keeps the text for the next save),
    // nothing when it was written.
    QStringList writeImageLink();
    // Rewrites the alternate text file from altText; returns the failure (the
    // text is kept the same way).
    QStringList writeAltText();

    QString linkFilePath() const;
    QString imageLinkFilePath() const;
    QString altTextFilePath() const;
    QString anchorFilePath() const;

private:
    WorkFolder m_work;
    int m_slot;
    QList<QByteArray> m_entries;
};
