#pragma once

#include <QByteArray>
#include <QList>

// The text transforms the section writers pass user texts through before they
// go into a page. All work on Windows-1252 bytes and are pure: the text goes in,
// the transformed text comes out.
namespace TextTransforms {

// The byte that stands for a double quote inside a link record until the text
// is escaped for the page.
constexpr char QuotePlaceholder = 4;
// The byte that MaskNameText puts where a character is to be dropped.
constexpr char DropMark = 7;

// A byte that belongs to a word: "A" to "z" (the letters and the six signs
// between "Z" and "a"). Every other byte separates words.
bool isWordByte(char c);

// The byte as compared when letter case is ignored (Windows-1252 letters fold
// to lower case, accented ones included).
char foldCase(char c);
QByteArray foldCase(const QByteArray &text);

} // namespace TextTransforms

// Every occurrence of find (not empty), looked for from the start and ignoring
// letter case, replaced by replacement. Occurrences never overlap and the
// replacement is never searched again. An empty find gives the text unchanged.
QByteArray ReplaceInFile(const QByteArray &text, const QByteArray &find, const QByteArray &replacement);

// Every whole-word occurrence of words (case ignored) wrapped in a link tag:
// LinkOpenTag(address), the occurrence, "</a>". An occurrence stands as a
// whole word when the byte before it (taken only from the text since the
// previous occurrence) and the byte after it are no word bytes. Empty words
// give the text unchanged. The same as InsertLinksAt over WordLinkPositions.
QByteArray InsertWordLinks(const QByteArray &text, const QByteArray &address, const QByteArray &words);
// "<a href=" placeholder address placeholder ">".
QByteArray LinkOpenTag(const QByteArray &address);
// The size of LinkOpenTag(address) plus "</a>", nothing built.
qsizetype LinkTagsSize(const QByteArray &address);
// Where InsertWordLinks puts its links: the positions of the whole-word
// occurrences of words, in order, at most `most` + 1 of them (then it stops
// looking). Nothing is built.
QList<qsizetype> WordLinkPositions(const QByteArray &text, const QByteArray &words, qsizetype most);
// What linking costs, in units of the time it takes, measured on the shapes
// of text and link file that cost most for the work they do (a byte built
// into the linked text is one unit): looking at a byte of the text (the
// first and last bytes of the words are looked for sixteen starts at a time)
// and reading a byte of the words (one unit each); each search, whatever
// it finds; each place where the first and the last byte of the words both
// stand (taken one by one, each a few branches the processor cannot
// foresee); each byte between them compared there; each position noted;
// each link put into the text built.
inline constexpr qsizetype LinkBuiltCost = 1;
inline constexpr qsizetype LinkInsertedCost = 256;
inline constexpr qsizetype LinkLookedCost = 3;
inline constexpr qsizetype LinkSearchCost = 600;
inline constexpr qsizetype LinkCandidateCost = 480;
inline constexpr qsizetype LinkComparedCost = 16;
inline constexpr qsizetype LinkNotedCost = 96;
// The same into *positions (its room used again), at a cost of at most
// `allowed` units (LinkWorkDone): the search, the words, each byte of the
// text looked at, and the costs above. It stops before a step the allowance
// does not cover, and counts only what it did. False when it stopped short
// of the end for want of work.
bool WordLinkPositions(const QByteArray &text, const QByteArray &words, qsizetype most, qsizetype allowed,
                       QList<qsizetype> *positions);
// The text with `openTag` before and "</a>" after the `wordsSize` bytes at
// each of `positions` (ascending, not overlapping), as InsertWordLinks builds
// it. No positions give the text itself.
QByteArray InsertLinksAt(const QByteArray &text, const QList<qsizetype> &positions, qsizetype wordsSize,
                         const QByteArray &openTag);
// The same built into *into (not text itself), whose room is used again.
void InsertLinksAt(const QByteArray &text, const QList<qsizetype> &positions, qsizetype wordsSize,
                   const QByteArray &openTag, QByteArray *into);
// The work WordLinkPositions and InsertLinksAt have done on this thread
// since it started, in the units above, counted where that work is done:
// what linking costs.
qsizetype LinkWorkDone();

// Makes a plain text show as typed in a page: two blanks, CR LF, double quote,
// the quote placeholder (back to a real quote), the pound sign, "%" and "$".
// "<", ">" and "&" pass unchanged so a text may carry HTML.
QByteArray EscapeHtmlText(const QByteArray &text);

// The size of EscapeHtmlText(text), nothing built.
qsizetype EscapedSize(const QByteArray &text);

// Makes a text usable as a form-field name: blanks and line feeds become "_",
// and CR, ":", double quote, pound sign, "%", "$", ",", ".", ";", "(" and ")"
// become DropMark bytes, which RemoveDropMarks then removes.
QByteArray MaskNameText(const QByteArray &text);

// The text without its DropMark (BEL) bytes.
QByteArray RemoveDropMarks(const QByteArray &text);

// The field name of a prompt: MaskNameText and then RemoveDropMarks.
QByteArray FieldNameText(const QByteArray &text);

// A text for the inside of a JavaScript string literal in a page's script
// element, the one writer of every text a page's script strings take:
// backslash, both quotes, CR and LF escaped, and every "<" written "\x3C", so
// that no text can open a comment or a script tag there or end the element
// (which "<!--", "<script" and "</script" do in a script element's text).
// Every other byte stays as it is.
QByteArray EscapeJavaScriptText(const QByteArray &text);

// A text for an argument of the add-to-cart call in a shop item's onclick
// attribute: each line break (CR LF, CR or LF) becomes one blank, and double
// quotes, apostrophes and backslashes are dropped. Texts that the shop-item
// input filter let through stay unchanged.
QByteArray CartCallText(const QByteArray &text);
