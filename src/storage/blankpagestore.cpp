/*
 * Builds the page that new pages start from by setting defaults on a fresh Page, and composes its
 * page store bytes without reading any file.
 */
#include "storage/blankpagestore.h"

#include "model/workfolder.h"
#include "storage/pagestorewriter.h"

namespace BlankPageStore {

Page page()
{
    Page p;
    PageSettings &s = p.settings;
    s.showQtyBox = 0;
    s.backgroundImage.clear();
    p.spreadBackgroundColor(Colors::White);
    s.linkColor = Colors::Blue;       // 16711680
    s.visitedLinkColor = 0x00800080; // 8388736
    s.currency = QByteArrayLiteral("$ : US Dollar : USD");
    s.pageWidth = QByteArrayLiteral("595");
    // Only this paragraph gets a font and is made visible.
    Paragraph &first = p.slot(0).paragraph(1);
    first.visible = true;
    first.fontName = QByteArrayLiteral("Arial");
    first.fontSize = 12;
    return p;
}

QByteArray bytes()
{
    // No working folder: no section file or picture is read.
    return ComposePageStore(page(), PageName, WorkFolder());
}

} // namespace BlankPageStore
