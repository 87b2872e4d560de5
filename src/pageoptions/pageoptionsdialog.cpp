/*
 * Holds the Page Options dialog, with at most one of them loaded through s_loaded; load() either
 * reuses it or replaces it. Options mode shows the grey settings panel. New-page mode hides the
 * panel and offers OK, Cancel and a template. Rename mode shrinks the options layout to the
 * panel's corner and turns Close into OK. formLoad fills the controls from the page settings and
 * resets the new-page source. The controls write colours to the page at once; Close writes the
 * rest through writeHolders and then carries out a pending rename. Name checks, page creation and
 * renames go through m_pages; form-action changes go through FormAction. The stay-on-top state is
 * released around every modal window the dialog opens.
 */
#include "pageoptions/pageoptionsdialog.h"

#include "appwindow/appwindow.h"
#include "design/designwindow.h"
#include "dialogs/userdialogs.h"
#include "editing/editrules.h"
#include "model/constants.h"
#include "model/htmlcolor.h"
#include "model/sectionfiles.h"
#include "model/win1252.h"
#include "pageoptions/cartlibrarycheck.h"
#include "pageoptions/currencies.h"
#include "pageoptions/pagenaming.h"
#include "platform/windowdecorations.h"
#include "widgets/twiprect.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QMoveEvent>
#include <QWindow>
#include <QSignalBlocker>

// A QPointer, so it reads null once the dialog is deleted, even if the deletion did not go through
// unload().
QPointer<PageOptionsDialog> PageOptionsDialog::s_loaded;

