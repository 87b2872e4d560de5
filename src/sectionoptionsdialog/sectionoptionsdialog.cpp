/*
 * Builds the Section Options dialog, fills it from the options state read for the section that was
 * current when it loaded, and turns each control change into a change of that state. A syncing
 * flag keeps changes made in code from counting as user edits. The same window is rearranged in
 * place into the Add New Section panel, the image browser and the page background picker by
 * moving, hiding and resizing controls. OK, Remove, the arrows and Delete Section hand the state
 * to the commit, remove and insert functions and then ask the owner to unload the dialog; Cancel
 * and closing only unload. The browser lists folders from disk, or through the working folder for
 * the work's images folder, and checks each picture name against the Windows-1252 page store
 * before taking it.
 */
#include "sectionoptionsdialog/sectionoptionsdialog.h"

#include "appwindow/appwindow.h"
#include "arrangement/sectionarrangement.h"
#include "design/designwindow.h"
#include "design/pagetype.h"
#include "dialogs/userdialogs.h"
#include "model/sectionfiles.h"
#include "model/win1252.h"
#include "model/workimages.h"
#include "platform/places.h"
#include "sectionoptions/sectionoptionsapply.h"
#include "sectionoptions/sectionoptionscommit.h"
#include "sectionoptions/sectionoptionsload.h"
#include "sectionoptionsdialog/sectionoptions.h"
#include "widgets/twiprect.h"
#include "widgets/waitcursor.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

namespace {

// Where the controls stand (twips), each inside its container: the dialog,
// the main panel tap, the Add New Section panel addsec, or the frame or
// picture box named beside it.
namespace Controls {
//                                       left   top  width height
constexpr TwipRect tap                 {    0,    0, 8205, 6240};
// The Add New Section panel sits on the dialog itself, beside tap, and stays hidden until Add
// Section swaps the two.
constexpr TwipRect addsec              {   60,    0, 3540, 2055};
// Cancel is a child of the dialog rather than of tap, so it stays visible when tap is hidden for
// the Add New Section panel; each mode moves it.
constexpr TwipRect Cancelbut           { 6330, 3600, 1770,  360};
// On tap: the image area.
constexpr TwipRect imageArea           {   90,   30, 6135, 3795};
constexpr TwipRect imageHeading        {  180,  150, 3015,  285};
constexpr TwipRect cartshow            { 3225,  150, 1785,  240}; // wider than drawn: Linux fonts run wider
constexpr TwipRect browse              { 5040,  120, 1095,  300};
constexpr TwipRect delimg              { 5040,  480, 1095,  300};
constexpr TwipRect alignmentLabel      {  210,  510, 1005,  285};
constexpr TwipRect imageAlignBox       { 1245,  480, 2880,  315};
// The index of each radio button is also the ImageAlignOption value the handler stores and
// showOptions reads back: 0 left, 1 centre, 2 right.
constexpr TwipRect ImageAlign[3]       {{   0,   15,  900,  285},  // picleft, piccent, picright on imageAlignBox
                                        { 750,   15,  900,  285},
                                        {1800,   15,  900,  285}};
constexpr TwipRect imageNameLabel      {  200,  840, 5925,  300};
constexpr TwipRect currentImagesLabel  {  210, 1200, 2835,  255};
// 5925 twips wide on the main layout; clickFile narrows it to PictureListBesidePreview (2955) so
// the preview box at left 3240 sits beside it rather than over the names.
constexpr TwipRect pictureList         {  180, 1440, 5925, 2250};
// Hidden until a picture is clicked; fileListLostFocus hides it again.
constexpr TwipRect previewBox          { 3240, 1230, 2895, 2475};
constexpr TwipRect folderList          { 3240, 1410, 2865, 1710};
constexpr TwipRect placeList           { 3240, 3360, 2820,  360};
constexpr TwipRect pictureTypesLabel   {  180, 3360, 2955,  360};
// On tap: kind, underline and the section buttons.
constexpr TwipRect sectionTypeBox      { 6300,    0, 1815, 1455};
// The order matches the KindOption array in the toggle handler: Design, ShopItem, UserInput,
// PlainHtml.
constexpr TwipRect Kind[4]             {{ 120,  365, 1650,  240},  // normsec, shopitem, usein, plain on sectionTypeBox
                                        { 120,  600, 1650,  240},
                                        { 120,  840, 1650,  240},
                                        { 120, 1080, 1650,  240}};
constexpr TwipRect unsec               { 6330, 1560, 1905,  270};
constexpr TwipRect addbut              { 6330, 1920, 1770,  360};
constexpr TwipRect delbut              { 6330, 2400, 1770,  360};
constexpr TwipRect linkbut             { 6330, 2880, 1770,  360};
constexpr TwipRect okbut               { 6330, 4080, 1770,  360};
// On tap: the text options.
constexpr TwipRect textOptionsLabel    {  120, 4200, 1755,  285};
constexpr TwipRect paragraphCountLabel {  120, 4440, 2055,  315};
constexpr TwipRect paragraphCountBox   { 2160, 4440, 1875,  285};
// Button i stands for i paragraphs, so para0 leaves all three text rows covered.
constexpr TwipRect Para[4]             {{   0,    0,  450,  285},  // para0..para3 on paragraphCountBox
                                        { 480,    0,  450,  285},
                                        { 960,    0,  450,  285},
                                        {1440,    0,  450,  285}};
constexpr TwipRect rowAlignmentHint    { 4095, 4480, 1185,  165};
// One grey cover per text row; setParagraphCount shows cover k when k is not below the paragraph
// count, hiding that row's controls beneath it.
constexpr TwipRect hideit[3]           {{ 120, 4710, 7905,  405},
                                        {  75, 5160, 7965,  435},
                                        {  75, 5640, 7965,  435}};
// On addsec.
constexpr TwipRect pasteCheck          {  300,  240, 2700,  255};
constexpr TwipRect picIcon             { 3030,   90,  480,  480};
constexpr TwipRect addSectionHeading   { 1140,  690, 1590,  270};
// Index order toleft, up, down, toright is the order loadStep uses to enable them from
// addSectionButtons.
constexpr TwipRect Arrows[4]           {{ 720,  930,  540,  540},  // toleft, up, down, toright
                                        {1320,  930,  540,  540},
                                        {1920,  930,  540,  540},
                                        {2520,  930,  540,  540}};
constexpr TwipRect ArrowLabels[4]      {{ 660, 1530,  615,  495},  // the arrows' captions
                                        {1260, 1530,  615,  495},
                                        {1860, 1530,  615,  495},
                                        {2460, 1530,  615,  495}};
} // namespace Controls

// A row of text options, one per paragraph: the row's top, and its controls'
// places with their tops counted from it.
constexpr int RowTop[3] = {4740, 5190, 5640};
namespace RowControls {
//                                   left top  width height
constexpr TwipRect fontList        {  120,  0, 2205,  330};
// Each row control is placed at RowTop[k] through down(top), so the three rows share one set of
// offsets.
constexpr TwipRect sizeList        { 2355,  0,  540,  360};
constexpr TwipRect boldButton      { 2940,  0,  360,  360};
constexpr TwipRect italicButton    { 3330,  0,  360,  360};
constexpr TwipRect underlineButton { 3720,  0,  360,  360};
constexpr TwipRect t1a             { 4155, 30, 1065,  285};
// The ids 0..2 map to AlignLeft, AlignCentre and AlignRight in the row's alignment handler.
constexpr TwipRect Align[3]        {{   0,  0,  300,  285},  // t1l, t1c, t1r on t1a
                                    { 360,  0,  300,  285},
                                    { 720,  0,  300,  285}};
constexpr TwipRect tcol1           { 5220,  0, 1365,  300};
constexpr TwipRect bcol1           { 6600,  0, 1365,  300};
} // namespace RowControls
// The first row's colour buttons stand a little lower.
constexpr int FirstRowColorTop = 4755;

// The image browser, and the page background picture chosen in it.
namespace BrowserControls {
//                                  left   top  width height
constexpr TwipRect tap            {    0,    0, 6595, 4515};
// Narrower than the browser's tap, for the page background picker opened from Page Options.
constexpr TwipRect Background     {    0,    0, 6195, 4515}; // tap when choosing the page background
constexpr TwipRect Cancelbut      { 2400, 3960, 1770,  360};
constexpr TwipRect okbut          { 4280, 3960, 1770,  360};
// In the browser the first row's cover moves here, over the lower left corner, and is raised above
// the controls beneath it.
constexpr TwipRect hideit0        {    0, 3840, 2205,  615};
constexpr TwipRect imageNameLabel {  200,  480, 5920,  300};
constexpr TwipRect pictureList    {  180,  840, 2955, 2250};
constexpr TwipRect folderList     { 3240,  840, 2865, 2250};
constexpr TwipRect previewBox     { 3240,  840, 2895, 2250};
} // namespace BrowserControls
// The file list's width beside the preview of the picture clicked.
constexpr int PictureListBesidePreview = 2955;

// Cancel on the Add New Section panel.
constexpr TwipRect AddSectionCancelbut{1080, 2280, 1770, 360};

// Sizes: the dialog's client area, and the outer sizes (frame included) of
// the image browser and the Add New Section panel.
constexpr TwipSize DialogSize{8205, 6135};
// Outer sizes include the window frame; the code subtracts WindowFrame before setFixedSize, which
// sizes the client area.
constexpr TwipSize BrowserOuterSize{6395, 4800};
constexpr TwipSize AddSectionOuterSize{4000, 3480};
// Taken off the outer sizes: for example a browser of outer pixel size W×H gets a client area of
// (W−10)×(H−30).
constexpr QSize WindowFrame{10, 30}; // pixels of frame and title bar in an outer size

// Where a load puts the dialog: its left edge right of the main window's, at
// first this far from the screen's top.
constexpr int BesideMainLeft = 360;
// Used only when the dialog's current top is not below the screen's top edge; otherwise loadStep
// keeps the top it has.
constexpr int FirstTop = 525;

// A colour button shows its colour, with a caption that stays readable on it.
QString colorStyle(qint32 color)
{
    // The weights sum to 1000, so light runs from 0 to 255000 and 128000 is about half. Pure red
    // gives 255×299 = 76245, so the caption is white; yellow gives 255×886 = 225930, so it is
    // black.
    const int light = Colors::red(color) * 299 + Colors::green(color) * 587 + Colors::blue(color) * 114;
    return QStringLiteral("background-color: %1; color: %2;")
        .arg(QString::fromLatin1(HtmlColor(color)), light < 128000 ? QStringLiteral("white") : QStringLiteral("black"));
}

void setButtonFont(QPushButton *button, bool bold, bool italic, bool underline)
{
    QFont f = button->font();
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    button->setFont(f);
}

// A picture's name is taken only when it survives the page store's
// Windows-1252 text and can become a file name in the images folder.
bool writableInWin1252(const QString &name)
{
    // A name with a character outside Windows-1252 changes in the round trip and is refused;
    // clickFile tests this first so it can give its own message.
    return Win1252::toUnicode(Win1252::fromUnicode(name)) == name;
}

bool usableImageName(const QString &name)
{
    // Beyond the round trip, the encoded bytes must pass FileNames::isSafeName, which decides
    // whether they can be a file name in the images folder.
    return writableInWin1252(name) && FileNames::isSafeName(Win1252::fromUnicode(name));
}

bool isPicture(const QString &name)
{
    // Only the .gif and .jpg endings are offered, in any letter case; other picture types never
    // reach the list.
    return name.endsWith(QLatin1String(".gif"), Qt::CaseInsensitive)
           || name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive);
}

