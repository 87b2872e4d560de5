#pragma once

#include "model/workfolder.h"
#include "output/linkrecords.h"
#include "output/outputimages.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class Page;
struct ImageSize;
struct SectionSlot;

// A message the program shows after writing (an OK box with this title; an
// empty title is the program's own).
struct OutputMessage
{
    QString title;
    QString text;
    bool operator==(const OutputMessage &) const = default;
};

// What the section writers share while one page is written: the page, where
// its texts and pictures are, where it goes, the bytes written so far and the
// page-wide field lists.
struct OutputContext
{
    // inMemory: the page's section files and pictures, when they are not in
    // the working folder (paths in messages still name the working folder).
    OutputContext(const Page &page, const WorkFolder &work, const WorkFiles *inMemory = nullptr);
    ~OutputContext();
    OutputContext(const OutputContext &) = delete;
    OutputContext &operator=(const OutputContext &) = delete;

    const Page &page;
    const WorkFolder &work;
    const WorkFiles *inMemory;
    QString outputFolder;  // the folder that receives the page
    bool outputRun = false; // an output run is going on: section images are copied
    QByteArray currencySymbol;

    QByteArray out; // the page's bytes
    QByteArray requiredFieldList;
    QByteArray sortFieldList;
    QList<OutputMessage> messages;
    // What the links of the page's sections may cost it, and the records
    // left out.
    LinkBudget linkBudget;
    // Files the page needs in the output folder that could not be written
    // there. Each is among the messages too, except during an output run,
    // which tells them all once at its end.
    QList<UnwrittenFile> unwritten;

    // The page width text W as the tags' width attributes hold it
    // (HtmlTags::unquotedValue).
    QByteArray pageWidth() const;

    // A working file of the section as the working folder gives it (what it
    // keeps for the file, else the file); a missing one reads as empty, found
    // missing by the one open that fails. An unreadable one adds a message
    // and gives false; a folder that cannot be opened is told once for the
    // page, by its name. The working folder and its images folder are opened
    // once for the page.
    bool readWorkFile(const QString &fileName, QByteArray *bytes);
    QByteArray workFile(const QString &fileName); // empty on any failure (reported)
    // The size of a picture of the images folder (see ReadImageSize), handing
    // back its bytes.
    ImageSize workImageSize(const QByteArray &imageName, QByteArray *bytes);

    void report(const QString &text, const QString &title = QString());
    // A file of the page's output could not be written: the page is not
    // complete in its folder (and, outside an output run, a message says so).
    void reportUnwritten(const UnwrittenFile &file);

    // The output images folder, created on first use.
    QString outputImagesFolder();

    // Copies a picture read from `source` into the output images folder as
    // OutputImages::writeCopy does, side by side with the other pictures of
    // the page: the copy is started and the page goes on (an output run does
    // this). A failed copy is among the unwritten files, in the order the
    // copies were started, and is no message: the run tells them all at its
    // end. finishPictureCopies() waits for them all and must run before
    // `unwritten` is read.
    void copyPicture(const QString &source, const QByteArray &bytes, const QString &target);
    void finishPictureCopies();

private:
    struct PictureCopy;
    void reportFolderFailure(const QString &text);
    WorkFolder::Reader m_reader;
    // Messages about a folder of the working folder that cannot be opened:
    // each is told once, the first time it is reported.
    QSet<QString> m_folderFailures;
    QList<std::shared_ptr<PictureCopy>> m_copies;
    bool m_imagesFolderMade = false;
};

// Half the page width for a rule inside a half-width section, always written
// with "." as the decimal separator: "595" gives "297.5", "600" gives "300",
// "95%" gives "47.5%". A width that holds no number is returned unchanged.
QByteArray HalfPageWidth(const QByteArray &pageWidth);