namespace {

// Where the controls stand (twips). Those from deleteButton on lie on the settings
// panel and are placed inside it.
namespace Controls {
//                                           left   top  width height
constexpr TwipRect nameLabel               {  120,  120, 3615,  255};
constexpr TwipRect nameBox                 {  120,  360, 3615,  330};
constexpr TwipRect okButton                { 2400,  840, 1335,  300};
constexpr TwipRect cancelButton            { 2400, 1200, 1335,  300};
constexpr TwipRect templateButton          {  120,  840, 2175,  660};
// The panel starts at 390, within the name box's span of 360 to 690. It covers OK, Cancel and the
// template button at 840 and below, which is why options mode can hide them behind it.
constexpr TwipRect settingsPanel           {  120,  390, 8865, 4005};
constexpr TwipRect deleteButton            {    0,  480, 1815,  375};
constexpr TwipRect renameCancelButton      {   90,  450, 1695,  495};
constexpr TwipRect TitleLabel              {  120,  990, 3300,  225};
constexpr TwipRect pagetit                 {  120, 1215, 3300,  615};
constexpr TwipRect DescriptionLabel        {  120, 1905, 3300,  225};
constexpr TwipRect dscribe                 {  120, 2130, 3300,  615};
constexpr TwipRect MetaNamesLabel          {  120, 2820, 3300,  225};
constexpr TwipRect mnames                  {  120, 3045, 3300,  615};
constexpr TwipRect qtybox                  { 3720,  120, 3300,  255};
constexpr TwipRect WidthLabel              { 3720,  510,  540,  225};
constexpr TwipRect wideness                { 4260,  465,  855,  300};
constexpr TwipRect wysiwyg                 { 5235,  495,  900,  255};
constexpr TwipRect LinkLabel               { 3720,  915,  450,  225};
constexpr TwipRect linkcol                 { 4260,  870,  480,  300};
constexpr TwipRect VlinkLabel              { 4920,  915,  510,  225};
constexpr TwipRect vlinkcol                { 5430,  870,  480,  300};
constexpr TwipRect backgroundColorButton   { 7080,   60, 1665,  375};
constexpr TwipRect backgroundPictureButton { 7080,  480, 1665,  375};
constexpr TwipRect formaction              { 3720, 1260, 5025,  600};
constexpr TwipRect EmailLabel              { 3720, 1965, 2190,  225};
constexpr TwipRect emailadr                { 5910, 1920, 2835,  300};
constexpr TwipRect ScriptLabel             { 3720, 2325, 2100,  225};
constexpr TwipRect script                  { 5910, 2280, 2835,  315};
constexpr TwipRect subjectLabel            { 3720, 2685, 2100,  225};
constexpr TwipRect mailsubject             { 5910, 2640, 2835,  300};
constexpr TwipRect CurrencyLabel           { 3720, 3045, 2100,  225};
constexpr TwipRect qmcurr                  { 5910, 3000, 2835,  315};
constexpr TwipRect closeButton             { 6750, 3510, 1695,  495};
// In rename mode Close moves into the panel's corner that stays in sight.
constexpr TwipRect closeButtonRenaming     { 1890,  450, 1695,  495};
} // namespace Controls

// The option buttons' margin inside the "Form Action" frame.
constexpr int FormActionMargin = 90;

// The dialog's client size in each mode.
constexpr TwipSize OptionsSize{9105, 4515};
// In new-page mode the lowest controls end at 1500 (Cancel at 1200 + 300, template at 840 + 660),
// which leaves 120 twips below them.
constexpr TwipSize NewPageSize{3810, 1620};
// Rename mode keeps the panel but shows only its corner. The panel's top of 390 plus rename
// Cancel's 450 + 495 ends at 1335, and OK ends at 120 + 1890 + 1695 = 3705, both inside 3810 by
// 1365.
constexpr TwipSize RenameSize{3810, 1365};

// Where a load places the dialog, from the main window's top left corner.
constexpr int BesideMainLeft = 360;
// These are twips; placeBesideMain converts them with px() before it moves the dialog.
constexpr int BesideMainTop = 1200;

// Page-store texts keep CR LF line breaks; the boxes show plain line breaks.
QString toBox(const QByteArray &bytes)
{
    QString text = Win1252::toUnicode(bytes);
    // A lone "\r" is left in the text; only CR LF pairs become single line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

QByteArray fromMultiLineBox(const QString &text)
{
    QString t = text;
    // CR LF is folded to LF first so existing pairs do not double: "a\r\nb" becomes "a\nb" and
    // then "a\r\nb" again, not "a\r\r\nb".
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return Win1252::fromUnicode(t);
}

QString hexText(qint32 color)
{
    // The first character of the HtmlColor text is dropped here; setSwatchColor writes its own "#"
    // in front of the result.
    return QString::fromLatin1(HtmlColor(color).mid(1));
}

} // namespace

// ---------------------------------------------------------------------------
// Entry points

PageOptionsDialog *PageOptionsDialog::loaded()
{
    // Null when no dialog is loaded or the loaded one has been deleted.
    return s_loaded.data();
}

PageOptionsDialog *PageOptionsDialog::load(AppWindow *main)
{
    // The loaded dialog is reused only for the same main window and only while it is not
    // unloading. A dialog whose deleteLater is pending is replaced.
    if (s_loaded && s_loaded->m_main == main && !s_loaded->m_unloaded)
        return s_loaded.data();
    // A dialog of another main window, or one already unloading, is unloaded first, so that one
    // dialog at most is loaded.
    if (s_loaded)
        s_loaded->unload();
    auto *dialog = new PageOptionsDialog(main);
    // Set before formLoad, so loaded() already returns the new dialog while its controls are
    // filled.
    s_loaded = dialog;
    dialog->formLoad();
    return dialog;
}

void PageOptionsDialog::showOptions(AppWindow *main)
{
    if (auto hide = main->hooks().hideEditor)
        hide();
    PageOptionsDialog *d = load(main);
    d->setNameBox(Win1252::fromUnicode(main->pageList()->currentText()));
    d->setMode(Mode::Options);
    // Qt takes a changed modality only as the window is shown, so a visible modeless dialog is
    // hidden first and then shown as application-modal.
    if (d->isVisible() && d->windowModality() != Qt::ApplicationModal)
        d->hide();
    d->setWindowModality(Qt::ApplicationModal);
    d->show();
    d->raise();
    d->activateWindow();
}

void PageOptionsDialog::showNewPage(AppWindow *main)
{
    PageOptionsDialog *d = load(main);
    if (auto hide = main->hooks().hideEditor)
        hide();
    d->setMode(Mode::NewPage);
    // With an empty page list the first name proposed is index.html; otherwise the box keeps what
    // it held.
    if (main->pageList()->count() == 0)
        d->setNameBox("index.html");
    d->showModeless();
    d->m_nameBox->setFocus();
}

void PageOptionsDialog::showOptionsOfNewPage(AppWindow *main)
{
    // The page switch to the new page has unloaded the dialog that made it.
    PageOptionsDialog *d = load(main);
    d->setMode(Mode::Options);
    // Options mode ignores this flag; setMode reads it only when it shows new-page mode.
    d->m_templateHidden = true;
    // Set directly, not through setTopmost; the applyTopmost inside showModeless puts it into
    // effect.
    d->m_topmost = true;
    d->showModeless();
    d->setNameBox(Win1252::fromUnicode(main->pageList()->currentText()));
    d->m_title->setFocus();
}

void PageOptionsDialog::unloadIfOpen(AppWindow *main)
{
    // A null main unloads the loaded dialog whichever window it belongs to.
    if (s_loaded && (!main || s_loaded->m_main == main))
        s_loaded->unload();
}

// ---------------------------------------------------------------------------
// Construction, load and unload

void PageOptionsDialog::clearDesignForNewPage()
{
    m_main->clearDesignForNewPage();
}

void PageOptionsDialog::addPage(const QByteArray &name)
{
    // These three methods are the PageMaking that m_pages calls; each one forwards to the main
    // window, with names turned into file names by FileNames::fromBytes.
    m_main->addPageEntry(FileNames::fromBytes(name));
}

void PageOptionsDialog::removePage(const QByteArray &name)
{
    m_main->removePageEntry(FileNames::fromBytes(name));
}

// m_pages is given *this as its PageMaking, so page creation reaches the main window only through
// the three methods above.
PageOptionsDialog::PageOptionsDialog(AppWindow *main)
    : QDialog(main, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_main(main)
    , m_pages(main->sitePages(), *this)
    , m_scripts(FormScripts::fromSettings())
{
    setObjectName(QStringLiteral("inandout"));
    // Closing never deletes the dialog; deletion is left to the deleteLater in unload().
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFont(QFont(QStringLiteral("Arial"), 8));
    setWindowTitle(QStringLiteral("Page Options"));
    buildControls();
    setMode(Mode::Options);
}

PageOptionsDialog::~PageOptionsDialog()
{
    if (s_loaded == this)
        s_loaded = nullptr;
}

void PageOptionsDialog::buildControls()
{
    // Each button has auto-default turned off, so Enter does not press whichever button has the
    // focus. Only the rename Cancel is made the default button.
    auto button = [](QWidget *parent, const char *name, const QString &caption, const TwipRect &at) {
        auto *b = new QPushButton(caption, parent);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        place(b, at);
        return b;
    };
    auto label = [](QWidget *parent, const QString &caption, const TwipRect &at) {
        auto *lab = new QLabel(caption, parent);
        place(lab, at);
        return lab;
    };
    auto textArea = [this](const char *name, const TwipRect &at) {
        auto *box = new QPlainTextEdit(m_panel);
        box->setObjectName(QLatin1String(name));
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box->setTabChangesFocus(true);
        place(box, at);
        // Any edit in the three text areas marks the site as having unsaved changes.
        connect(box, &QPlainTextEdit::textChanged, this, &PageOptionsDialog::markModified);
        return box;
    };

    m_nameLabel = label(this, QStringLiteral("Page Name"), Controls::nameLabel);
    m_nameLabel->setObjectName(QStringLiteral("nameLabel"));
    m_nameBox = new QLineEdit(this);
    m_nameBox->setObjectName(QStringLiteral("nameBox"));
    m_nameBox->setFont(QFont(QStringLiteral("Arial"), 9));
    place(m_nameBox, Controls::nameBox);
    // Key presses in the name box are caught in eventFilter, where they start a rename.
    m_nameBox->installEventFilter(this);

    // Outside the settings panel (covered by it in options mode).
    m_okButton = button(this, "okButton", QStringLiteral("OK"), Controls::okButton);
    m_cancelButton = button(this, "cancelButton", QStringLiteral("Cancel"), Controls::cancelButton);
    m_templateButton = button(this, "templateButton", QStringLiteral("Create From Template"), Controls::templateButton);
    connect(m_okButton, &QPushButton::clicked, this, &PageOptionsDialog::onOkButtonClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &PageOptionsDialog::onCancelButtonClicked);
    connect(m_templateButton, &QPushButton::clicked, this, &PageOptionsDialog::onTemplateButtonClicked);

    // The grey settings panel.
    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("settingsPanel"));
    m_panel->setAutoFillBackground(true);
    QPalette grey = m_panel->palette();
    grey.setColor(QPalette::Window, Colors::toQColor(Colors::LightGrey));
    m_panel->setPalette(grey);
    place(m_panel, Controls::settingsPanel);

    m_deleteButton = button(m_panel, "deleteButton", QStringLiteral("Delete This Page"), Controls::deleteButton);
    connect(m_deleteButton, &QPushButton::clicked, this, &PageOptionsDialog::onDeleteButtonClicked);

    // The rename "Cancel" is the dialog's default button (and Esc's, see
    // reject()): Enter gives up the rename. It is shown in rename mode only,
    // and a hidden default button takes no Enter.
    m_renameCancelButton =
        button(m_panel, "renameCancelButton", QStringLiteral("Cancel"), Controls::renameCancelButton);
    m_renameCancelButton->setDefault(true);
    m_renameCancelButton->hide();
    connect(m_renameCancelButton, &QPushButton::clicked, this, &PageOptionsDialog::onRenameCancelButtonClicked);

    // Left column: title, description, keywords.
    label(m_panel, QStringLiteral("Page Title"), Controls::TitleLabel);
    m_title = textArea("pagetit", Controls::pagetit);
    label(m_panel, QStringLiteral("Page Description"), Controls::DescriptionLabel);
    m_description = textArea("dscribe", Controls::dscribe);
    label(m_panel, QStringLiteral("Meta Names"), Controls::MetaNamesLabel);
    m_metaNames = textArea("mnames", Controls::mnames);

    // Right column.
    m_qtyBox = new QCheckBox(QStringLiteral("Show Qty Box On Shop Items"), m_panel);
    m_qtyBox->setObjectName(QStringLiteral("qtybox"));
    // Only a first state; formLoad sets it from the page settings.
    m_qtyBox->setChecked(true);
    place(m_qtyBox, Controls::qtybox);
    connect(m_qtyBox, &QCheckBox::toggled, this, &PageOptionsDialog::markModified);

    label(m_panel, QStringLiteral("Width"), Controls::WidthLabel);
    // Matches the width that wysiwyg_Click writes when Fixed is cleared.
    m_width = new QLineEdit(QStringLiteral("95%"), m_panel);
    m_width->setObjectName(QStringLiteral("wideness"));
    place(m_width, Controls::wideness);
    connect(m_width, &QLineEdit::textChanged, this, &PageOptionsDialog::markModified);
    m_fixed = new QCheckBox(QStringLiteral("Fixed"), m_panel);
    m_fixed->setObjectName(QStringLiteral("wysiwyg"));
    place(m_fixed, Controls::wysiwyg);
    // Toggling Fixed overwrites the width box with 595 or 95%.
    connect(m_fixed, &QCheckBox::toggled, this, &PageOptionsDialog::wysiwyg_Click);

    label(m_panel, QStringLiteral("Link"), Controls::LinkLabel);
    m_linkSwatch = button(m_panel, "linkcol", QString(), Controls::linkcol);
    connect(m_linkSwatch, &QPushButton::clicked, this, &PageOptionsDialog::linkcol_Click);
    label(m_panel, QStringLiteral("Vlink"), Controls::VlinkLabel);
    m_vlinkSwatch = button(m_panel, "vlinkcol", QString(), Controls::vlinkcol);
    connect(m_vlinkSwatch, &QPushButton::clicked, this, &PageOptionsDialog::vlinkcol_Click);

    m_backgroundColorButton =
        button(m_panel, "backgroundColorButton", QStringLiteral("Background  Color"), Controls::backgroundColorButton);
    connect(m_backgroundColorButton, &QPushButton::clicked, this, &PageOptionsDialog::onBackgroundColorButtonClicked);
    m_backgroundPictureButton = button(m_panel, "backgroundPictureButton", QStringLiteral("Background  Image"),
                                       Controls::backgroundPictureButton);
    // The picture is chosen in the section options dialog: out of reach without it.
    m_backgroundPictureButton->setEnabled(bool(m_main->hooks().pageBackgroundImage));
    connect(m_backgroundPictureButton, &QPushButton::clicked, this,
            &PageOptionsDialog::onBackgroundPictureButtonClicked);

    m_formAction = new QGroupBox(QStringLiteral("Form Action"), m_panel);
    m_formAction->setObjectName(QStringLiteral("formaction"));
    place(m_formAction, Controls::formaction);
    m_hosted = new QRadioButton(QStringLiteral(" Quillmarket"), m_formAction);
    m_hosted->setObjectName(QStringLiteral("qmpl"));
    m_merchant = new QRadioButton(QStringLiteral("Merchant Account"), m_formAction);
    m_merchant->setObjectName(QStringLiteral("wpay"));
    m_formMail = new QRadioButton(QStringLiteral(" FormMail/Other"), m_formAction);
    m_formMail->setObjectName(QStringLiteral("fmail"));
    // The three buttons share the group box as their parent, so Qt's auto-exclusivity keeps one
    // checked at most. The row spreads them across the frame.
    auto *row = new QHBoxLayout(m_formAction);
    row->setContentsMargins(px(FormActionMargin), 0, px(FormActionMargin), 0);
    row->addWidget(m_hosted);
    row->addWidget(m_merchant);
    row->addWidget(m_formMail);
    // Only a user's click runs a choice, because the setChecked in applyFormAction emits no
    // clicked signal.
    connect(m_hosted, &QRadioButton::clicked, this, &PageOptionsDialog::qmpl_Click);
    connect(m_merchant, &QRadioButton::clicked, this, &PageOptionsDialog::wpay_Click);
    connect(m_formMail, &QRadioButton::clicked, this, &PageOptionsDialog::fmail_Click);

    label(m_panel, QStringLiteral("E-mail address for responses"), Controls::EmailLabel);
    m_email = new QLineEdit(m_panel);
    m_email->setObjectName(QStringLiteral("emailadr"));
    place(m_email, Controls::emailadr);
    connect(m_email, &QLineEdit::textChanged, this, &PageOptionsDialog::markModified);

    label(m_panel, QStringLiteral("Path to Mail-Back Script"), Controls::ScriptLabel);
    m_script = new QComboBox(m_panel);
    m_script->setObjectName(QStringLiteral("script"));
    m_script->setEditable(true);
    // Typed entries are not added to the list, which stays as FormScripts gave it.
    m_script->setInsertPolicy(QComboBox::NoInsert);
    m_script->addItems(m_scripts.list());
    // The box starts empty rather than showing the first entry in the list.
    m_script->setEditText(QString());
    place(m_script, Controls::script);
    connect(m_script, &QComboBox::editTextChanged, this, &PageOptionsDialog::markModified);

    // The label's text changes with the form action, because applyFormAction sets it.
    m_subjectLabel = label(m_panel, FormActionTexts::mailBackSubject(), Controls::subjectLabel);
    m_subjectLabel->setObjectName(QStringLiteral("subjectLabel"));
    m_subject = new QLineEdit(m_panel);
    m_subject->setObjectName(QStringLiteral("mailsubject"));
    place(m_subject, Controls::mailsubject);
    connect(m_subject, &QLineEdit::textChanged, this, &PageOptionsDialog::markModified);

    label(m_panel, QStringLiteral("Currency"), Controls::CurrencyLabel);
    m_currency = new QComboBox(m_panel);
    m_currency->setObjectName(QStringLiteral("qmcurr"));
    m_currency->setEditable(true);
    m_currency->setInsertPolicy(QComboBox::NoInsert);
    for (const QByteArray &entry : Currencies::list())
        m_currency->addItem(Win1252::toUnicode(entry));
    m_currency->setEditText(QString());
    place(m_currency, Controls::qmcurr);
    connect(m_currency, &QComboBox::editTextChanged, this, &PageOptionsDialog::markModified);

    m_closeButton = button(m_panel, "closeButton", QStringLiteral("Close"), Controls::closeButton);
    connect(m_closeButton, &QPushButton::clicked, this, &PageOptionsDialog::onCloseButtonClicked);

    // The name box and its label stand above the panel's top edge.
    m_panel->raise();
    m_nameLabel->raise();
    m_nameBox->raise();
}

void PageOptionsDialog::formLoad()
{
    ProgramState &st = m_main->state();
    const PageSettings &s = m_main->page().settings;

    // Any busy state left over is cleared as the dialog loads.
    st.busyState = Idle;
    placeBesideMain();
    // The e-mail address held back by an earlier form-action change does not carry over from one
    // load to the next.
    m_savedEmailAddress.clear();
    // The script path as loaded; FormAction uses it for derive() here and for later choices and
    // Close.
    m_originalScript = Win1252::toUnicode(s.scriptPath);
    // Taken before the window is shown, so the first show already stays on top.
    setTopmost(true);

    m_title->setPlainText(toBox(s.pageTitle));
    m_description->setPlainText(toBox(s.pageDescription));
    m_metaNames->setPlainText(toBox(s.metaNames));
    m_linkColor = s.linkColor;
    setSwatchColor(m_linkSwatch, s.linkColor);
    m_vlinkColor = s.visitedLinkColor;
    setSwatchColor(m_vlinkSwatch, s.visitedLinkColor);
    // Ticking or clearing "Fixed" writes the width box, which the next steps overwrite.
    m_fixed->setChecked(!s.pageWidth.endsWith('%'));
    m_qtyBox->setChecked(s.showQtyBox != 0);
    // Set after Fixed, whose toggle handler would otherwise replace the loaded width with 595 or
    // 95%.
    m_width->setText(Win1252::toUnicode(s.pageWidth));
    m_currency->setEditText(Win1252::toUnicode(s.currency));
    m_email->setText(Win1252::toUnicode(s.responseEmail));
    m_script->setEditText(Win1252::toUnicode(s.scriptPath));
    m_subject->setText(Win1252::toUnicode(s.mailSubject));

    const QString email = Win1252::toUnicode(s.responseEmail);
    // The option button is derived from the loaded e-mail and script. Any choice but the hosted
    // one runs the library check and may show a message while the dialog loads.
    chooseFormAction(FormAction::derive(email, m_originalScript));

    QString why;
    // This runs on every load, so a template chosen in an earlier dialog is not reused. A failure
    // is reported, but the load carries on.
    if (!m_pages.resetNewPageSource(&why))
        UserDialogs::instance().message(
            m_main, QStringLiteral("The new page could not be prepared in the working folder: %1").arg(why),
            UserDialogs::WarningIcon);
    // Every load marks the site modified (the fill runs the boxes' change handling).
    st.modified = UnsavedChanges;
    // Drops any pending request, such as a rename asked for while the boxes were being filled.
    st.timerRequest = NoRequest;
}

void PageOptionsDialog::unload()
{
    // A second call does nothing. Close runs unload() again after a rename whose page switch has
    // already unloaded the dialog.
    if (m_unloaded)
        return;
    m_unloaded = true;
    // s_loaded is cleared only if it points here, so a newer dialog stays loaded.
    if (s_loaded == this)
        s_loaded = nullptr;
    // A pending rename is dropped, so it cannot carry over to a later dialog.
    m_main->state().timerRequest = NoRequest;
    hide();
    m_main->raise();
    m_main->activateWindow();
    // The delete is deferred because unload() runs inside this dialog's own slots, and callers
    // such as onCancelButtonClicked still use m_main after it returns.
    deleteLater();
}

void PageOptionsDialog::placeBesideMain()
{
    const QRect frame = m_main->frameGeometry();
    // 360 twips right of and 1200 twips below the main window's frame corner, each converted to
    // pixels.
    move(frame.left() + px(BesideMainLeft), frame.top() + px(BesideMainTop));
}

void PageOptionsDialog::setMode(Mode mode)
{
    m_mode = mode;
    switch (mode) {
    case Mode::Options:
        // setFixedSize makes the minimum and maximum sizes equal, which titleBarHints and
        // applyTitleBarHints read as a window that cannot be resized.
        setFixedSize(OptionsSize.pixels());
        setWindowTitle(QStringLiteral("Page Options"));
        m_nameLabel->setText(QStringLiteral("Page Name"));
        m_panel->show();
        // The new-page buttons lie under the panel: out of reach here.
        m_okButton->hide();
        m_cancelButton->hide();
        m_templateButton->hide();
        m_deleteButton->show();
        m_renameCancelButton->hide();
        // Close goes back to the panel's corner and gets its caption back, because rename mode
        // moves it and renames it OK.
        place(m_closeButton, Controls::closeButton);
        m_closeButton->setText(QStringLiteral("Close"));
        break;
    case Mode::NewPage:
        // The panel is hidden here, so Delete, rename Cancel and Close are left as they were and
        // cannot be seen.
        setFixedSize(NewPageSize.pixels());
        setWindowTitle(QStringLiteral("Add New Page to ") + m_main->siteName());
        m_nameLabel->setText(QStringLiteral("New page in ") + m_main->siteName() + QStringLiteral(" website"));
        m_panel->hide();
        m_okButton->show();
        m_cancelButton->show();
        m_templateButton->setVisible(!m_templateHidden);
        break;
    case Mode::Rename:
        // Rename mode is set only from options mode, by onNameBoxKeyPressed, so the panel, Close's
        // handler and the window title stay as options mode left them.
        setFixedSize(RenameSize.pixels());
        m_deleteButton->hide();
        place(m_renameCancelButton, Controls::renameCancelButton);
        m_renameCancelButton->show();
        place(m_closeButton, Controls::closeButtonRenaming);
        // The same onCloseButtonClicked handler runs; with RenamePending set, it carries out the
        // rename.
        m_closeButton->setText(QStringLiteral("OK"));
        m_nameLabel->setText(QStringLiteral("Change page name to:"));
        break;
    }
}

void PageOptionsDialog::setTopmost(bool on)
{
    // Changing nothing avoids a needless re-creation of the window.
    if (m_topmost == on)
        return;
    m_topmost = on;
    applyTopmost();
}

void PageOptionsDialog::applyTopmost()
{
    // The wanted state is compared with the actual flag, because showOptionsOfNewPage sets
    // m_topmost without applying it.
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == m_topmost)
        return;
    // Released or taken back whether the dialog is modal or modeless: a window
    // that stays on top covers the dialogs opened from it. A shown window is
    // hidden by the change and shown again at once, so the window manager
    // takes its new state as it maps it (not every one follows a change to
    // the state of a window already shown).
    const bool shown = isVisible();
    // The place and frame are read before setWindowFlag, because changing window flags hides the
    // window in Qt.
    const QPoint place = geometry().topLeft();
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    setWindowFlag(Qt::WindowStaysOnTopHint, m_topmost);
    if (shown) {
        show();
        // The watch in moveEvent keeps the window where it stood when it is shown again.
        m_placeToKeep = place;
        // With frame margins of 30 at the top and 4 at the bottom, the move to take back is 26
        // pixels down. With no native window both margins are 0, so no correction is made.
        m_titleBarHeight = frame.top() - frame.bottom();
    }
}

