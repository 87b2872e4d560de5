#pragma once

#include "arrangement/sectionarrangement.h"

#include <QByteArray>
#include <QString>

class Page;
struct ProgramState;
class TextMeasurer;
class WorkFolder;

// The section clipboard: the file "clip.qmc" in the folder "clip" of the work
// root. It holds exactly one section record as a page store writes it (59
// fields, each ended by a BEL), except that field 12 holds the image alignment
// letter "l", "c" or "r" instead of the image position. The record carries the
// section's working files and image bytes, so it can be pasted into any page
// of any site, any number of times.
namespace SectionClipboard {

QString folderPath(const WorkFolder &work);
QString filePath(const WorkFolder &work);

// The clipboard record of a slot, with its files read from `files`; a file
// of the slot that is there and could not be read is told in *unreadable.
QByteArray compose(const Page &page, int slot, const WorkFolder &files, QString *unreadable = nullptr);

// Reads the clipboard file into *record; no file yet reads as an empty record.
// Only a regular file is read: anything else under that name (a folder, a
// FIFO, a device) is refused unread, as reading it could block or never end.
// False with a message when the file is refused or cannot be read.
bool readRecord(const WorkFolder &work, QByteArray *record, QString *error = nullptr);

// Whether a record is a whole section as Copy writes it, checked before a
// paste changes anything: exactly 59 fields and nothing after the last
// terminator; the flags "True" or "False"; the numbers (places, sizes,
// colours, alignments) numbers; every length field empty or a decimal byte
// count, and every block that is not empty exactly as long as its length
// field says; an image name that can be a file name. False with the message
// to show otherwise: noSectionMessage(), or one about the image name.
bool checkRecord(const QByteArray &record, QString *error = nullptr);

// The message for a clipboard that holds no section.
QString noSectionMessage();

// Copies section state.currentSection into the clipboard file (created with
// its folder when missing, replaced whole and atomically). False, with the
// clipboard unchanged, when currentSection is not a visible section or the
// file cannot be written. Changes nothing of the page or the state.
bool CopySection(const Page &page, const ProgramState &state, QString *error = nullptr);

// What a paste does with the link file of the section it pastes into.
enum class TargetLinkFile {
    Kept,   // replaced only by the record's links
    Deleted // deleted first, as the Paste command does
};

// Pastes a clipboard record into section state.currentSection (0..99): the
// section's content, files and image are replaced; its place, size, colour,
// anchor name and paragraph positions stay. The link file is only written when
// the record has links. An image block that is empty (the picture was missing
// when the section was copied) never replaces a picture of that name.
// Afterwards the section is placed and laid out, the window grown under it and
// RedrawAll requested. The files the paste deletes (the image link file when
// the record has none, the link file when `linkFile` says so) go first: when
// one of them cannot, false with the page unchanged, the first failure in
// *error and the files set aside put back (one whose put-back fails keeps its
// set-aside name, and *error says so); false with nothing changed when
// currentSection is no section in use or the record does not pass checkRecord
// (a cut-short or damaged record is not applied in part). True once the
// section shows the record. A section file that could not take its part keeps
// it in the working folder (WorkFolder::OnFailure::Keep) for the next save; the
// record's picture is not kept so: when the images folder cannot take it, the
// pasted picture is lost and the folder keeps what it had under that name.
// *error names the first file of either kind that failed.
bool PasteRecord(Page &page, ProgramState &state, const TextMeasurer &measurer, const QByteArray &record,
                 const ArrangementHooks &hooks = {}, QString *error = nullptr,
                 TargetLinkFile linkFile = TargetLinkFile::Kept);

// PasteRecord with the record readRecord gives; false with nothing changed
// when the clipboard cannot be read.
bool PasteSection(Page &page, ProgramState &state, const TextMeasurer &measurer,
                  const ArrangementHooks &hooks = {}, QString *error = nullptr);

// The deferred paste: when state.pastePending is PasteRequested, pastes into
// state.newSectionIndex (currentSection becomes it) when that names a section
// in use, and clears the request either way. True when it ran the paste (a
// clipboard without a section then leaves the section as it was, and *error
// says why, as PasteSection does).
bool PastePendingSection(Page &page, ProgramState &state, const TextMeasurer &measurer,
                         const ArrangementHooks &hooks = {}, QString *error = nullptr);

} // namespace SectionClipboard
