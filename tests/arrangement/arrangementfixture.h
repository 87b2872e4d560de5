#pragma once

// A small page in a temporary working folder for the arrangement tests.

#include "support/faketextmeasurer.h"
#include "model/page.h"
#include "model/programstate.h"
#include "model/sectionfiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

enum class Row { Full, Left, Right };

struct ArrangementFixture
{
    QTemporaryDir dir;
    Page page;
    ProgramState state;
    FakeTextMeasurer measurer;

    explicit ArrangementFixture(const QString &workName = QStringLiteral("site.1234"))
    {
        state.work = WorkFolder(dir.path() + QStringLiteral("/bin"), workName);
        QDir().mkpath(state.work.path());
        state.newSectionIndex = Slots::NoNewSection;
    }

    QString file(const QString &name) const { return state.work.filePath(name); }
    QByteArray read(const QString &name) const { return state.work.read(name).bytes; }
    bool exists(const QString &name) const { return QFile::exists(file(name)); }
    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(file(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Gives slot i the text `text` in paragraph 1 and in all seven of its files
    // ("<text>:<file kind>"), so a moved section shows where its files went.
    void makeSection(int i, const QByteArray &text, Row row = Row::Full, float top = -1)
    {
        SectionSlot &s = page.slot(i);
        s.boxVisible = true;
        s.boxLeft = row == Row::Right ? Geometry::HalfBoxWidth : 0;
        s.boxWidth = row == Row::Full ? Geometry::FullBoxWidth : Geometry::HalfBoxWidth;
        s.boxHeight = 880;
        s.boxTop = top >= 0 ? top : float(i) * 1000;
        s.paragraph(1).caption = text;
        s.paragraph(1).width = s.boxWidth - 200;
        s.image.clearPicture();
        write(SectionFiles::paragraphFile(i, 1), text);
        write(SectionFiles::paragraphFile(i, 2), text + ":2");
        write(SectionFiles::paragraphFile(i, 3), text + ":3");
        write(SectionFiles::linkFile(i), text + ":url");
        write(SectionFiles::imageLinkFile(i), text + ":img");
        write(SectionFiles::anchorFile(i), text + ":sid");
        write(SectionFiles::altTextFile(i), text + ":alt");
    }

    // A page from a row pattern: "F" full, "L" + "R" a pair; sections A, B, C...
    void makePage(const QString &pattern)
    {
        float top = 0;
        for (int i = 0; i < pattern.size(); ++i) {
            const QChar k = pattern.at(i);
            const Row row = k == QLatin1Char('L') ? Row::Left : k == QLatin1Char('R') ? Row::Right : Row::Full;
            if (row == Row::Right)
                top -= 930;
            makeSection(i, QByteArray(1, char('A' + i)), row, top);
            top += 930;
        }
    }

    // The page as a string: one letter per section (its paragraph-1 text, "_"
    // when empty), followed by its row kind.
    QString layout() const
    {
        QString out;
        for (int i = 0; i < page.sectionCount(); ++i) {
            const SectionSlot &s = page.slot(i);
            if (!out.isEmpty())
                out += QLatin1Char(' ');
            const QByteArray &t = s.paragraph(1).caption;
            out += t.isEmpty() ? QStringLiteral("_") : QString::fromLatin1(t);
            if (s.boxLeft > 0)
                out += s.boxWidth == Geometry::HalfBoxWidth ? QStringLiteral("R") : QStringLiteral("?");
            else
                out += s.boxWidth == Geometry::HalfBoxWidth ? QStringLiteral("L") : QStringLiteral("F");
        }
        return out;
    }

    // The text of every section's paragraph-1 file ("_" when there is none), in slot order.
    QString files(int count) const
    {
        QStringList out;
        for (int i = 0; i < count; ++i) {
            const QString name = SectionFiles::paragraphFile(i, 1);
            out << (exists(name) ? QString::fromLatin1(read(name)) : QStringLiteral("_"));
        }
        return out.join(QLatin1Char(' '));
    }

    // Writes a picture of w x h pixels into the images folder.
    void picture(const QByteArray &name, int w, int h) const
    {
        state.work.createImagesFolder();
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(state.work.imagePath(name), "PNG"));
    }

    void giveImage(int i, const QByteArray &name, float left)
    {
        SectionSlot &s = page.slot(i);
        s.bar.caption = name;
        QVERIFY(s.image.loadPicture(state.work, name));
        s.image.visible = true;
        s.image.left = left;
    }
};