void PageOptionsDialog::moveEvent(QMoveEvent *event)
{
    QDialog::moveEvent(event);
    if (!m_placeToKeep || !isVisible())
        return;
    // Shown again as a new window, the dialog must stay where it stood. Some
    // window managers (icewm) frame the new window one title bar lower than
    // asked; that first move is taken back. Any other move (the user's) is
    // left as it is and ends the watch.
    const QPoint shift = geometry().topLeft() - *m_placeToKeep;
    // A move to the same place keeps the watch running for the next move.
    if (shift.isNull())
        return;
    m_placeToKeep.reset();
    // Only a shift of exactly one title bar straight down is undone; any other shift stays where
    // it is.
    if (m_titleBarHeight > 0 && shift == QPoint(0, m_titleBarHeight))
        move(pos() - shift);
}

WindowDecorations::Hints PageOptionsDialog::titleBarHints() const
{
    // The second argument is true only when the minimum and maximum sizes differ, that is, when
    // the window can be resized.
    return WindowDecorations::hintsFor(windowFlags(), minimumSize() != maximumSize());
}

void PageOptionsDialog::showEvent(QShowEvent *event)
{
    // Before the window is mapped: the window manager reads the whole frame
    // request as it takes the window on, not the partial one Qt wrote.
    if (!event->spontaneous())
        applyTitleBarHints();
    QDialog::showEvent(event);
}