// Kept at the top of the folder list; activating it goes to the parent folder, and subFolders
// leaves it out.
const char *const ParentEntry = "[..]";

} // namespace

SectionOptionsDialog::SectionOptionsDialog(AppWindow *window, SectionOptions *owner)
    : QDialog(window), m_window(window), m_owner(owner)
{
    setObjectName(QStringLiteral("getfile"));
    setWindowTitle(QStringLiteral("Section Options"));
    // Only the title hint is given with CustomizeWindowHint, so the title bar has no close,
    // minimise or maximise buttons; Escape still reaches reject.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(10); // the layout was drawn for a small bold screen font
    f.setBold(true);
    // Set on the dialog, the font is inherited by every control that does not set its own.
    setFont(f);
    // The object name selector keeps the grey to the dialog itself rather than cascading the rule
    // into every child widget.
    setStyleSheet(QStringLiteral("QDialog#getfile { background-color: #C0C0C0; }"));
    // loadStep moves, fills and enables controls, so every control must exist before it runs.
    buildControls();
    loadStep();
}

SectionOptionsDialog::~SectionOptionsDialog() = default;

void SectionOptionsDialog::buildControls()
{
    // The starting size is the full options layout; browse_Click, addbut_Click and the page
    // background load resize it.
    setFixedSize(DialogSize.pixels());
    m_tap = new QWidget(this);
    m_tap->setObjectName(QStringLiteral("tap"));
    place(m_tap, Controls::tap);
    m_addsec = new QWidget(this);
    m_addsec->setObjectName(QStringLiteral("addsec"));
    place(m_addsec, Controls::addsec);
    // Shown only by addbut_Click, which hides tap in its place.
    m_addsec->hide();

    // The three helpers create a control on the given parent, name it, and place it from twips
    // with place().
    auto label = [](QWidget *parent, const char *name, const QString &text, const TwipRect &at) {
        auto *lab = new QLabel(text, parent);
        lab->setObjectName(QLatin1String(name));
        place(lab, at);
        return lab;
    };
    auto button = [](QWidget *parent, const QString &name, const QString &text, const TwipRect &at) {
        auto *b = new QPushButton(text, parent);
        b->setObjectName(name);
        // Without this a focused push button would become the dialog's default and take Enter from
        // OK.
        b->setAutoDefault(false);
        place(b, at);
        return b;
    };
    auto radio = [](QWidget *parent, const QString &name, const QString &text, const TwipRect &at) {
        auto *r = new QRadioButton(text, parent);
        r->setObjectName(name);
        place(r, at);
        return r;
    };

    // The image area.
    auto *imageArea = label(m_tap, "imageArea", QString(), Controls::imageArea);
    imageArea->setFrameShape(QFrame::Box);
    imageArea->setStyleSheet(QStringLiteral("background-color: #E0E0E0;"));
    m_imageHeading =
        label(m_tap, "imageHeading", QStringLiteral("Image and Shopping Cart Options"), Controls::imageHeading);
    m_cartshow = new QCheckBox(QStringLiteral("Shopping Cart"), m_tap);
    m_cartshow->setObjectName(QStringLiteral("cartshow"));
    place(m_cartshow, Controls::cartshow);
    m_browse = button(m_tap, QStringLiteral("browse"), QStringLiteral("Browse"), Controls::browse);
    m_delimg = button(m_tap, QStringLiteral("delimg"), QStringLiteral("Remove"), Controls::delimg);
    // Stays disabled until showOptions sets it from removeEnabled.
    m_delimg->setEnabled(false);
    m_alignmentLabel = label(m_tap, "alignmentLabel", QStringLiteral("Alignment"), Controls::alignmentLabel);
    m_imageAlignBox = new QWidget(m_tap);
    m_imageAlignBox->setObjectName(QStringLiteral("imageAlignBox"));
    place(m_imageAlignBox, Controls::imageAlignBox);
    // Button ids are the alignment indexes 0..2.
    auto *alignGroup = new QButtonGroup(this);
    const char *alignNames[3] = {"picleft", "piccent", "picright"};
    const char *alignTexts[3] = {"Left", "Center", "Right"};
    for (int i = 0; i < 3; ++i) {
        m_imageAlign[i] = radio(m_imageAlignBox, QLatin1String(alignNames[i]), QLatin1String(alignTexts[i]),
                                Controls::ImageAlign[i]);
        alignGroup->addButton(m_imageAlign[i], i);
    }
    m_imageNameLabel = label(m_tap, "imageNameLabel", QString(), Controls::imageNameLabel);
    m_imageNameLabel->setFrameShape(QFrame::Box);
    m_imageNameLabel->setStyleSheet(QStringLiteral("background-color: white;"));
    m_currentImagesLabel = label(m_tap, "currentImagesLabel", QStringLiteral("Current images on this page:"),
                                 Controls::currentImagesLabel);
    m_pictureList = new QListWidget(m_tap);
    m_pictureList->setObjectName(QStringLiteral("pictureList"));
    place(m_pictureList, Controls::pictureList);
    m_previewBox = new QWidget(m_tap);
    m_previewBox->setObjectName(QStringLiteral("previewBox"));
    m_previewBox->setAutoFillBackground(true);
    place(m_previewBox, Controls::previewBox);
    m_previewImage = new QLabel(m_previewBox);
    m_previewImage->setObjectName(QStringLiteral("previewImage"));
    // Unscaled: clickFile resizes the label to the picture's own size, and the preview box clips
    // whatever exceeds it.
    m_previewImage->setScaledContents(false);
    m_previewImage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The preview, folder list, places list and picture types label are hidden until the browser
    // layout shows them.
    m_previewBox->hide();
    m_folderList = new QListWidget(m_tap);
    m_folderList->setObjectName(QStringLiteral("folderList"));
    place(m_folderList, Controls::folderList);
    m_folderList->hide();
    m_placeList = new QComboBox(m_tap);
    m_placeList->setObjectName(QStringLiteral("placeList"));
    place(m_placeList, Controls::placeList);
    // The places list index of the place last shown is kept in m_lastDrive by setFolder and
    // choosePlace.
    m_placeList->addItems(Places::list());
    m_placeList->hide();
    m_pictureTypesLabel =
        label(m_tap, "pictureTypesLabel", QStringLiteral("*.gif; *.jpg"), Controls::pictureTypesLabel);
    m_pictureTypesLabel->setFrameShape(QFrame::Box);
    m_pictureTypesLabel->hide();

    // Kind, underline and the section buttons.
    m_sectionTypeBox = new QGroupBox(QStringLiteral("Section Type"), m_tap);
    m_sectionTypeBox->setObjectName(QStringLiteral("sectionTypeBox"));
    place(m_sectionTypeBox, Controls::sectionTypeBox);
    const char *kindNames[4] = {"normsec", "shopitem", "usein", "plain"};
    const char *kindTexts[4] = {"Design", "Shopping Item", "User Input", "Plain html"};
    // No button group here: the four kind buttons share the sectionTypeBox parent, so
    // auto-exclusivity keeps one checked.
    for (int i = 0; i < 4; ++i)
        m_kind[i] =
            radio(m_sectionTypeBox, QLatin1String(kindNames[i]), QLatin1String(kindTexts[i]), Controls::Kind[i]);
    m_unsec = new QCheckBox(QStringLiteral("Underline Section"), m_tap);
    m_unsec->setObjectName(QStringLiteral("unsec"));
    place(m_unsec, Controls::unsec);
    m_addbut = button(m_tap, QStringLiteral("addbut"), QStringLiteral("Add Section"), Controls::addbut);
    m_delbut = button(m_tap, QStringLiteral("delbut"), QStringLiteral("Delete Section"), Controls::delbut);
    m_linkbut = button(m_tap, QStringLiteral("linkbut"), QStringLiteral("Link Manager"), Controls::linkbut);
    m_ok = button(m_tap, QStringLiteral("okbut"), QStringLiteral("O K"), Controls::okbut);
    m_ok->setDefault(true);
    // OK starts disabled; showOptions sets it from the loaded state and each user change enables
    // it.
    m_ok->setEnabled(false);
    // Parented to the dialog, not tap, so it survives tap being hidden.
    m_cancel = button(this, QStringLiteral("Cancelbut"), QStringLiteral("Cancel"), Controls::Cancelbut);

    // Text options.
    auto *textOptionsLabel =
        label(m_tap, "textOptionsLabel", QStringLiteral("Text Options"), Controls::textOptionsLabel);
    auto *paragraphCountLabel =
        label(m_tap, "paragraphCountLabel", QStringLiteral("Number of Paragraphs"), Controls::paragraphCountLabel);
    auto *paragraphCountBox = new QWidget(m_tap);
    paragraphCountBox->setObjectName(QStringLiteral("paragraphCountBox"));
    place(paragraphCountBox, Controls::paragraphCountBox);
    for (int i = 0; i < 4; ++i)
        m_para[i] = radio(paragraphCountBox, QStringLiteral("para%1").arg(i), QString::number(i), Controls::Para[i]);
    m_rowAlignmentHint =
        label(m_tap, "rowAlignmentHint", QStringLiteral("Left Center Right"), Controls::rowAlignmentHint);
    // This small unbolded font is reused below for the arrow captions.
    QFont small = m_rowAlignmentHint->font();
    small.setPixelSize(9);
    small.setBold(false);
    m_rowAlignmentHint->setFont(small);
    for (int k = 0; k < 3; ++k) {
        Row &r = m_rows[k];
        const int top = RowTop[k];
        // Every control of row k gets the suffix "(k)" so its object name is unique across the
        // three rows.
        const QString ix = QStringLiteral("(%1)").arg(k);
        r.font = new QComboBox(m_tap);
        r.font->setObjectName(QStringLiteral("fontList") + ix);
        // Editable with NoInsert: typed text is recorded through editTextChanged but never added
        // to the list.
        r.font->setEditable(true);
        r.font->setInsertPolicy(QComboBox::NoInsert);
        r.font->setEditText(QStringLiteral("Arial"));
        // Focus on a font list triggers fillFontLists, which loads the system families once, on
        // first use rather than at build time.
        r.font->installEventFilter(this);
        place(r.font, RowControls::fontList.down(top));
        r.size = new QComboBox(m_tap);
        r.size->setObjectName(QStringLiteral("sizeList") + ix);
        r.size->setEditable(true);
        r.size->setInsertPolicy(QComboBox::NoInsert);
        // Sizes 1 to 7 are offered, with 3 shown until showOptions writes the row's own size text.
        for (int n = 1; n <= 7; ++n)
            r.size->addItem(QString::number(n));
        r.size->setEditText(QStringLiteral("3"));
        place(r.size, RowControls::sizeList.down(top));
        r.bold =
            button(m_tap, QStringLiteral("boldButton") + ix, QStringLiteral("B"), RowControls::boldButton.down(top));
        r.italic = button(m_tap, QStringLiteral("italicButton") + ix, QStringLiteral("I"),
                          RowControls::italicButton.down(top));
        r.underline =
            button(m_tap, QStringLiteral("underlineButton") + ix, QStringLiteral("U"),
                   RowControls::underlineButton.down(top));
        setButtonFont(r.bold, false, false, false);
        setButtonFont(r.italic, false, false, false);
        setButtonFont(r.underline, false, false, false);
        auto *panel = new QWidget(m_tap);
        panel->setObjectName(QStringLiteral("t1a") + ix);
        place(panel, RowControls::t1a.down(top));
        // A separate group per row, so choosing an alignment in one row leaves the other rows'
        // choices alone.
        auto *group = new QButtonGroup(this);
        const char *names[3] = {"t1l", "t1c", "t1r"};
        for (int a = 0; a < 3; ++a) {
            r.align[a] = radio(panel, QLatin1String(names[a]) + ix, QString(), RowControls::Align[a]);
            group->addButton(r.align[a], a);
        }
        // Row 0 uses FirstRowColorTop, a little lower than RowTop[0]; the other rows use their own
        // row top.
        const int colorTop = k == 0 ? FirstRowColorTop : top;
        r.foreColor =
            button(m_tap, QStringLiteral("tcol1") + ix, QStringLiteral("Font Color"), RowControls::tcol1.down(colorTop));
        r.backColor =
            button(m_tap, QStringLiteral("bcol1") + ix, QStringLiteral("Back Color"), RowControls::bcol1.down(colorTop));
        // The cover is raised over the row's controls; when visible it hides them on the grey
        // dialog background.
        r.cover = new QWidget(m_tap);
        r.cover->setObjectName(QStringLiteral("hideit") + ix);
        r.cover->setAutoFillBackground(true);
        r.cover->setStyleSheet(QStringLiteral("background-color: #C0C0C0;"));
        place(r.cover, Controls::hideit[k]);
        r.cover->raise();
    }

    // The Add New Section panel.
    m_pasteCheck = new QCheckBox(QStringLiteral("Paste section from clipboard"), m_addsec);
    m_pasteCheck->setObjectName(QStringLiteral("pasteCheck"));
    place(m_pasteCheck, Controls::pasteCheck);
    QFont plainFont = m_pasteCheck->font();
    // The paste check box is the one control on the panel drawn in the normal weight.
    plainFont.setBold(false);
    m_pasteCheck->setFont(plainFont);
    auto *icon = label(m_addsec, "picIcon", QString(), Controls::picIcon);
    icon->setPixmap(style()->standardIcon(QStyle::SP_FileDialogNewFolder).pixmap(32, 32));
    label(m_addsec, "addSectionHeading", QStringLiteral("Add New Section"), Controls::addSectionHeading);
    const char *arrowNames[4] = {"toleft", "up", "down", "toright"};
    // The four arrow characters match arrowNames in order: left, up, down, right.
    const char16_t arrowGlyphs[4] = {u'\u2190', u'\u2191', u'\u2193', u'\u2192'};
    const char *arrowLabels[4] = {"Left of current section", "Above current section", "Below current section",
                                  "Right of current section"};
    for (int i = 0; i < 4; ++i) {
        m_arrows[i] =
            button(m_addsec, QLatin1String(arrowNames[i]), QString(QChar(arrowGlyphs[i])), Controls::Arrows[i]);
        QFont af = m_arrows[i]->font();
        af.setPointSize(18);
        m_arrows[i]->setFont(af);
        auto *l = label(m_addsec, (QByteArray(arrowNames[i]) + "Label").constData(),
                        QLatin1String(arrowLabels[i]), Controls::ArrowLabels[i]);
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        l->setWordWrap(true);
        l->setFont(small);
        const QString name = QLatin1String(arrowNames[i]);
        // The arrow's name is captured so arrowClicked can choose the command from it.
        connect(m_arrows[i], &QPushButton::clicked, this, [this, name] { arrowClicked(name); });
    }

    // Handlers.
    for (int i = 0; i < 4; ++i)
        connect(m_kind[i], &QRadioButton::toggled, this, [this, i](bool on) {
            // showOptions and setParagraphCount check buttons in code with m_syncing set; without
            // this guard those changes would overwrite m_opts and enable OK. The !on check skips
            // the signal from the button that was unchecked.
            if (m_syncing || !on)
                return;
            m_opts.kind = std::array{KindOption::Design, KindOption::ShopItem, KindOption::UserInput,
                                     KindOption::PlainHtml}[i];
            enableOk();
        });
    for (int i = 0; i < 3; ++i)
        connect(m_imageAlign[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (m_syncing || !on)
                return;
            // The radio index is cast straight to ImageAlignOption, so the button order must
            // follow that enum's order.
            m_opts.imageAlignment = ImageAlignOption(i);
            enableOk();
        });
    for (int i = 0; i < 4; ++i)
        connect(m_para[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (m_syncing || !on)
                return;
            // Goes through setParagraphCount so the row covers follow the new count.
            setParagraphCount(i);
            enableOk();
        });
    connect(m_cartshow, &QCheckBox::toggled, this, [this](bool on) {
        if (m_syncing)
            return;
        m_opts.cartShow = on;
        enableOk();
    });
    connect(m_unsec, &QCheckBox::toggled, this, [this](bool on) {
        if (m_syncing)
            return;
        m_opts.underline = on;
        enableOk();
    });
    // Not part of m_opts and not synced: only the right arrow reads it, and loadStep resets it to
    // false.
    connect(m_pasteCheck, &QCheckBox::toggled, this, [this](bool on) { m_pasteFromClipboard = on; });
    for (int k = 0; k < 3; ++k) {
        Row &r = m_rows[k];
        // Each row's handlers write straight into m_opts.rows[k] through this pointer.
        ParagraphOptions *row = &m_opts.rows[std::size_t(k)];
        // Typing only records the text; OK is enabled by activated, by choosing an entry from a
        // list, not by editing.
        connect(r.font, &QComboBox::editTextChanged, this, [this, row](const QString &t) {
            if (!m_syncing)
                row->fontName = Win1252::fromUnicode(t);
        });
        connect(r.size, &QComboBox::editTextChanged, this, [this, row](const QString &t) {
            if (!m_syncing)
                row->sizeText = Win1252::fromUnicode(t);
        });
        // m_syncing is not checked here: activated comes only from the user, never from
        // setEditText.
        connect(r.font, &QComboBox::activated, this, [this] { enableOk(); });
        connect(r.size, &QComboBox::activated, this, [this] { enableOk(); });
        connect(r.bold, &QPushButton::clicked, this, [this, row, k] {
            row->bold = !row->bold;
            setButtonFont(m_rows[k].bold, row->bold, false, false);
            enableOk();
        });
        connect(r.italic, &QPushButton::clicked, this, [this, row, k] {
            row->italic = !row->italic;
            setButtonFont(m_rows[k].italic, false, row->italic, false);
            enableOk();
        });
        connect(r.underline, &QPushButton::clicked, this, [this, row, k] {
            row->underline = !row->underline;
            setButtonFont(m_rows[k].underline, false, false, row->underline);
            enableOk();
        });
        for (int a = 0; a < 3; ++a)
            connect(r.align[a], &QRadioButton::toggled, this, [this, row, a](bool on) {
                if (m_syncing || !on)
                    return;
                // Button index 0, 1, 2 becomes the stored alignment value AlignLeft, AlignCentre
                // or AlignRight.
                row->alignment = std::array{qint16(AlignLeft), qint16(AlignCentre), qint16(AlignRight)}[a];
                enableOk();
            });
        // Both colour buttons go through pickColor, which asks the owner's pickColor and updates
        // the row on a choice.
        connect(r.foreColor, &QPushButton::clicked, this, [this, k] { pickColor(k, false); });
        connect(r.backColor, &QPushButton::clicked, this, [this, k] { pickColor(k, true); });
    }
    connect(m_ok, &QPushButton::clicked, this, [this] { okbut_Click(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { Cancelbut_Click(); });
    connect(m_browse, &QPushButton::clicked, this, [this] { browse_Click(); });
    connect(m_delimg, &QPushButton::clicked, this, [this] { delimg_Click(); });
    connect(m_addbut, &QPushButton::clicked, this, [this] { addbut_Click(); });
    connect(m_delbut, &QPushButton::clicked, this, [this] { delbut_Click(); });
    connect(m_linkbut, &QPushButton::clicked, this, [this] { linkbut_Click(); });
    // The click step runs whenever the highlight moves to a file, by the
    // mouse or by the keys; a click on the file already highlighted runs it
    // as well.
    connect(m_pictureList, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem *> chosen = m_pictureList->selectedItems();
        if (chosen.size() != 1)
            return;
        // Marks that this press already ran the click step, so the itemClicked that follows does
        // not run it a second time.
        m_fileChosenSincePress = true;
        clickFile(chosen.front()->text());
    });
    // Runs the click step only when the press did not move the highlight, that is a click on the
    // file already highlighted.
    connect(m_pictureList, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (!m_fileChosenSincePress)
            clickFile(item->text());
        m_fileChosenSincePress = false;
    });
    // The viewport filter clears m_fileChosenSincePress on each mouse press, before the selection
    // can change.
    m_pictureList->viewport()->installEventFilter(this);
    connect(m_pictureList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { doubleClickFile(item->text()); });
    m_pictureList->installEventFilter(this);
    connect(m_folderList, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        const QString entry = item->text();
        // The parent is the path of the current folder: for example "/home/u/pics" becomes
        // "/home/u". Any other entry is joined onto the current folder.
        const QString target = entry == QLatin1String(ParentEntry) ? QFileInfo(m_opts.imageFolder).path()
                                                                   : QDir(m_opts.imageFolder).filePath(entry);
        setFolder(target);
    });
    connect(m_placeList, &QComboBox::activated, this, [this](int index) { choosePlace(index); });
    // A press on any of these labels goes through eventFilter and hides the preview, as a click
    // away from the file list does.
    for (QLabel *l : {m_imageNameLabel, m_pictureTypesLabel, m_imageHeading, m_rowAlignmentHint, textOptionsLabel,
                      paragraphCountLabel, m_alignmentLabel, m_currentImagesLabel, imageArea, m_previewImage})
        l->installEventFilter(this);
    m_sectionTypeBox->installEventFilter(this);
    m_imageAlignBox->installEventFilter(this);
    // The background of the paragraph-count panel, between its buttons.
    paragraphCountBox->installEventFilter(this);
}

