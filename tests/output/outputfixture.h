/*
 * Builds a site in a temporary root: a "bin" folder holding the working folder "site.1234" with
 * its images folder, four files written into the work root, and a page with settings filled in.
 * The helpers make slots visible with a geometry and set paragraphs, writing each non-empty text
 * into its section file, so the page and the disk agree before any writer runs. A test sets up
 * sections first, then calls html(), which runs WritePageHtml and returns the bytes of the written
 * file. sections() then cuts the section markup out of those bytes.
 */
#pragma once

// A working folder with a page in it, for the page and section writer tests.

#include "model/page.h"
#include "model/programstate.h"
#include "model/sectionfiles.h"
#include "model/sectionkind.h"
#include "model/workfolder.h"
#include "output/pagewriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

inline const QByteArray CRLF = QByteArrayLiteral("\r\n");

struct SiteFixture
{
    QTemporaryDir root;
    ProgramState state;
    Page page;

    SiteFixture()
    {
        // The bin folder has to exist before the working folder is created inside it; the results
        // of create() and createImagesFolder() are not checked.
        QDir().mkpath(root.path() + QStringLiteral("/bin"));
        state.work = WorkFolder(root.path() + QStringLiteral("/bin"), QStringLiteral("site.1234"));
        state.work.create();
        state.work.createImagesFolder();
        // The page is written into the working folder itself, which is where html() reads it back
        // from.
        state.outputFolder = state.work.path();
        state.loadedPageName = "index.html";
        page.settings.pageTitle = "Home";
        page.settings.pageWidth = "595";
        page.settings.linkColor = 16711680;
        page.settings.visitedLinkColor = 8388736;
        // Slot 0 starts hidden; only full, half and place make a slot visible.
        page.slot(0).boxVisible = false;
        // These go to workRoot(), beside the working folder rather than inside it.
        writeRoot(QStringLiteral("qmdat1.qmj"), "[library part 1:\"");
        writeRoot(QStringLiteral("qmdat2.qmj"), "\";library part 2]");
        writeRoot(QStringLiteral("cart.gif"), "GIF89a cart");
        writeRoot(QStringLiteral("del.gif"), "GIF89a del");
    }

    static void writeTo(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        // A failed open records a test failure and returns from writeTo before writing; the result
        // of the write itself is not checked.
        QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
        f.write(bytes);
    }
    void writeRoot(const QString &name, const QByteArray &bytes) { writeTo(state.work.workRoot() + '/' + name, bytes); }
    void writeWork(const QString &name, const QByteArray &bytes) { writeTo(state.work.filePath(name), bytes); }
    void writeImage(const QByteArray &name, const QByteArray &bytes) { writeTo(state.work.imagePath(name), bytes); }

    // Slot geometry: a full-width row, or a left and right half.
    SectionSlot &full(int i)
    {
        SectionSlot &s = page.slot(i);
        s.boxVisible = true;
        s.boxLeft = 0;
        // A full row is 9240 wide, a half is 4620. For example, place(i, 2) calls half(i, true),
        // which gives boxLeft 4620 and boxWidth 4620.
        s.boxWidth = 9240;
        return s;
    }
    SectionSlot &half(int i, bool right)
    {
        SectionSlot &s = page.slot(i);
        s.boxVisible = true;
        s.boxLeft = right ? 4620 : 0;
        s.boxWidth = 4620;
        return s;
    }
    SectionSlot &place(int i, int variant) // 0 full, 1 left, 2 right
    {
        return variant == 0 ? full(i) : half(i, variant == 2);
    }

    // A paragraph shown with its text in its file (as a page load leaves it).
    void paragraph(int i, int n, const QByteArray &text)
    {
        Paragraph &p = page.slot(i).paragraph(n);
        p.visible = true;
        p.caption = text;
        // Empty text still shows the paragraph but writes no file, so any file already there stays
        // as it was.
        if (!text.isEmpty())
            writeWork(SectionFiles::paragraphFile(i, n), text);
    }

    void designSection(int i, const QByteArray &text)
    {
        paragraph(i, 1, text);
    }
    void shopItem(int i, const QByteArray &code, const QByteArray &description, const QByteArray &price)
    {
        page.slot(i).button.caption = Marks::ShopItemCaption;
        paragraph(i, 1, code);
        paragraph(i, 2, description);
        paragraph(i, 3, price);
    }
    void inputField(int i, const QByteArray &keyword, const QByteArray &prompt, const QByteArray &flag)
    {
        paragraph(i, 1, keyword);
        paragraph(i, 2, prompt);
        paragraph(i, 3, flag);
    }
    void plainHtml(int i, const QByteArray &html)
    {
        // Text in paragraph 1 that begins with "<!--html-->" marks the section as plain HTML.
        paragraph(i, 1, "<!--html-->" + html);
    }
    // The 16 x 8 picture "logo.gif" at the left of section i.
    void logoAtLeft(int i)
    {
        page.slot(i).bar.caption = "logo.gif";
        page.slot(i).image.left = 75;
        writeImage("logo.gif", QByteArray("GIF89a\x10\0\x08\0", 10));
    }
    void cartDisplay(int i)
    {
        page.slot(i).bar.caption = Marks::CartImageName;
    }

    QByteArray html(const QByteArray &hosted = QByteArray())
    {
        PageWriteOptions options;
        options.hostedAccountName = hosted;
        PageWriteResult result;
        const bool ok = WritePageHtml(page, state, options, &result);
        // A failure only logs a warning; the error stays in lastResult, and a file that cannot be
        // opened yields "(not written)".
        if (!ok)
            qWarning("%s", qPrintable(result.error));
        lastResult = result;
        QFile f(result.filePath);
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray("(not written)");
        return f.readAll();
    }

    // The bytes between the page's width-table opening and the closing tags.
    QByteArray sections(const QByteArray &pageHtml) const
    {
        // With pageWidth "595" this is "<table width=595>\r\n".
        const QByteArray open = "<table width=" + page.settings.pageWidth + ">" + CRLF;
        qsizetype from = pageHtml.indexOf(open);
        // Without that opening, the cut starts after "<center>\r\n", which is 10 bytes long; the
        // end falls back in the same way from the table close to the center close.
        from = from < 0 ? pageHtml.indexOf("<center>\r\n") + 10 : from + open.size();
        qsizetype to = pageHtml.lastIndexOf("\r\n</table>\r\n</center>");
        if (to < 0)
            to = pageHtml.lastIndexOf("\r\n</center>");
        return pageHtml.mid(from, to - from);
    }

    // Set by each html() call, so tests can check the error and filePath of the last write.
    PageWriteResult lastResult;
};