void PageOptionsDialog::setVisible(bool visible)
{
    QDialog::setVisible(visible);
    // Qt makes a new native window as it shows one whose stay-on-top state
    // changed, after the show event, and gives it its own hints again.
    if (visible && isVisible())
        applyTitleBarHints();
}

void PageOptionsDialog::applyTitleBarHints()
{
    // Run from both showEvent and setVisible, because Qt may replace the native window between the
    // two.
    WindowDecorations::apply(windowHandle(), minimumSize() != maximumSize());
}

void PageOptionsDialog::showModeless()
{
    // Same reason as in showOptions: the modality changes only while the window is hidden.
    if (isVisible() && windowModality() != Qt::NonModal)
        hide();
    setWindowModality(Qt::NonModal);
    // Applied before show(), so a flag change hides and re-shows a window that is about to be
    // shown anyway.
    applyTopmost();
    show();
    raise();
    activateWindow();
}

bool PageOptionsDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_nameBox && event->type() == QEvent::KeyPress) {
        // Tab and Shift+Tab move the focus on; they are no key typed into the box.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Tab && key != Qt::Key_Backtab) {
            // The mode is read before onNameBoxKeyPressed, because that call switches options mode
            // to rename mode.
            const bool opensRename = m_mode == Mode::Options;
            // Every other key, arrows and Esc included, asks for a rename. In new-page mode this
            // sets RenamePending too, but the mode stays as it is, and unload drops the request.
            onNameBoxKeyPressed();
            // The key that turns the dialog into rename mode does not also
            // press the rename "Cancel" it brings up (Enter and Esc would).
            if (opensRename
                && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape))
                return true;
        }
    }
    // The key still reaches the box, so what was typed shows in it.
    return QDialog::eventFilter(watched, event);
}