// ---------------------------------------------------------------------------
// Load step and the state shown

void SectionOptionsDialog::loadStep()
{
    const ProgramState &state = m_window->state();
    const Page &page = m_window->page();
    const QRect main = m_window->frameGeometry();
    // The left edge is the main window's left plus 360 twips in pixels; the top stays as it is
    // when positive, else 525 twips.
    move(main.left() + px(BesideMainLeft), pos().y() > 0 ? pos().y() : px(FirstTop));
    // Remembers which section the dialog was opened for.
    m_openedSection = state.currentSection;
    // Clears any new section index left over, before the options are read.
    m_window->state().newSectionIndex = Slots::NoNewSection;
    m_pasteFromClipboard = false;
    // Every control shown is filled from this state, and the handlers write their changes back
    // into it.
    m_opts = OpenSectionOptions(page, state);
    QPalette pal = m_previewBox->palette();
    // The preview box takes the page's background colour, so a picture is previewed on the colour
    // it will stand on.
    pal.setColor(QPalette::Window, QColor(HtmlColor(page.settings.backgroundColor).constData()));
    m_previewBox->setPalette(pal);

    const int slot = state.currentSection;
    // The page background picker reuses the browser's sizes and places, but sets its mode directly
    // and hides the image alignment, cart check box and alignment label.
    if (slot == Slots::PageBackground) {
        m_mode = Mode::PageBackground;
        setWindowTitle(QStringLiteral("Load Image File"));
        place(m_tap, BrowserControls::Background);
        setFixedSize(BrowserOuterSize.pixels() - WindowFrame);
        place(m_cancel, BrowserControls::Cancelbut);
        place(m_ok, BrowserControls::okbut);
        place(m_rows[0].cover, BrowserControls::hideit0);
        m_imageAlignBox->hide();
        m_cartshow->hide();
        m_imageHeading->setText(QStringLiteral("Tile Background Image"));
        m_alignmentLabel->hide();
    } else if (Page::isSlot(slot)) {
        // The row alignment hint stays only when paragraph 1 of the slot is visible.
        if (!page.slot(slot).paragraph(1).visible)
            m_rowAlignmentHint->hide();
        // The arrows and Delete Section are enabled only as addSectionButtons allows for this
        // slot; for other values of currentSection they keep their built state.
        const AddSectionButtons b = addSectionButtons(page, slot);
        m_arrows[0]->setEnabled(b.left);
        m_arrows[1]->setEnabled(b.up);
        m_arrows[2]->setEnabled(b.down);
        m_arrows[3]->setEnabled(b.right);
        m_delbut->setEnabled(b.deleteSection);
    }
    // The folder lists start from m_opts.imageFolder; an error there only leaves them empty.
    fillFolderLists();
    showOptions();
}

