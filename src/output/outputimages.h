#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

class Page;
class WorkFolder;
struct WorkFiles;

// A file a written page needs beside it that could not be written there.
struct UnwrittenFile
{
    QString path;  // where it was to go; empty when no place could be named
    QString error; // why, as a message tells it
    bool operator==(const UnwrittenFile &) const = default;
};

// The pictures a written page needs in the "images" folder beside it.
namespace OutputImages {

// OutputFolder + "/images".
QString imagesFolder(const QString &outputFolder);

// Whether two paths name one existing file.
bool sameFile(const QString &a, const QString &b);

// Writes the bytes read from `source` as the file `target`, unless the two are
// one file (then nothing is written and the copy succeeds).
bool writeCopy(const QString &source, const QByteArray &bytes, const QString &target, QString *error = nullptr);

// Copies a file whole and atomically. A copy whose source and target are the
// same file is skipped and succeeds, so nothing is lost when a page is written
// into its own working folder. A missing source copies nothing and fails.
bool copyFile(const QString &source, const QString &target, QString *error = nullptr);

// Refreshes "cart.gif" and "del.gif" in the output images folder from the
// work root, creating the folder. Returns the pictures that could not be
// written, those missing or unreadable in the work root among them (nothing
// is written for those).
QList<UnwrittenFile> copyCartPictures(const QString &workRoot, const QString &outputFolder);

// Copies a picture of the working folder's images folder (of `inMemory`, when
// given) into the output images folder under the same name, creating the
// folder. A name that is not safe as a file name is refused.
bool copyImage(const WorkFolder &work, const QByteArray &imageName, const QString &outputFolder,
               QString *error = nullptr, const WorkFiles *inMemory = nullptr);

// The names of the pictures an output run of the page writes into the output
// images folder: its background picture, the picture of every section in use
// and, with a cart display, the cart pictures. Two pages whose sets meet must
// be written in order, the later page's pictures last.
QSet<QString> picturesWritten(const Page &page);

} // namespace OutputImages
