#include "output/outputfolderdialog.h"

#include "dialogs/userdialogs.h"
#include "output/outputfolders.h"
#include "platform/places.h"
#include "widgets/twiprect.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>

namespace {

// Where the controls stand (twips).
namespace Controls {
//                               left   top  width height
constexpr TwipRect folderPathBox {  120,  120, 4185,  375};
constexpr TwipRect okbut         { 4440,  120, 1050,  360};
constexpr TwipRect Cancelbut     { 4440,  600, 1050,  360};
constexpr TwipRect folderTree    {  120,  600, 4185, 3600};
constexpr TwipRect placeList     { 2160, 4320, 2140,  360};
constexpr TwipRect picIcon       { 5040, 4200,  480,  480};
} // namespace Controls

constexpr TwipSize DialogSize{5625, 4755};

// The folder tree's model, one for the whole run and never deleted. The model
// reads folders in a thread of its own and waits for that thread when it
// goes; a folder beside a mount that no longer answers (a stopped FUSE
// server, a hung network mount) keeps that thread waiting for good, and with
// a model of each dialog's own, closing the dialog would wait with it.
QFileSystemModel *folderModel()
{
    static QFileSystemModel *const model = [] {
        auto *m = new QFileSystemModel;
        m->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
        m->setReadOnly(true);
        m->setRootPath(QStringLiteral("/"));
        return m;
    }();
    return model;
}

} // namespace

OutputFolderDialog::OutputFolderDialog(QString &lastFolder, const QString &workFolder, QWidget *parent)
    : QDialog(parent), m_lastFolder(lastFolder), m_workFolder(workFolder)
{
    setObjectName(QStringLiteral("outloc"));
    setWindowTitle(QStringLiteral("Output Folder"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    setFixedSize(DialogSize.pixels());

    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(9.75);

    m_folderPathBox = new QLineEdit(this);
    m_folderPathBox->setObjectName(QStringLiteral("folderPathBox"));
    m_folderPathBox->setFont(arial);
    place(m_folderPathBox, Controls::folderPathBox);

    m_ok = new QPushButton(QStringLiteral("O K"), this);
    m_ok->setObjectName(QStringLiteral("okbut"));
    m_ok->setFont(arial);
    place(m_ok, Controls::okbut);
    m_ok->setEnabled(false);
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);

    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("Cancelbut"));
    m_cancel->setFont(arial);
    place(m_cancel, Controls::Cancelbut);
    m_cancel->setAutoDefault(false);

    m_model = folderModel();

    m_folderTree = new QTreeView(this);
    m_folderTree->setObjectName(QStringLiteral("folderTree"));
    m_folderTree->setModel(m_model);
    for (int column = 1; column < m_model->columnCount(); ++column)
        m_folderTree->hideColumn(column);
    m_folderTree->header()->hide();
    m_folderTree->setStyleSheet(QStringLiteral("QTreeView { background: white; }"));
    place(m_folderTree, Controls::folderTree);

    m_placeList = new QComboBox(this);
    m_placeList->setObjectName(QStringLiteral("placeList"));
    m_placeList->addItems(Places::list());
    place(m_placeList, Controls::placeList);

    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("picIcon"));
    m_icon->setPixmap(style()->standardIcon(QStyle::SP_DirOpenIcon).pixmap(32, 32));
    place(m_icon, Controls::picIcon);

    connect(m_folderPathBox, &QLineEdit::textChanged, this, [this] { onFolderPathEdited(); });
    connect(m_folderTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { onFolderTreeChanged(); });
    // The model reads folders in the background: once a folder has been read
    // the selected one is brought into view again.
    connect(m_model, &QFileSystemModel::directoryLoaded, this, [this] {
        if (m_folderTree->currentIndex().isValid())
            m_folderTree->scrollTo(m_folderTree->currentIndex(), QAbstractItemView::PositionAtCenter);
    });
    connect(m_placeList, &QComboBox::activated, this, [this](int index) { onPlaceChosen(index); });
    connect(m_ok, &QPushButton::clicked, this, [this] { okbut_Click(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Opening: at the folder accepted last (or the nearest folder of it that
    // still exists), else at the home folder (or the nearest one above it).
    QString start = Places::dialogFolder(m_lastFolder);
    // A folder the tree does not show (a hidden one) opens at its nearest
    // shown parent.
    while (!setTreeFolder(start) && start != QLatin1String("/"))
        start = QFileInfo(start).path();
    // The place shown is the longest one that holds the start folder.
    int longest = -1;
    for (int i = 0; i < m_placeList->count(); ++i) {
        const QString place = m_placeList->itemText(i);
        if (Places::holds(place, start) && (longest < 0 || place.size() > m_placeList->itemText(longest).size()))
            longest = i;
    }
    m_lastDrive = longest < 0 ? 0 : longest;
    m_placeList->setCurrentIndex(m_lastDrive);
    m_folderPathBox->setText(treeFolder());
}

OutputFolderDialog::~OutputFolderDialog() = default;

std::optional<QString> OutputFolderDialog::choose()
{
    m_chosen.reset();
    exec();
    return m_chosen;
}

QString OutputFolderDialog::treeFolder() const
{
    const QModelIndex current = m_folderTree->currentIndex();
    return current.isValid() ? m_model->filePath(current) : QString();
}

bool OutputFolderDialog::setTreeFolder(const QString &folder)
{
    const QModelIndex index = m_model->index(QDir::cleanPath(folder));
    if (!index.isValid() || !m_model->isDir(index))
        return false;
    m_folderTree->setCurrentIndex(index);
    m_folderTree->scrollTo(index);
    m_folderTree->expand(index);
    return true;
}

QString OutputFolderDialog::typedText() const
{
    return m_folderPathBox->text();
}

QStringList OutputFolderDialog::places() const
{
    QStringList list;
    for (int i = 0; i < m_placeList->count(); ++i)
        list << m_placeList->itemText(i);
    return list;
}

void OutputFolderDialog::choosePlace(int index)
{
    m_placeList->setCurrentIndex(index);
    onPlaceChosen(index);
}

void OutputFolderDialog::onFolderPathEdited()
{
    m_ok->setEnabled(OutputFolders::okEnabled(m_folderPathBox->text()));
}

void OutputFolderDialog::onFolderTreeChanged()
{
    m_folderPathBox->setText(treeFolder());
}

void OutputFolderDialog::onPlaceChosen(int index)
{
    if (index < 0 || index >= m_placeList->count())
        return;
    m_folderPathBox->clear();
    const QString place = m_placeList->itemText(index);
    if (!QFileInfo(place).isDir() || !QFileInfo(place).isReadable() || !setTreeFolder(place)) {
        // A place that cannot be read: back to the one before.
        m_placeList->setCurrentIndex(m_lastDrive);
        m_folderPathBox->setText(treeFolder());
        return;
    }
    m_lastDrive = index;
    m_folderPathBox->setText(treeFolder());
}

void OutputFolderDialog::okbut_Click()
{
    const QString typed = m_folderPathBox->text();
    const OutputFolders::Choice choice = OutputFolders::checkTyped(treeFolder(), typed, m_workFolder);
    if (choice.verdict == OutputFolders::Verdict::Refuse) {
        UserDialogs::instance().message(this, choice.message);
        return;
    }
    m_chosen = choice.folder;
    m_lastFolder = choice.folder;
    accept();
}

void OutputFolderDialog::done(int result)
{
    if (result != QDialog::Accepted)
        m_chosen.reset();
    QDialog::done(result);
}
