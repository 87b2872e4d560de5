#pragma once

#include "editing/editorkind.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <utility>

class Page;
class QTextDocument;
struct SectionSlot;

// The fixed rules of the in-place editing: which editor opens a paragraph, the
// size codes of the toolbar, the shop-item filter and price rule, the text
// form of paragraph files and the one-e-mail-field rule.
namespace EditRules {

// The items of the field-kind list and of the required-flag list, in order.
const QStringList &fieldKindItems();   // "TEXTBOX", "E-MAIL", ...
const QStringList &requiredFlagItems(); // "NO", "YES"

// The editor that opens paragraph 1..3 of a slot: a list when paragraph 1's
// caption is one of the field-kind keywords (paragraph 1: any of the six;
// paragraph 3: any but "OPTION BUTTON"), otherwise the text editor of the
// label's alignment (0 st, 1 strit, 2 stcen; any other value st).
EditorKind chooseEditor(const SectionSlot &slot, int paragraph);

// The size list's text for a label of `points`: "1".."7" by the first bound
// that holds (7.5, 9, 12, 13.5, 18, 24, 36); above 36 the previous text stays.
QString sizeListText(float points, const QString &previous);
// The points of a size code "1".."7"; nothing for any other text.
std::optional<float> sizeCodePoints(const QString &code);

// The shop-item filter for the paragraph being typed: the text with the
// characters its field does not allow removed, or nothing when the section is
// not a shop item, the paragraph is not 1..3 or nothing would be removed.
std::optional<QString> filterShopItemInput(const SectionSlot &slot, int paragraph, const QString &text);

// The price rule of the left-aligned editor: a price that does not end in a
// digit and "%" and reads as a number is filed with two decimals ("12.5" gives
// "12.50"); anything else is filed as typed.
QByteArray priceFileText(const QByteArray &typed);

// Editor text <-> paragraph text: line breaks are CR LF in files and labels,
// characters Windows-1252 cannot hold become "?".
QByteArray toParagraphText(const QString &editorText);
QString fromParagraphText(const QByteArray &text);
// The text of an editor's document as typed: a non-breaking space stays one
// (a plain-text export would make it a blank), the document's paragraph and
// line separators are line breaks ("\n").
QString documentText(const QTextDocument &document);
// The text as its file will hold it: each character Windows-1252 cannot hold
// (a surrogate pair is one) replaced by "?".
QString asFiled(const QString &text);

// The length of a text in its paragraph file, by which the editors' typing
// limit counts: one per character (one "?" for a character Windows-1252
// cannot hold, a surrogate pair included), two per line break (CR LF; a
// CR LF, a lone CR or LF and the editor's paragraph and line separators are
// each one line break).
qsizetype fileLength(const QString &text);
// The longest start of `text` whose file length is at most `room`; a line
// break or a surrogate pair is never cut in two.
QString fitToRoom(const QString &text, qsizetype room);
// Where a text holds characters Windows-1252 cannot hold: the position and
// length (2 for a surrogate pair) of each, in order.
QList<std::pair<qsizetype, qsizetype>> unstorableCharacters(const QString &text);

// Counts the "E-MAIL" fields (paragraph-1 caption exactly "E-MAIL") of the
// visible slots from 0 up to the first hidden one (at most up to slot 100);
// the walk stops when the count reaches 2.
int countEmailFields(const Page &page);

// Visibility of paragraphs 1..3 for a paragraph count 0..3.
std::array<bool, 3> paragraphVisibility(int count);

} // namespace EditRules