void PageOptionsDialog::reject()
{
    // Esc: the cancel button of the mode shown; options mode has none.
    if (m_mode == Mode::Rename)
        onRenameCancelButtonClicked();
    else if (m_mode == Mode::NewPage)
        onCancelButtonClicked();
}

void PageOptionsDialog::closeEvent(QCloseEvent *event)
{
    // The dialog has no close box; the window system may still ask.
    event->ignore();
    reject();
}

// ---------------------------------------------------------------------------
// Settings

void PageOptionsDialog::markModified()
{
    // Every settings change only marks the site; the settings themselves are written in
    // writeHolders or in the colour handlers.
    m_main->state().modified = UnsavedChanges;
}

void PageOptionsDialog::setSwatchColor(QPushButton *swatch, qint32 color)
{
    swatch->setStyleSheet(QStringLiteral("QPushButton { background-color: #%1; border: 1px solid black; }")
                              .arg(hexText(color)));
    // The chosen value is also stored on the button as a property, beside its style sheet.
    swatch->setProperty("colorValue", color);
}

std::optional<qint32> PageOptionsDialog::pickColor(qint32 initial, const QString &heading)
{
    // Released so the colour dialog can come above this one, and taken back even when no colour is
    // chosen.
    setTopmost(false);
    const std::optional<qint32> chosen = UserDialogs::instance().chooseColor(this, heading, initial);
    setTopmost(true);
    return chosen;
}

