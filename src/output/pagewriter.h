#pragma once

#include "output/outputcontext.h"

#include <QByteArray>
#include <QList>
#include <QString>

class Page;
struct ProgramState;
struct WorkFiles;


// The generator tag of every written page.
inline const QByteArray GeneratorTag = QByteArrayLiteral("Ember-Fen Quillmarket v1.2.4");

struct PageWriteOptions
{
    // The user's account name at the hosted form script (qmuname field).
    QByteArray hostedAccountName;
    // The page type as the design view shows it ("Plain Page", "Shopping Page",
    // "Order Page" or "Both"); empty: SetPageType of the page.
    QByteArray pageType;
    // The page's section files and pictures when they are held in memory
    // rather than in the working folder.
    const WorkFiles *workFiles = nullptr;
};

struct PageWriteResult
{
    bool written = false;   // the page file was written whole
    QString filePath;       // the page file
    QString error;          // why the page was not written
    bool badItemCode = false; // a shop item had a blank or duplicate code
    // Messages for the program to show, in order (section failures, picture
    // errors under "Image File Error"); the page is written all the same.
    QList<OutputMessage> messages;
    // Pictures the page needs that could not be written beside it (each also
    // among the messages, but during an output run): the page is not
    // complete in its folder.
    QList<UnwrittenFile> unwritten;
    // Records of the sections' link files that the page's links had no room
    // for (see LinkBudget), named by LeftOutLinkNames; outside an output run
    // also among the messages. The page lacks those links.
    QList<LeftOutLink> leftOutLinks;
    // The bounds of the page's links that left them out.
    LinkBounds linkBoundsReached;
};

// The records left out of a page, one line a section: "index.html, section 3,
// link \"summer sale\"", then " and 4 more" when more of the section's
// records were left out (the section counted from 1; the record named by its
// words, long ones cut short, control bytes shown as "\x01").
QStringList LeftOutLinkNames(const QByteArray &pageName, const QList<LeftOutLink> &links);
// Why links were left out and what to do about it, as the messages end it,
// in a shop owner's words: the page would be too large (the growth bound),
// too slow to write (the work bound) or both. Empty when no bound was met.
QString LeftOutLinksReason(LinkBounds reached);
// Names one per line, each after `lineBreak`: the first `shown` of them,
// then how many more there are ("and 12 more"), so a long list fits a box.
QString ListedNames(const QStringList &names, qsizetype shown, const QString &lineBreak);

// Writes the page shown (page, with the name state.loadedPageName) as one HTML
// file named after it in state.outputFolder: the order-form opener, the cart
// script block, the head, the body start, the page-width table, every section
// in slot order (WriteSectionHtml), the hidden fields and the closing tags.
// Texts come from the section files of state.work, the cart script library
// from its work root. Fills state.requiredFieldList, state.sortFieldList and
// state.currentSection (the first slot not in use); sets
// state.duplicateCodesFound to 1 when a shop item has a blank or duplicate
// code, and during an output run (state.timerRequest OutputRunning, which also
// copies the section images) appends CR LF and the page name to
// state.duplicateCodePages. The cart pictures are copied whenever a cart
// display is written. A page whose name is not safe as a file name, or whose
// file cannot be written, is not written: false, with the reason in
// result->error.
bool WritePageHtml(const Page &page, ProgramState &state, const PageWriteOptions &options,
                   PageWriteResult *result = nullptr);

// The section number WritePageHtml leaves in state.currentSection: the first
// slot not in use when it goes through the page's sections (the page name is
// usable as a file name and an output folder is set), else state's as it is.
qint16 SectionAfterWriting(const Page &page, const ProgramState &state);

// The page's HTML without writing anything but the pictures: what
// WritePageHtml would write (for tests and tools).
QByteArray PageHtml(const Page &page, ProgramState &state, const PageWriteOptions &options,
                    PageWriteResult *result = nullptr);

// The warning shown after a preview of a page with a blank or duplicate
// shop-item code.
QByteArray DuplicateCodeWarning(const QByteArray &pageName);
