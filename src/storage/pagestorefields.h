#pragma once

#include <optional>

// The page store: one file per page in the working folder ("<page name>.qmt"),
// the 16 page-settings fields followed by one 59-field record per section, every
// field ended by a BEL (see PageStoreReader for the reading rules). The section
// clipboard holds one section record.
//
// The fields by name, numbered as PageStoreReader counts them: the header fields
// from -16 to -1, the record fields from 1 to 59.
namespace PageStoreFields {

enum HeaderField : int {
    PageName = -16,
    PageTitle,
    PageDescription,
    MetaNames,
    MailSubject,
    ShowQtyBox,
    BackgroundImageLength, // byte count of BackgroundImageData
    BackgroundImage,       // file name in the images folder
    BackgroundImageData,   // block
    BackgroundColor,
    LinkColor,
    VisitedLinkColor,
    Currency,
    PageWidth,
    ResponseEmail,
    ScriptPath,
};

// The record fields outside the three paragraph groups.
enum RecordField : int {
    AltText = 1,
    AnchorName,
    BoxTop,
    BoxLeft,
    BoxWidth,
    BoxHeight,
    BoxColor,
    ImageLink,
    ImageLength, // byte count of ImageBytes
    ImageFile,   // file name in the images folder
    ImageBytes,  // block
    ImageLeft,   // the section clipboard holds the image alignment letter here
    LinkList,
    // 14..55: the groups of paragraphs 1, 2 and 3 (ParagraphField)
    UnderlineBarTop = 56,
    UnderlineBarLeft,
    SectionUnderlined,
    ShopItemFlag,
};

// The fields of one paragraph group, by their offset in the group.
enum ParagraphField : int {
    ParagraphVisible,
    ParagraphTop,
    ParagraphLeft,
    ParagraphWidth,
    ParagraphTextLength, // byte count of ParagraphText
    ParagraphBackColor,
    ParagraphForeColor,
    ParagraphFontName,
    ParagraphFontSize,
    ParagraphBold,
    ParagraphItalic,
    ParagraphUnderline,
    ParagraphAlignment,
    ParagraphText, // block
};

constexpr int FirstParagraphField = LinkList + 1;
constexpr int FieldsPerParagraph = ParagraphText + 1;
constexpr int FieldsPerRecord = ShopItemFlag;

struct ParagraphFieldPlace
{
    int paragraph; // 1..3
    ParagraphField field;
};

// The paragraph and paragraph field a record field number falls on; none
// outside the paragraph groups.
constexpr std::optional<ParagraphFieldPlace> paragraphFieldAt(int recordField)
{
    const int offset = recordField - FirstParagraphField;
    if (offset < 0 || offset >= 3 * FieldsPerParagraph)
        return std::nullopt;
    return ParagraphFieldPlace{offset / FieldsPerParagraph + 1, ParagraphField(offset % FieldsPerParagraph)};
}

static_assert(ScriptPath == -1);
static_assert(FirstParagraphField + 3 * FieldsPerParagraph == UnderlineBarTop);
static_assert(FieldsPerRecord == 59);

} // namespace PageStoreFields
