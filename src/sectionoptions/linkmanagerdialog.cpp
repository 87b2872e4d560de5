/*
 * Builds the modal link manager dialog for the current section and keeps its fields in step with a
 * LinkManagerModel. The constructor places every control, connects the image fields so they write
 * their files on each edit, and loads the model. It then disables the fields whose files could not
 * be read, or makes them read-only. Add, Remove and Edit copy the link fields into the model with
 * readFields, run the model step, report failures through tell and refill every field with
 * showModel. m_syncing keeps showModel's own writes from reaching the model, and done adds a link
 * still being typed once before closing.
 */
#include "sectionoptions/linkmanagerdialog.h"

#include "appwindow/appwindow.h"
#include "dialogs/userdialogs.h"
#include "model/sectionfiles.h"
#include "model/win1252.h"
#include "widgets/twiprect.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// Where the controls stand (twips).
namespace Controls {
//                                  left   top  width height
constexpr TwipRect linksHeading       {  120,  120, 3000,  255};
constexpr TwipRect sectionNameLabel   {  120,  420, 1500,  255};
constexpr TwipRect sectionNameBox     { 1680,  390, 3495,  315};
constexpr TwipRect linkTextLabel      {  120,  720, 1500,  255};
constexpr TwipRect linkTextBox        { 1680,  690, 3495,  315};
constexpr TwipRect linkAddressLabel   {  120, 1020, 1500,  255};
constexpr TwipRect linkAddressBox     { 1680,  990, 3495,  315};
constexpr TwipRect linkTargetLabel    {  120, 1320, 2760,  255};
constexpr TwipRect text7              { 2880, 1290, 2295,  315};
constexpr TwipRect addButton          { 5400,  390, 1095,  345};
constexpr TwipRect removeButton       { 5400,  810, 1095,  345};
constexpr TwipRect editButton         { 5400, 1230, 1095,  345};
constexpr TwipRect closeButton        { 6840,  390, 1095,  345};
constexpr TwipRect linkList           {  120, 1680, 7935, 1935};
constexpr TwipRect imageNameLabel     {  120, 3780, 1500,  255};
constexpr TwipRect imageNameBox       { 1680, 3750, 6375,  315};
constexpr TwipRect imageAddressLabel  {  120, 4200, 1500,  255};
constexpr TwipRect imageAddressBox    { 1680, 4170, 3495,  315};
constexpr TwipRect imageTargetLabel   { 5280, 4200,  900,  255};
constexpr TwipRect imageTargetBox     { 6240, 4170, 1815,  315};
constexpr TwipRect altTextLabel       {  120, 4620, 1500,  255};
constexpr TwipRect altTextBox         { 1680, 4590, 6375,  315};
} // namespace Controls

constexpr TwipSize DialogSize{8175, 5940};
// How far right of the main window's left edge the dialog opens.
constexpr int BesideMainLeft = 360;

// Every file byte shown or read in a field goes through these Windows-1252 conversions.
QString text(const QByteArray &bytes) { return Win1252::toUnicode(bytes); }
QByteArray bytes(const QString &text) { return Win1252::fromUnicode(text); }
// Shows the file bytes 1, 2 and 4 of a list entry as visible marks.
QString entryText(const QByteArray &entry) { return text(entry); }

// An entry of the link list, which keeps its entries in alphabetical order
// with letter case ignored ("apple", "Shop", "zeta"); equal entries keep the
// order they were added in.
class LinkEntryItem : public QListWidgetItem
{
public:
    LinkEntryItem(const QString &text, QListWidget *list) : QListWidgetItem(text, list) {}
    // Used by the list when sorting is on; comparing the shown text without case gives the order
    // described above.
    bool operator<(const QListWidgetItem &other) const override
    {
        return text().compare(other.text(), Qt::CaseInsensitive) < 0;
    }
};
} // namespace

