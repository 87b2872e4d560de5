#pragma once

#include "support/faketextmeasurer.h"
#include "model/files.h"
#include "model/page.h"
#include "model/programstate.h"
#include "model/sectionfiles.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

// A working folder in a temporary work root with a one-section page.
struct SectionOptionsFixture
{
    QTemporaryDir root;
    ProgramState state;
    Page page;
    FakeTextMeasurer measurer;

    SectionOptionsFixture()
    {
        state.work = WorkFolder(root.path(), QStringLiteral("site.1234"));
        state.work.create();
        state.work.createImagesFolder();
        state.currentSection = 0;
    }

    // A JPEG picture of w x h twips (15 twips a pixel) in a folder.
    static QString makePicture(const QString &folder, const QString &name, int wTwips, int hTwips)
    {
        QDir().mkpath(folder);
        QImage image(wTwips / 15, hTwips / 15, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = QDir(folder).filePath(name);
        image.save(path, "JPG");
        return path;
    }
    QString otherFolder() const { return root.filePath(QStringLiteral("pictures")); }
    QByteArray paragraphFile(int slot, int p) const
    {
        return state.work.read(SectionFiles::paragraphFile(slot, p)).bytes;
    }
    void writeParagraphFile(int slot, int p, const QByteArray &bytes)
    {
        Files::writeAtomic(state.work.filePath(SectionFiles::paragraphFile(slot, p)), bytes);
    }
};
