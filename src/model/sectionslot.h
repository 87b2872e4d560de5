#pragma once

#include "model/constants.h"
#include "model/paragraph.h"
#include "model/workfolder.h"

#include <QByteArray>
#include <QString>
#include <array>

// The section's underline bar; its caption holds the section's image file name.
struct UnderlineBar
{
    bool visible = false;
    float top = 1530;
    float left = 75;
    float width = 9060;
    float height = 45;
    QByteArray caption; // ImageFile

    bool operator==(const UnderlineBar &) const = default;
};

// The picture shown in the box: a section image or a stock picture. It takes
// the size of the picture loaded (15 twips per pixel).
struct SectionPicture
{
    bool visible = true;
    float left = 75;
    float top = 390;
    float width = 255;
    float height = 375;
    // The file the picture was loaded from; empty: no picture. A picture of
    // the site's images folder is named by its path inside the working folder
    // ("images/photo.gif"): a Save or an Open gives the working folder another
    // name, and the picture is still found. Any other picture (a stock
    // picture of the work root, a picture taken from elsewhere) is named by
    // its full path.
    QString picturePath;

    // Loads the picture from a file outside the working folder and takes its
    // size. False when it cannot be read.
    bool loadPicture(const QString &path);
    // The same for the picture of that name in the images folder.
    bool loadPicture(const WorkFolder &work, const QByteArray &imageName);
    // The same for a picture whose file bytes are already in memory (they
    // must be those of the file of that name in the images folder).
    bool loadPicture(const WorkFolder &work, const QByteArray &imageName, QByteArrayView bytes);
    // Where the picture is to be read now, the working folder being `work`;
    // empty when there is no picture.
    QString pictureFile(const WorkFolder &work) const;
    void clearPicture(); // no picture, size 0 x 0

    // Reads ahead, in any thread, what loadPicture(work, name, bytes) will find for
    // bytes that lie inside `owner` (a page store about to be loaded); the
    // load that asks for those very bytes takes the answer instead of reading
    // the picture again. The answers keep their owners alive until taken or
    // forgotten.
    // `path` is the picture's file, work.imagePath(name).
    static void readAhead(const QString &path, const QByteArray &owner, QByteArrayView bytes);
    static void forgetReadAhead();

    bool operator==(const SectionPicture &) const = default;
};

// The section's "Section Options" button; its caption is a kind mark.
struct OptionsButton
{
    QByteArray caption = Marks::NormalCaption;
    float left = 90;
    float top = 90;
    float width = 1935;
    float height = 315;

    bool operator==(const OptionsButton &) const = default;
};

// One of the 102 section slots of the design window.
struct SectionSlot
{
    bool boxVisible = false;
    float boxTop = 0;
    float boxLeft = 0;
    float boxWidth = Geometry::FullBoxWidth;
    float boxHeight = 1560;
    qint32 boxColor = Colors::White;
    OptionsButton button;
    std::array<Paragraph, 3> paragraphs;
    UnderlineBar bar;
    SectionPicture image;

    SectionSlot();

    Paragraph &paragraph(int n) { return paragraphs[n - 1]; }             // n = 1..3
    const Paragraph &paragraph(int n) const { return paragraphs[n - 1]; } // n = 1..3
    const QByteArray &imageFile() const { return bar.caption; }
    bool isFullWidth() const { return boxWidth == Geometry::FullBoxWidth; }
    float boxBottom() const { return boxTop + boxHeight; }

    bool operator==(const SectionSlot &) const = default;
};