LinkManagerDialog::LinkManagerDialog(AppWindow *window)
    : QDialog(window), m_window(window), m_model(window->state().work, window->state().currentSection)
{
    setObjectName(QStringLiteral("linkman"));
    setWindowTitle(QStringLiteral("Quill Market Link Manager"));
    // Only a title and a close button; with CustomizeWindowHint set, no minimise or maximise
    // button is asked for.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(DialogSize.pixels());
    setModal(true);

    auto label = [this](const char *name, const QString &caption, const TwipRect &at) {
        auto *lab = new QLabel(caption, this);
        lab->setObjectName(QLatin1String(name));
        place(lab, at);
    };
    auto lineEdit = [this](const char *name, const TwipRect &at) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        place(e, at);
        return e;
    };
    // The target combos offer three frame names but insert nothing typed, and start with empty
    // edit text so no target is set by default.
    auto combo = [this](const char *name, const TwipRect &at) {
        auto *c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->addItems({QStringLiteral("_top"), QStringLiteral("_blank"), QStringLiteral("_self")});
        c->setEditText(QString());
        place(c, at);
        return c;
    };
    auto button = [this](const char *name, const QString &caption, const TwipRect &at) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // A focused button does not take Return; Return goes to Close, the default button, which
        // closes the dialog and so adds a link being typed (see done).
        b->setAutoDefault(false);
        place(b, at);
        return b;
    };

    // The link address comes first in the tab order: it has the focus when the
    // dialog opens.
    label("linkAddressLabel", QStringLiteral("To:"), Controls::linkAddressLabel);
    m_linkAddress = lineEdit("linkAddressBox", Controls::linkAddressBox);
    label("linksHeading", QStringLiteral("Links In This Section"), Controls::linksHeading);
    label("sectionNameLabel", QStringLiteral("Section Name:"), Controls::sectionNameLabel);
    m_sectionName = lineEdit("sectionNameBox", Controls::sectionNameBox);
    label("linkTextLabel", QStringLiteral("Link this text:"), Controls::linkTextLabel);
    m_linkText = lineEdit("linkTextBox", Controls::linkTextBox);
    label("linkTargetLabel", QStringLiteral("Target (optional for frames):"), Controls::linkTargetLabel);
    m_linkTarget = combo("text7", Controls::text7);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("linkList"));
    m_list->setSortingEnabled(true);
    place(m_list, Controls::linkList);
    m_add = button("addButton", QStringLiteral("Add"), Controls::addButton);
    m_remove = button("removeButton", QStringLiteral("Remove"), Controls::removeButton);
    m_edit = button("editButton", QStringLiteral("Edit"), Controls::editButton);
    m_close = button("closeButton", QStringLiteral("Close"), Controls::closeButton);
    m_close->setDefault(true);
    // These start disabled; eventFilter enables them as the focus moves between the link fields
    // and the list.
    m_add->setEnabled(false);
    m_remove->setEnabled(false);
    m_edit->setEnabled(false);
    label("imageNameLabel", QStringLiteral("Link this image:"), Controls::imageNameLabel);
    m_imageName = lineEdit("imageNameBox", Controls::imageNameBox);
    // Read-only here; only setImageName sets it.
    m_imageName->setReadOnly(true);
    label("imageAddressLabel", QStringLiteral("To:"), Controls::imageAddressLabel);
    m_imageAddress = lineEdit("imageAddressBox", Controls::imageAddressBox);
    label("imageTargetLabel", QStringLiteral("Target:"), Controls::imageTargetLabel);
    m_imageTarget = combo("imageTargetBox", Controls::imageTargetBox);
    label("altTextLabel", QStringLiteral("Alternate Text:"), Controls::altTextLabel);
    m_altText = lineEdit("altTextBox", Controls::altTextBox);
    setTabOrder(m_linkAddress, m_sectionName);
    setTabOrder(m_sectionName, m_linkText);
    setTabOrder(m_linkText, m_linkTarget);

    connect(m_add, &QPushButton::clicked, this, [this] { add(); });
    connect(m_remove, &QPushButton::clicked, this, [this] { remove(); });
    connect(m_edit, &QPushButton::clicked, this, [this] { edit(); });
    connect(m_close, &QPushButton::clicked, this, [this] { accept(); });
    // The image fields write their file on each keystroke. Their failures are told as unasked, so
    // a file that keeps failing is reported only once until it writes again.
    connect(m_imageAddress, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (m_syncing)
            return;
        m_model.imageAddress = bytes(t);
        tell(m_model.writeImageLink(), false);
    });
    connect(m_imageTarget, &QComboBox::editTextChanged, this, [this](const QString &t) {
        if (m_syncing)
            return;
        m_model.imageTarget = bytes(t);
        tell(m_model.writeImageLink(), false);
    });
    connect(m_altText, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (m_syncing)
            return;
        m_model.altText = bytes(t);
        tell(m_model.writeAltText(), false);
    });
    // Focus entering one of these decides which of Add, Remove and Edit can be used.
    for (QWidget *w : {static_cast<QWidget *>(m_linkText), static_cast<QWidget *>(m_linkAddress),
                       static_cast<QWidget *>(m_list)})
        w->installEventFilter(this);

    const QRect main = window->frameGeometry();
    // Only the horizontal position follows the main window; the vertical position stays as it is.
    move(main.left() + px(BesideMainLeft), y());
    // load runs before showModel fills the fields, and its failures are kept to report once the
    // read-only states are set.
    const LinkManagerModel::Failures unread = m_model.load();
    showModel();
    m_linkAddress->setFocus();
    // A field whose file could not be read is shown empty and takes nothing:
    // the file keeps what it holds. The user hears of it once, now.
    const QSet<QString> &files = m_model.unread();
    const int slot = m_model.slot();
    m_sectionName->setReadOnly(files.contains(SectionFiles::anchorFile(slot)));
    m_linksUnread = files.contains(SectionFiles::linkFile(slot));
    // Disabled, not read-only, so the list and the combo take no input either, and eventFilter
    // leaves the buttons off.
    for (QWidget *w : std::initializer_list<QWidget *>{m_linkText, m_linkAddress, m_linkTarget, m_list})
        w->setEnabled(!m_linksUnread);
    const bool imageLinkUnread = files.contains(SectionFiles::imageLinkFile(slot));
    m_imageAddress->setReadOnly(imageLinkUnread);
    m_imageTarget->setEnabled(!imageLinkUnread);
    m_altText->setReadOnly(files.contains(SectionFiles::altTextFile(slot)));
    // The main window is the parent because this dialog is not shown yet.
    if (!unread.isEmpty())
        UserDialogs::instance().message(window, LinkManagerModel::unreadMessage(unread));
}

