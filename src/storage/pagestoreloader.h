#pragma once

#include "model/page.h"
#include "model/programstate.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// Loading page stores (the fields in PageStoreFields) into the page shown.

// What the program plugs into a page load. Every member may be left empty.
struct PageLoadHooks
{
    // Whether a font is installed. Empty: every font exists. The page keeps the
    // stored font name either way (so a load and save never rewrites it); a
    // missing font only adds the warning.
    std::function<bool(const QByteArray &fontName)> fontExists;
    // The change handling of a paragraph caption the load set to a new text
    // (paragraph 1..3); state.currentSection and state.currentParagraph name it.
    std::function<void(Page &, ProgramState &, int slot, int paragraph)> captionChanged;
    // The layout run that follows the shop-item preset of a section.
    std::function<void(Page &, ProgramState &, int slot)> layoutSection;
    // Folder of the stock pictures ("litem.gif", "sitem.gif", ...). Empty: the work root.
    QString stockPictureFolder;
    // When set, the section files and pictures go here instead of into the
    // working folder, which the load then leaves alone.
    WorkFiles *inMemory = nullptr;
};

// The state of one page load, handed to ApplyPageField.
struct PageLoadContext
{
    Page &page;
    ProgramState &state;
    const PageLoadHooks &hooks;
    QStringList warnings;
    // The section number the messages of header fields carry.
    int headerSectionNumber = 1;
    bool imagesFolderReady = false;
    // Why a section file or picture could not be written into the working
    // folder (the first failure); the load writes no more files after it.
    QString unwritten;
    // What writes the section files and pictures: through the working
    // folder opened once for the load.
    std::shared_ptr<WorkFolder::Writer> writer;

    // Bytes of a field for hooks.inMemory: pointing into the store it keeps
    // when the field lies in it, a copy otherwise.
    QByteArray inMemoryBytes(QByteArrayView field) const;
};

// Applies one field of a page store: header fields (-16..-1) to the page
// settings, record fields (1..59) to slot state.currentSection, its section
// files and its pictures in state.work. Failures add their message to
// context.warnings and change nothing more than the message says.
void ApplyPageField(PageLoadContext &context, int fieldIndex, QByteArrayView text);

// Loads the page store of `pageName` from state.work into a fresh page:
// deletes the section files and images of the working folder, applies every
// field, writes the section files and pictures, and grows the window height
// from the last section. Returns the warnings in the order they arose. A store
// that cannot be read leaves a fresh page and no warning. Afterwards
// state.currentSection holds the number of records read and state.pageToSave
// is empty.
// When a section file or picture could not be written whole, `unwritten` (if
// given) gets the system's reason: the working folder then holds only part of
// the page, which must not be saved from it. Its warning is the first one of
// that kind; the load writes no file after it.
// A store that is there but cannot be read (a read error, no permission, a
// folder in its place) also leaves a fresh page; `unread` (if given) then gets
// the system's reason, since that fresh page is not the page and must never
// be saved over its store. A missing store is no failure: "" then.
QStringList LoadPage(Page &page, ProgramState &state, const QByteArray &pageName, const PageLoadHooks &hooks = {},
                     QString *unwritten = nullptr, QString *unread = nullptr);

// The same over page store bytes already in memory (the section files and
// pictures still go to state.work).
QStringList LoadPageFromBytes(Page &page, ProgramState &state, const QByteArray &store, const PageLoadHooks &hooks = {},
                              QString *unwritten = nullptr);

// Reads ahead, in any thread, the sizes of the pictures a load of these store
// bytes into the working folder `work` takes (SectionPicture::readAhead).
void ReadPicturesAhead(const WorkFolder &work, const QByteArray &store);

namespace PageStoreMessages {
QString fontNotFound(int section, int paragraph, const QByteArray &fontName);
QString imageProblem(int section);
QString backgroundImageProblem();
QString problemInSection(const QString &description, int section, int field);
} // namespace PageStoreMessages
