#pragma once

#include "model/page.h"
#include "model/programstate.h"

#include <QByteArray>
#include <QString>
#include <optional>

// Writing page stores (the fields in PageStoreFields).

// The page store bytes of a page: field 1 is `pageName`, the texts and pictures
// come from the section files and the images folder of `files` (none are read
// when `files` is not valid). A BEL is never written inside a plain field; a
// text or picture that begins with BEL bytes is stored without them (a block
// cannot begin with a BEL).
// `inMemory`, when given, holds the section files and pictures instead.
QByteArray ComposePageStore(const Page &page, const QByteArray &pageName, const WorkFolder &files,
                            const WorkFiles *inMemory = nullptr);

// Appends the 59-field record of slot `slot` (0..101) as ComposePageStore
// writes it. `imageField`, when given, makes it a section clipboard record: it
// is written as field 12 (ImageLeft) in place of the image position (the
// clipboard holds the alignment letter there), and a length whose size cannot
// be taken (no image, a missing picture or paragraph file) is an empty field,
// where a page store writes "0". A file of the slot that is there and could
// not be read is told in *unreadable (the first one, with its reason); the
// record then lacks it and must not be kept.
void AppendSectionRecord(QByteArray &out, const Page &page, int slot, const WorkFolder &files,
                         const std::optional<QByteArray> &imageField = std::nullopt,
                         const WorkFiles *inMemory = nullptr, QString *unreadable = nullptr);

// Writes the page store of the page shown: the file is named by state.pageToSave,
// field 1 is state.loadedPageName, texts and pictures are read from state.work
// (or state.filesInMemory); a text its file could not take is stored as the
// working folder keeps it, not as the file holds it.
// Does nothing and returns true when state.pageToSave is empty. The file is
// replaced atomically: a failure leaves the old store whole and returns false
// with a message; `composed`, when given, then receives the bytes the store
// was to hold (empty when none were composed). A file of the page that is
// there and cannot be read (a missing one, or a link in its place, holds no
// text of the page) is never stored as empty: the old store stays, the
// message names the file, and nothing is composed. Nor is a store written
// into a working folder that does not open as a folder of its own (a link).
// Changes no state.
bool SavePageStore(const Page &page, const ProgramState &state, QString *error = nullptr,
                   QByteArray *composed = nullptr);