void LinkManagerDialog::setImageName(const QByteArray &name, bool imageLinkEnabled)
{
    m_model.imageName = name;
    m_imageName->setText(text(name));
    // Only the image address follows imageLinkEnabled; its target and the alternate text are left
    // as they are.
    m_imageAddress->setEnabled(imageLinkEnabled);
}

void LinkManagerDialog::setLinkText(const QByteArray &t)
{
    m_model.linkText = t;
    m_linkText->setText(text(t));
}

void LinkManagerDialog::showModel()
{
    // Set while fields are filled, so their change handlers do not write the model back to the
    // files.
    m_syncing = true;
    m_sectionName->setText(text(m_model.sectionName));
    m_linkText->setText(text(m_model.linkText));
    m_linkAddress->setText(text(m_model.linkAddress));
    m_linkTarget->setEditText(text(m_model.linkTarget));
    // The list is rebuilt each time. Each item keeps its raw entry bytes in UserRole, and
    // selectedEntry hands those bytes, not the converted text, to the model.
    m_list->clear();
    for (const QByteArray &entry : m_model.entries()) {
        auto *item = new LinkEntryItem(entryText(entry), m_list);
        item->setData(Qt::UserRole, entry);
    }
    m_imageAddress->setText(text(m_model.imageAddress));
    m_imageTarget->setEditText(text(m_model.imageTarget));
    m_altText->setText(text(m_model.altText));
    m_syncing = false;
}

void LinkManagerDialog::readFields()
{
    m_model.sectionName = bytes(m_sectionName->text());
    m_model.linkText = bytes(m_linkText->text());
    m_model.linkAddress = bytes(m_linkAddress->text());
    m_model.linkTarget = bytes(m_linkTarget->currentText());
}

QByteArray LinkManagerDialog::selectedEntry() const
{
    const QListWidgetItem *item = m_list->currentItem();
    // A current item that is not selected gives empty bytes.
    return item && item->isSelected() ? item->data(Qt::UserRole).toByteArray() : QByteArray();
}

void LinkManagerDialog::tell(const LinkManagerModel::Failures &failures, bool asked)
{
    // A file written since its failure was told is told again when it fails anew.
    m_told.intersect(m_model.failing());
    LinkManagerModel::Failures untold;
    for (const LinkManagerModel::Failure &failure : failures) {
        // Told when the file has not been told yet, or when the user asked for the step and the
        // failure's kept flag is false.
        if ((asked && !failure.kept) || !m_told.contains(failure.file))
            untold << failure;
        // Recorded even when told now, so a later unasked failure of the same file stays silent.
        m_told.insert(failure.file);
    }
    if (!untold.isEmpty())
        UserDialogs::instance().message(this, LinkManagerModel::message(untold));
}

void LinkManagerDialog::add()
{
    readFields();
    // Marked as asked, so a failure the model did not keep is told even if its file was told
    // before.
    tell(m_model.add(), true);
    showModel();
}

void LinkManagerDialog::remove()
{
    readFields();
    tell(m_model.remove(selectedEntry()), true);
    showModel();
}

void LinkManagerDialog::edit()
{
    readFields();
    tell(m_model.edit(selectedEntry()), true);
    showModel();
    // After Edit the entry is back in the fields, so Add is offered and Remove and Edit stay off
    // until the list takes focus again.
    m_linkText->setFocus();
    m_add->setEnabled(true);
    m_remove->setEnabled(false);
    m_edit->setEnabled(false);
}

void LinkManagerDialog::done(int result)
{
    // m_closed makes the final add and the unsaved mark happen once, even when done is called
    // again.
    if (!m_closed) {
        m_closed = true;
        // A link still being typed is added; what the working folder cannot
        // take it keeps for the next save, and a failure the user has heard
        // of (the Add just before) is not told again.
        readFields();
        tell(m_model.add(WorkFolder::OnFailure::Keep), false);
        // Set on every close, whether or not anything changed.
        m_window->state().modified = UnsavedChanges;
    }
    QDialog::done(result);
}

void LinkManagerDialog::keyPressEvent(QKeyEvent *event)
{
    // There is no Cancel: what the dialog wrote stays, and Esc closes nothing.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Accepted and not passed on, because QDialog's handler would reject the dialog on Esc.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool LinkManagerDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Skipped while the link file is unreadable, so the three buttons stay disabled then.
    if (event->type() == QEvent::FocusIn && !m_linksUnread) {
        const bool list = watched == m_list;
        // Focus in the link text or the link address offers Add; focus in the list offers Remove
        // and Edit.
        m_add->setEnabled(!list);
        m_remove->setEnabled(list);
        m_edit->setEnabled(list);
    }
    return QDialog::eventFilter(watched, event);
}