void SectionOptionsDialog::showOptions()
{
    // Every handler returns early while m_syncing is set, so filling the controls changes neither
    // m_opts nor OK.
    m_syncing = true;
    const SectionOptionsState &o = m_opts;
    // Auto-exclusivity is lifted around the setChecked calls, because a checked exclusive radio
    // button cannot be unchecked in code; a kind that matches none of the four would otherwise
    // leave one shown.
    for (auto *b : m_kind)
        b->setAutoExclusive(false);
    m_kind[0]->setChecked(o.kind == KindOption::Design);
    m_kind[1]->setChecked(o.kind == KindOption::ShopItem);
    m_kind[2]->setChecked(o.kind == KindOption::UserInput);
    m_kind[3]->setChecked(o.kind == KindOption::PlainHtml);
    for (auto *b : m_kind)
        b->setAutoExclusive(true);
    m_cartshow->setChecked(o.cartShow);
    m_unsec->setChecked(o.underline);
    // The stored alignment enum indexes the three radio buttons directly.
    m_imageAlign[int(o.imageAlignment)]->setChecked(true);
    for (int k = 0; k < 3; ++k) {
        Row &r = m_rows[k];
        const ParagraphOptions &row = o.rows[std::size_t(k)];
        r.font->setEditText(Win1252::toUnicode(row.fontName));
        r.size->setEditText(Win1252::toUnicode(row.sizeText));
        setButtonFont(r.bold, row.bold, false, false);
        setButtonFont(r.italic, false, row.italic, false);
        setButtonFont(r.underline, false, false, row.underline);
        // Maps the stored alignment back to a button: AlignCentre to 1, AlignRight to 2, any other
        // value to 0 (Left).
        const int a = row.alignment == AlignCentre ? 1 : row.alignment == AlignRight ? 2 : 0;
        r.align[a]->setChecked(true);
        r.foreColor->setStyleSheet(colorStyle(row.foreColor));
        r.backColor->setStyleSheet(colorStyle(row.backColor));
    }
    // Cleared before setParagraphCount, which sets and clears the flag on its own.
    m_syncing = false;
    setParagraphCount(o.paragraphCount);
    m_imageNameLabel->setText(Win1252::toUnicode(o.imageName));
    m_delimg->setEnabled(o.removeEnabled);
    // OK starts in whatever state the loaded options say.
    setOkEnabled(o.okEnabled);
}