void PageOptionsDialog::repaintDesignWindow()
{
    if (DesignWindow *design = m_main->designWindow())
        design->refresh();
}

void PageOptionsDialog::onBackgroundColorButtonClicked()
{
    Page &page = m_main->page();
    const qint32 old = page.settings.backgroundColor;
    // The new colour goes to every slot's box. Paragraph backgrounds change only where they
    // matched the old colour: with white changed to grey, white paragraphs turn grey and yellow
    // ones stay yellow.
    if (const std::optional<qint32> chosen = pickColor(old, QStringLiteral("Page Background Color"))) {
        const qint32 c = *chosen;
        for (SectionSlot &slot : page.slots) {
            m_main->state().modified = UnsavedChanges;
            slot.boxColor = c;
            for (Paragraph &p : slot.paragraphs) {
                if (p.backColor == old)
                    p.backColor = c;
            }
        }
        page.settings.backgroundColor = c;
        m_main->positionPageForm(); // the frame around the design window shows the page colour
    }
    // The design window is repainted even when no colour was chosen.
    repaintDesignWindow();
}

void PageOptionsDialog::linkcol_Click()
{
    // An empty result leaves the page and the swatch unchanged.
    if (const std::optional<qint32> c = pickColor(m_linkColor, QStringLiteral("Link Text Color"))) {
        m_linkColor = *c;
        m_main->page().settings.linkColor = *c;
        setSwatchColor(m_linkSwatch, *c);
        markModified();
    }
}