void SectionOptionsDialog::setParagraphCount(int count)
{
    // The count is stored even when negative; the buttons then all show unchecked.
    m_opts.paragraphCount = count;
    m_syncing = true;
    for (auto *b : m_para)
        b->setAutoExclusive(false);
    for (int i = 0; i < 4; ++i)
        m_para[i]->setChecked(i == count);
    for (auto *b : m_para)
        b->setAutoExclusive(true);
    m_syncing = false;
    // A negative count leaves the covers and the hint as they were.
    if (count < 0)
        return;
    for (int k = 0; k < 3; ++k)
        m_rows[k].cover->setVisible(k >= count || (k == 0 && m_mode == Mode::PageBackground));
    // The Left Center Right hint shows only when at least one row is open.
    m_rowAlignmentHint->setVisible(count > 0);
}

void SectionOptionsDialog::setOkEnabled(bool on)
{
    // Kept in the state as well as on the button, so showOptions can restore it.
    m_opts.okEnabled = on;
    m_ok->setEnabled(on);
}

void SectionOptionsDialog::setImageName(const QByteArray &name)
{
    m_opts.imageName = name;
    m_imageNameLabel->setText(Win1252::toUnicode(name));
    // OK is enabled exactly when a name is set; clearing the name, as setFolder, choosePlace and
    // Cancel do, disables it.
    setOkEnabled(!name.isEmpty());
}

// ---------------------------------------------------------------------------
// Modes

void SectionOptionsDialog::setMode(Mode mode)
{
    // Only records the mode; setParagraphCount reads it for the first row's cover.
    m_mode = mode;
}

void SectionOptionsDialog::addbut_Click()
{
    // tap is hidden rather than moved; there is no way back to it from this panel, only an arrow,
    // Cancel or closing.
    m_tap->hide();
    m_addsec->show();
    place(m_cancel, AddSectionCancelbut);
    // The client area shrinks to the panel's outer size less the frame, and the dialog keeps its
    // top while its left is set beside the main window again.
    setFixedSize(AddSectionOuterSize.pixels() - WindowFrame);
    move(m_window->frameGeometry().left() + px(BesideMainLeft), y());
    setMode(Mode::AddSection);
}

void SectionOptionsDialog::browse_Click()
{
    m_imageAlignBox->hide();
    m_imageHeading->setText(QStringLiteral("Load Image File"));
    setWindowTitle(QStringLiteral("Quillmarket Image Browser"));
    place(m_tap, BrowserControls::tap);
    setFixedSize(BrowserOuterSize.pixels() - WindowFrame);
    place(m_cancel, BrowserControls::Cancelbut);
    place(m_ok, BrowserControls::okbut);
    m_cancel->raise();
    // The first row's cover moves over the lower left corner of the browser and is raised above
    // anything placed there.
    place(m_rows[0].cover, BrowserControls::hideit0);
    m_rows[0].cover->show();
    m_rows[0].cover->raise();
    m_delimg->hide();
    m_cartshow->hide();
    m_browse->hide();
    place(m_imageNameLabel, BrowserControls::imageNameLabel);
    place(m_pictureList, BrowserControls::pictureList);
    place(m_folderList, BrowserControls::folderList);
    place(m_previewBox, BrowserControls::previewBox);
    m_alignmentLabel->hide();
    m_currentImagesLabel->hide();
    m_pictureTypesLabel->show();
    m_placeList->show();
    m_folderList->show();
    m_ok->raise();
    setMode(Mode::ImageBrowser);

    // Start at the last folder a picture came from (or the nearest folder of
    // it that still exists), else in the place that holds the work root.
    QString start = Places::existingFolder(m_window->state().lastFolder);
    // With no usable last folder, the home folder is the start unless a place holds the work root.
    if (start.isEmpty()) {
        const QString root = m_window->state().work.workRoot();
        start = QDir::homePath();
        // Picks the longest place that holds the root: with places "/" and "/home" and a root of
        // "/home/u/work", "/home" is chosen.
        int best = -1;
        for (int i = 0; i < m_placeList->count(); ++i) {
            const QString p = m_placeList->itemText(i);
            if (Places::holds(p, root) && (best < 0 || p.size() > m_placeList->itemText(best).size()))
                best = i;
        }
        if (best >= 0)
            start = m_placeList->itemText(best);
    }
    // If the start folder cannot be read, setFolder refuses it and the lists keep what they showed
    // before.
    setFolder(start); // and the place that holds it
}

// ---------------------------------------------------------------------------
// The image browser

bool SectionOptionsDialog::isImagesFolderPath(const QString &folder) const
{
    const WorkFolder &work = m_window->state().work;
    // Compared after cleanPath, so "…/images/" and "…/images" count as the same folder; an invalid
    // work has no images folder.
    return work.isValid() && QDir::cleanPath(folder) == QDir::cleanPath(work.imagesPath());
}

bool SectionOptionsDialog::listFolder(const QString &folder, QStringList *folders, QStringList *pictures,
                                      QString *error) const
{
    folders->clear();
    pictures->clear();
    QStringList files;
    // Only the images folder listing can fail; any other folder that does not exist gives two
    // empty lists and true.
    if (isImagesFolderPath(folder)) {
        // Through the working folder: a link in the images folder's place
        // shows nothing of where it leads.
        if (!WorkImages::list(m_window->state().work, &files, folders, error))
            return false;
        folders->sort(Qt::CaseInsensitive);
        files.sort(Qt::CaseInsensitive);
        // The parent entry goes first, ahead of the sorted folders.
        folders->prepend(QLatin1String(ParentEntry));
    } else {
        const QDir dir(folder);
        if (!dir.exists())
            return true;
        // A root folder has no parent entry.
        if (!dir.isRoot())
            *folders << QLatin1String(ParentEntry);
        *folders << dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
        files = dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    }
    // Both branches feed the same filter: only .gif and .jpg files become pictures.
    for (const QString &name : std::as_const(files)) {
        if (isPicture(name))
            *pictures << name;
    }
    return true;
}

void SectionOptionsDialog::fillFolderLists()
{
    // An images folder that cannot be listed lists nothing here; the
    // browser's change of folder tells why.
    QStringList folders, pictures;
    // The error, if any, is dropped here; the lists just stay empty.
    listFolder(m_opts.imageFolder, &folders, &pictures);
    showFolderLists(folders, pictures);
}

void SectionOptionsDialog::showFolderLists(const QStringList &folders, const QStringList &pictures)
{
    m_folderList->clear();
    m_pictureList->clear();
    m_folderList->addItems(folders);
    m_pictureList->addItems(pictures);
}

bool SectionOptionsDialog::setFolder(const QString &folder)
{
    const QFileInfo info(folder);
    // An unreadable or missing folder is refused without a message, and nothing shown changes.
    if (!info.isDir() || !info.isReadable() || !QDir(folder).isReadable())
        return false;
    // The absolute, cleaned path is what is listed, stored and compared with the places.
    const QString shown = QDir::cleanPath(info.absoluteFilePath());
    QStringList folders, pictures;
    QString error;
    if (!listFolder(shown, &folders, &pictures, &error)) {
        // The images folder is read through the working folder, as every
        // other command reads it: one that is not the folder's own is refused.
        UserDialogs::instance().message(this, error, UserDialogs::WarningIcon);
        return false;
    }
    m_opts.imageFolder = shown;
    // A new folder drops the picture chosen, which also disables OK until another is clicked.
    setImageName(QByteArray());
    showFolderLists(folders, pictures);
    // The places list shows the place that holds the folder shown.
    int holder = -1;
    // The longest place that holds the folder wins, as in browse_Click.
    for (int i = 0; i < m_placeList->count(); ++i) {
        const QString p = m_placeList->itemText(i);
        if (Places::holds(p, m_opts.imageFolder) && (holder < 0 || p.size() > m_placeList->itemText(holder).size()))
            holder = i;
    }
    if (holder >= 0) {
        m_placeList->setCurrentIndex(holder);
        // Keeping m_lastDrive in step lets choosePlace tell a real change of place from the one
        // already shown.
        m_lastDrive = holder;
    }
    return true;
}