void PageOptionsDialog::vlinkcol_Click()
{
    if (const std::optional<qint32> c = pickColor(m_vlinkColor, QStringLiteral("Visited Link Text Color"))) {
        m_vlinkColor = *c;
        m_main->page().settings.visitedLinkColor = *c;
        setSwatchColor(m_vlinkSwatch, *c);
        markModified();
    }
}

void PageOptionsDialog::onBackgroundPictureButtonClicked()
{
    // The hook may be empty; the button is disabled in that case, and this check stops a click all
    // the same.
    const std::function<void()> &chooseBackground = m_main->hooks().pageBackgroundImage;
    if (!chooseBackground)
        return;
    // The picker is a modal window of the main window: this dialog must not
    // stay above it while it is up.
    setTopmost(false);
    // Tells the picker that it is editing the page background and not a section.
    m_main->state().currentSection = Slots::PageBackground;
    chooseBackground();
    setTopmost(true);
}

void PageOptionsDialog::wysiwyg_Click()
{
    m_width->setText(m_fixed->isChecked() ? QStringLiteral("595") : QStringLiteral("95%"));
}

// ---------------------------------------------------------------------------
// Form action

FormActionState PageOptionsDialog::formActionState() const
{
    // Merchant takes precedence, then FormMail. Hosted is the result when it is checked and also
    // when no button is checked.
    FormActionState s;
    s.action = m_merchant->isChecked() ? FormActionKind::MerchantAccount
        : m_formMail->isChecked()      ? FormActionKind::FormMailOther
                                       : FormActionKind::HostedScript;
    s.email = m_email->text();
    s.emailEnabled = m_email->isEnabled();
    s.script = m_script->currentText();
    s.subjectLabel = m_subjectLabel->text();
    s.originalScript = m_originalScript;
    s.savedEmailAddress = m_savedEmailAddress;
    return s;
}

void PageOptionsDialog::applyFormAction(const FormActionState &s)
{
    QRadioButton *chosen = s.action == FormActionKind::MerchantAccount ? m_merchant
        : s.action == FormActionKind::FormMailOther                   ? m_formMail
                                                                      : m_hosted;
    chosen->setChecked(true);
    m_email->setText(s.email);
    m_email->setEnabled(s.emailEnabled);
    // The text is set only when it differs, so an unchanged script does not mark the site
    // modified. The cursor then goes to the start, so a long path shows its beginning.
    if (m_script->currentText() != s.script) {
        m_script->setEditText(s.script);
        m_script->lineEdit()->setCursorPosition(0);
    }
    m_subjectLabel->setText(s.subjectLabel);
    m_originalScript = s.originalScript;
    m_savedEmailAddress = s.savedEmailAddress;
}

LibraryCheck PageOptionsDialog::libraryCheck() const
{
    return CartLibraryCheck::checkInstalled(m_main->workRoot());
}

void PageOptionsDialog::showMessage(const QString &text, int icon)
{
    // The int is cast back to the UserDialogs icon.
    UserDialogs::instance().message(this, text, UserDialogs::Icon(icon));
}

void PageOptionsDialog::showDuplicateMessage(const QByteArray &name)
{
    // The dialog steps aside while the message is up and comes back as it was.
    const bool shown = isVisible();
    hide();
    showMessage(PageNaming::duplicateMessage(name), UserDialogs::InformationIcon);
    if (shown && !m_unloaded) {
        show();
        raise();
        activateWindow();
        m_nameBox->setFocus();
    }
}

void PageOptionsDialog::chooseFormAction(FormActionKind choice)
{
    // The hosted choice skips the library check and always counts as passing.
    const LibraryCheck check = choice == FormActionKind::HostedScript ? LibraryCheck::Passes : libraryCheck();
    const FormActionOutcome out = FormAction::choose(formActionState(), choice, check, m_scripts);
    applyFormAction(out.state);
    if (!out.message.isEmpty()) {
        // Released so the message can come above the dialog.
        setTopmost(false);
        showMessage(out.message, UserDialogs::InformationIcon);
        setTopmost(true);
    }
}

void PageOptionsDialog::qmpl_Click()
{
    chooseFormAction(FormActionKind::HostedScript);
}

void PageOptionsDialog::wpay_Click()
{
    chooseFormAction(FormActionKind::MerchantAccount);
}

void PageOptionsDialog::fmail_Click()
{
    chooseFormAction(FormActionKind::FormMailOther);
}

// ---------------------------------------------------------------------------
// Close

QByteArray PageOptionsDialog::nameBoxBytes() const
{
    return Win1252::fromUnicode(m_nameBox->text());
}

void PageOptionsDialog::setNameBox(const QByteArray &name)
{
    // Signals are blocked, so filling the box emits no textChanged.
    const QSignalBlocker block(m_nameBox);
    m_nameBox->setText(Win1252::toUnicode(name));
}

bool PageOptionsDialog::nameRefused(const PageCreation::NameCheck &check)
{
    // A usable name gives false. Any other verdict shows its message and gives true, which keeps
    // the dialog open.
    switch (check.verdict) {
    case PageCreation::Verdict::Usable:
        return false;
    case PageCreation::Verdict::Duplicate:
        showDuplicateMessage(check.name);
        return true;
    case PageCreation::Verdict::Unsafe:
        showMessage(PageNaming::unsafeMessage(check.name), UserDialogs::WarningIcon);
        return true;
    }
    // Reached only for a value outside the enum, which is refused.
    return true;
}