QStringList SectionOptionsDialog::places() const
{
    QStringList list;
    for (int i = 0; i < m_placeList->count(); ++i)
        list << m_placeList->itemText(i);
    return list;
}

void SectionOptionsDialog::choosePlace(int index)
{
    // Like a drive list, the places list reacts only to a real change.
    if (index < 0 || index >= m_placeList->count() || index == m_lastDrive)
        return;
    // The list is set first, so a refused place can be put back to m_lastDrive below.
    m_placeList->setCurrentIndex(index);
    setImageName(QByteArray());
    if (!setFolder(m_placeList->itemText(index))) {
        // A place that cannot be read: back to the one shown before.
        m_placeList->setCurrentIndex(m_lastDrive);
        return;
    }
    // Only a place that could be read becomes the last one shown.
    m_lastDrive = index;
}

QStringList SectionOptionsDialog::files() const
{
    QStringList list;
    for (int i = 0; i < m_pictureList->count(); ++i)
        list << m_pictureList->item(i)->text();
    return list;
}

QStringList SectionOptionsDialog::subFolders() const
{
    QStringList list;
    for (int i = 0; i < m_folderList->count(); ++i) {
        // The parent entry is not a sub-folder and is left out.
        if (m_folderList->item(i)->text() != QLatin1String(ParentEntry))
            list << m_folderList->item(i)->text();
    }
    return list;
}

bool SectionOptionsDialog::clickFile(const QString &name)
{
    // Checked on its own so the message can name the character set problem; nothing changes when
    // refused.
    if (!writableInWin1252(name)) {
        UserDialogs::instance().message(
            this, QStringLiteral("The name of this picture cannot be written in the Windows-1252 character set "
                                 "that pages keep image names in: ") + Win1252::shownInMessage(name)
                      + QStringLiteral("\nPlease give the file a name made of Windows-1252 characters only."),
            UserDialogs::WarningIcon);
        return false;
    }
    // Refused names keep the previous image name and preview.
    if (!usableImageName(name)) {
        UserDialogs::instance().message(
            this, QStringLiteral("The name of this picture cannot be used for a web page image: ")
                      + Win1252::shownInMessage(name)
                      + QStringLiteral("\nPlease give the file a name without \"\\\", \":\" or control characters."),
            UserDialogs::WarningIcon);
        return false;
    }
    // The stored name is the Windows-1252 bytes that the page store and the working folder use.
    setImageName(Win1252::fromUnicode(name));
    QPixmap preview;
    // A picture in the images folder is read through the working folder's read, as the section
    // will draw it; any other folder's picture is loaded from its path on disk.
    if (isImagesFolderPath(m_opts.imageFolder)) {
        // Read through the working folder, as the section will draw it.
        const WorkFileRead read = m_window->state().work.read(WorkFolder::imageInFolder(Win1252::fromUnicode(name)));
        if (read.status == WorkFileRead::Status::Read)
            preview.loadFromData(read.bytes);
    } else {
        preview.load(QDir(m_opts.imageFolder).filePath(name));
    }
    // A picture that cannot be decoded still becomes the image name; the preview is replaced only
    // by one that loads.
    if (!preview.isNull()) {
        m_previewImage->setPixmap(preview);
        m_previewImage->resize(preview.size());
    }
    // Narrows the file list to sit beside the preview; fileListLostFocus widens it again.
    if (m_pictureList->width() != px(PictureListBesidePreview))
        m_pictureList->resize(px(PictureListBesidePreview), m_pictureList->height());
    m_previewBox->show();
    m_previewBox->raise();
    enableOk();
    return true;
}

void SectionOptionsDialog::doubleClickFile(const QString &name)
{
    // OK runs only for a name clickFile accepted.
    if (clickFile(name))
        okbut_Click();
}

void SectionOptionsDialog::fileListLostFocus()
{
    m_previewBox->hide();
    // The list goes back to full width only on the main layout, where the folder list is hidden;
    // in the browser it stays narrow beside the folder list.
    if (m_folderList->isHidden())
        m_pictureList->resize(px(Controls::pictureList.width), m_pictureList->height());
}

bool SectionOptionsDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Focus leaving the picture list hides the preview.
    if (watched == m_pictureList && event->type() == QEvent::FocusOut)
        fileListLostFocus();
    else if (watched == m_pictureList->viewport()) {
        // Presses on the list's viewport are handled here only to reset the flag; they do not hide
        // the preview.
        if (event->type() == QEvent::MouseButtonPress)
            m_fileChosenSincePress = false; // the press that follows may move the highlight
    }
    else if (event->type() == QEvent::MouseButtonPress && qobject_cast<QWidget *>(watched)
             && watched != m_pictureList && !qobject_cast<QComboBox *>(watched))
        fileListLostFocus();
    else if (event->type() == QEvent::FocusIn && qobject_cast<QComboBox *>(watched))
        fillFontLists();
    // Every event is passed on; the filter never consumes one.
    return QDialog::eventFilter(watched, event);
}

void SectionOptionsDialog::fillFontLists()
{
    // Runs once per dialog; later focus changes do nothing.
    if (m_fontsFilled)
        return;
    m_fontsFilled = true;
    QStringList families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);
    // m_syncing keeps the editTextChanged signals from addItems and setEditText from writing the
    // rows' font names again.
    m_syncing = true;
    for (Row &r : m_rows) {
        const QString text = r.font->currentText();
        // addItems can change the edit text, so the text saved beforehand is put back.
        r.font->addItems(families);
        r.font->setEditText(text);
    }
    m_syncing = false;
}

// ---------------------------------------------------------------------------
// Colours

void SectionOptionsDialog::pickColor(int k, bool background)
{
    ParagraphOptions &row = m_opts.rows[std::size_t(k)];
    // Works on one colour of row k: its background colour when background is set, else its text
    // colour.
    const qint32 current = background ? row.backColor : row.foreColor;
    const QString heading = background ? QStringLiteral("Paragraph Background Color") : QStringLiteral("Text Color");
    std::optional<qint32> transparent;
    // Only the background colour offers transparent, given as the page's background colour.
    if (background)
        transparent = m_window->page().settings.backgroundColor;
    // The owner's pickColor is used so tests can put their own selector in its place.
    const std::optional<qint32> chosen = m_owner->pickColor(this, heading, current, transparent);
    // An empty result means the selector was cancelled: nothing changes and OK is not enabled.
    if (!chosen)
        return;
    (background ? row.backColor : row.foreColor) = *chosen;
    (background ? m_rows[k].backColor : m_rows[k].foreColor)->setStyleSheet(colorStyle(*chosen));
    enableOk();
}

// ---------------------------------------------------------------------------
// OK, Cancel, Remove, links and the section commands

namespace {
// One message for one press of a button, however many files failed: the
// first reason is shown. Nothing when every write reached the disk.
void reportWriteError(QWidget *parent, const QString &error)
{
    // An empty error means every write reached the disk, so nothing is shown.
    if (error.isEmpty())
        return;
    UserDialogs::instance().message(
        parent, QStringLiteral("The section could not be saved in the working folder: %1").arg(error),
        UserDialogs::WarningIcon);
}

// An OK that changed nothing says why, once.
void reportRefusal(QWidget *parent, const QString &error)
{
    // Shown once per refused command, naming the first reason given.
    UserDialogs::instance().message(parent, QStringLiteral("The section options were not applied: %1").arg(error),
                                    UserDialogs::WarningIcon);
}
} // namespace

void SectionOptionsDialog::refuse(const QString &readError, const QString &pictureError)
{
    // The dialog the user sees keeps the picture chosen, and every other
    // choice: another picture, or OK again once the images folder takes it.
    if (readError.isEmpty() && isVisible()) {
        // A picture error with the dialog still on screen leaves it open with every choice kept,
        // so the user can pick another picture.
        reportRefusal(this, pictureError);
        return;
    }
    // The main window is taken before Cancel, because Cancel unloads the dialog; the message then
    // goes to the main window.
    QWidget *window = m_window;
    Cancelbut_Click();
    reportRefusal(window, readError.isEmpty() ? pictureError : readError);
}

void SectionOptionsDialog::okbut_Click()
{
    // The wait cursor lasts until the function returns, over the commit and the unload.
    WaitCursor wait;
    ProgramState &state = m_window->state();
    // The commit can move currentSection; it is put back whether the commit succeeds or is
    // refused.
    const qint16 saved = state.currentSection;
    // The editor is hidden before the commit changes the page.
    m_owner->hideEditor();
    QString writeError, readError, pictureError;
    // A false result means nothing was applied: the reason comes back in readError or
    // pictureError, while writeError reports writes that failed after the change.
    if (!CommitSectionOptions(m_window->page(), state, m_opts, m_window->measurer(), m_owner->layoutHooks(),
                              &writeError, &readError, &pictureError)) {
        state.currentSection = saved;
        refuse(readError, pictureError);
        return;
    }
    // finishOk runs while the dialog is still loaded, before unload.
    finishOk();
    state.currentSection = saved;
    // The main window is kept in a local, since unload may remove the dialog; the write error is
    // then shown over it.
    QWidget *window = m_window;
    m_owner->unload();
    reportWriteError(window, writeError);
}

void SectionOptionsDialog::finishOk()
{
    // The openParagraph hook is optional; when it is set, it is called with 0 and 2.
    if (m_window->hooks().openParagraph)
        m_window->hooks().openParagraph(0, 2);
    m_owner->hideEditor();
    // The page type is worked out again from the page as it now stands.
    m_window->pageType() = SetPageType(m_window->page());
}

void SectionOptionsDialog::Cancelbut_Click()
{
    // Clearing the name also disables OK.
    setImageName(QByteArray());
    m_owner->unload();
    // Any paste that was waiting is dropped once the dialog has unloaded.
    m_window->state().pastePending = NoPaste;
}

void SectionOptionsDialog::reject()
{
    // Escape or closing goes through Cancel, so the dialog is unloaded rather than merely hidden.
    Cancelbut_Click();
}

void SectionOptionsDialog::delimg_Click()
{
    ProgramState &state = m_window->state();
    // For the page background the image is removed without the wait cursor or the error reports,
    // and the design window is refreshed before unloading.
    if (state.currentSection == Slots::PageBackground) {
        RemoveSectionImage(m_window->page(), state, m_opts, m_window->measurer(), m_owner->layoutHooks());
        // Only when a design window is open.
        if (DesignWindow *design = m_window->designWindow())
            design->refresh();
        m_owner->unload();
        return;
    }
    WaitCursor wait;
    // A section image removal follows the OK path: hide the editor, remove, refuse on failure,
    // finish and unload.
    m_owner->hideEditor();
    QString writeError, readError, pictureError;
    if (!RemoveSectionImage(m_window->page(), state, m_opts, m_window->measurer(), m_owner->layoutHooks(),
                            &writeError, &readError, &pictureError)) {
        refuse(readError, pictureError);
        return;
    }
    finishOk();
    AppWindow *window = m_window;
    m_owner->unload();
    // After unload the first section becomes current, and the sections are laid out again.
    state.currentSection = 0;
    window->layoutSections();
    reportWriteError(window, writeError);
}

void SectionOptionsDialog::linkbut_Click()
{
    enableOk();
    // The link manager gets the picture chosen in the dialog, which decides whether its image link
    // field is enabled.
    m_owner->showLinkManager(m_opts.imageName);
}

void SectionOptionsDialog::delbut_Click()
{
    // An empty command makes the button do nothing, and the dialog stays open.
    if (!m_owner->commands.deleteSection)
        return;
    // Hidden before the command runs, so the dialog is off screen while the page changes.
    hide();
    WaitCursor wait;
    m_owner->commands.deleteSection(m_window->page(), m_window->state(), m_window->measurer());
    m_owner->unload();
}

void SectionOptionsDialog::arrowClicked(const QString &arrow)
{
    const AddSectionCommands &c = m_owner->commands;
    ProgramState &state = m_window->state();
    Page &page = m_window->page();
    const TextMeasurer &measurer = m_window->measurer();
    // The right insert takes the paste check box, and may paste at once instead of leaving a paste
    // pending.
    if (arrow == QLatin1String("toright")) {
        if (!c.right)
            return;
        hide();
        WaitCursor wait;
        bool pastedNow = false;
        // The right insert writes to pastedNow only when it pasted during the call.
        c.right(page, state, measurer, m_pasteFromClipboard, &pastedNow);
        m_owner->unload();
        // A paste done now is not left pending for later.
        if (pastedNow)
            state.pastePending = NoPaste;
        return;
    }
    // "down" maps to below, "up" to above, and any other name, that is "toleft", to left.
    const AddSectionCommands::Insert &insert = arrow == QLatin1String("down") ? c.below
                                               : arrow == QLatin1String("up") ? c.above
                                                                              : c.left;
    if (!insert)
        return;
    hide();
    WaitCursor wait;
    QString writeError;
    const int current = state.currentSection;
    // Only a down insert that appends under the last section applies the dialog's options first;
    // for the other arrows those options are dropped with the dialog.
    if (arrow == QLatin1String("down") && Page::isSlot(current)
        && SectionArrangement::InsertBelowAppends(page, current)) {
        // A section added under the last one moves nothing: the options
        // changed in the dialog before the arrow reach the section first.
        // A picture they cannot take in stops the command: nothing is added.
        const qint16 busy = state.busyState;
        // The section is marked busy while the options are applied, and the earlier busy state is
        // put back afterwards.
        state.busyState = Busy;
        QString pictureError;
        const bool applied =
            ApplySectionOptions(page, state, m_opts, measurer, m_owner->layoutHooks(), &writeError, &pictureError);
        state.busyState = busy;
        // Applying may move currentSection; the insert must run from the section the arrow was
        // pressed on.
        state.currentSection = qint16(current);
        // A refused picture stops the command before anything is inserted; the dialog is unloaded
        // and the reason shown over the main window.
        if (!applied) {
            QWidget *window = m_window;
            m_owner->unload();
            UserDialogs::instance().message(window, QStringLiteral("The section was not added: %1").arg(pictureError),
                                            UserDialogs::WarningIcon, QStringLiteral("Add Section"));
            return;
        }
    }
    // Write errors come only from the options applied above; the insert's own result is not
    // checked here.
    insert(page, state, measurer);
    QWidget *window = m_window;
    m_owner->unload();
    // Empty unless applying the options failed to write a file.
    reportWriteError(window, writeError);
}