void PageOptionsDialog::writeHolders()
{
    PageSettings &s = m_main->page().settings;
    // The text areas' contents are turned back into page-store texts with CR LF line breaks.
    s.pageTitle = fromMultiLineBox(EditRules::documentText(*m_title->document()));
    s.pageDescription = fromMultiLineBox(EditRules::documentText(*m_description->document()));
    s.metaNames = fromMultiLineBox(EditRules::documentText(*m_metaNames->document()));
    s.responseEmail = Win1252::fromUnicode(m_email->text());
    s.scriptPath = Win1252::fromUnicode(m_script->currentText());
    s.currency = Win1252::fromUnicode(m_currency->currentText());
    s.pageWidth = Win1252::fromUnicode(m_width->text());
    s.showQtyBox = m_qtyBox->isChecked() ? 1 : 0;
    s.mailSubject = Win1252::fromUnicode(m_subject->text());
}

void PageOptionsDialog::onCloseButtonClicked()
{
    ProgramState &st = m_main->state();
    // A key in the name box asked for a rename, which Close carries out.
    const bool renaming = st.timerRequest == RenamePending;
    // The checked name, with its suffix, goes back into the box: typing "shop" leaves "shop.html"
    // there even when it is refused.
    const PageCreation::NameCheck check = m_pages.checkShownPageName(nameBoxBytes(), renaming);
    setNameBox(check.name);
    // A refused name keeps the dialog open and writes none of its settings.
    if (nameRefused(check))
        return;

    const FormActionState before = formActionState();
    // The library is checked only when the script being closed with needs it; otherwise the check
    // counts as passing.
    const LibraryCheck libraryChecked =
        FormAction::closeNeedsCheck(before.script) ? libraryCheck() : LibraryCheck::Passes;
    const FormActionOutcome out = FormAction::close(before, libraryChecked, m_scripts);
    applyFormAction(out.state);
    if (!out.message.isEmpty())
        showMessage(out.message, UserDialogs::InformationIcon);

    // Runs before the rename, so the store that renameShownPage saves holds these settings.
    writeHolders();

    QString error;
    // A rename that fails keeps the dialog open in rename mode, with the settings already written.
    if (renaming && !m_pages.renameShownPage(check.name, &error)) {
        if (!error.isEmpty())
            showMessage(error, UserDialogs::WarningIcon);
        return;
    }

    st.currentSection = Slots::NoSection;
    // The main window redraws everything once its deferred work runs.
    st.timerRequest = RedrawAll;
    if (auto hide = m_main->hooks().hideEditor)
        hide();
    unload(); // after a rename the page switch has unloaded the dialog already
    // m_main can still be used after unload(), because the deletion is deferred.
    m_main->refreshMenus();
    m_main->requestDeferred();
}

// ---------------------------------------------------------------------------
// Pages

void PageOptionsDialog::onNameBoxKeyPressed()
{
    m_main->state().timerRequest = RenamePending;
    // In new-page mode only the request is recorded, and the layout stays as it is.
    if (m_mode == Mode::Options)
        setMode(Mode::Rename);
}

void PageOptionsDialog::onOkButtonClicked()
{
    // An empty box does nothing; the dialog stays on top.
    if (m_nameBox->text().isEmpty()) {
        setTopmost(true);
        return;
    }
    // Released so the refusal or error messages can come above the dialog.
    setTopmost(false);
    const PageCreation::NameCheck check = m_pages.checkNewName(nameBoxBytes());
    setNameBox(check.name);
    if (!nameRefused(check)) {
        // Kept in a local copy: create() switches to the new page, which unloads this dialog, and
        // a fresh dialog for the same window is loaded here.
        AppWindow *main = m_main;
        QString error;
        if (m_pages.create(check.name, &error)) {
            showOptionsOfNewPage(main);
            return;
        }
        // An empty error means the message has already been shown.
        if (!error.isEmpty())
            showMessage(error, UserDialogs::WarningIcon);
    }
    setTopmost(true);
}

void PageOptionsDialog::onCancelButtonClicked()
{
    // Cancelling writes nothing; the dialog goes, and the menus are refreshed.
    unload();
    m_main->refreshMenus();
}

void PageOptionsDialog::onRenameCancelButtonClicked()
{
    // writeHolders does not run, so text and box edits made since the load stay off the page.
    // Colours already chosen were written when they were picked.
    unload();
}

void PageOptionsDialog::onTemplateButtonClicked()
{
    ProgramState &st = m_main->state();
    FileDialogRequest request;
    request.title = QStringLiteral("Open Quillmarket Template");
    request.filter = QStringLiteral("Quillmarket Templates (*.qtp)");
    // A path ending in ".qtp" gives both the start folder and the file to preselect. Any other
    // path is taken as a folder, and an empty one falls back to the template folder.
    const QString path = st.templatePath;
    if (path.endsWith(QLatin1String(".qtp"), Qt::CaseInsensitive)) {
        const QFileInfo info(path);
        request.startFolder = info.absolutePath();
        request.fileName = info.fileName();
    } else {
        request.startFolder = path.isEmpty() ? m_main->templateFolder() : path;
    }
    // The dialog is Page Options' own: what it is given and gives back
    // leaves the main window's file dialog where it was.
    const QString chosen = UserDialogs::instance().chooseFileToOpen(this, request);
    if (chosen.isEmpty())
        return;
    // Remembered even when the file is not usable, so the next file dialog starts from it.
    st.templatePath = chosen;
    QString message;
    // Only a file that is no template is reported; read and write failures give an empty message
    // and are passed over.
    if (!m_pages.useTemplate(chosen, &message) && !message.isEmpty())
        showMessage(message, UserDialogs::NoIcon);
}

void PageOptionsDialog::onDeleteButtonClicked()
{
    // Released before the question; after No the dialog stays released.
    setTopmost(false);
    // When no page is deleted, the dialog stays loaded and no longer stays on top.
    if (!m_main->deleteShownPage())
        return;
    unload();
}
