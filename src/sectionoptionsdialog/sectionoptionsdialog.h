#pragma once

#include "sectionoptions/sectionoptionsstate.h"

#include <QDialog>
#include <array>

class AppWindow;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class SectionOptions;

// The Section Options dialog (objectName "getfile"). It holds the options of
// one section (SectionOptionsState) from its load until OK applies them, in
// one of four modes: the options, the Add New Section panel, the image
// browser (places, folders and the pictures of a folder, with a preview) and
// the page background picture. Its controls carry the names of the original
// form ("tap", "addsec", "cartshow", "pictureList", "fontList(0)", "hideit(2)", ...).
// It is made and unloaded by SectionOptions; OK, Cancel, Remove, a file
// double-click, the arrows and Delete Section unload it.
class SectionOptionsDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Options, AddSection, ImageBrowser, PageBackground };

    SectionOptionsDialog(AppWindow *window, SectionOptions *owner);
    ~SectionOptionsDialog() override;

    SectionOptionsState &options() { return m_opts; }
    const SectionOptionsState &options() const { return m_opts; }
    int openedSection() const { return m_openedSection; }
    bool pasteFromClipboard() const { return m_pasteFromClipboard; }
    Mode mode() const { return m_mode; }

    // The public operations.
    void addbut_Click();
    void browse_Click();
    void delbut_Click();
    void delimg_Click();
    void okbut_Click();
    void Cancelbut_Click();
    void linkbut_Click();
    void arrowClicked(const QString &arrow); // "down", "up", "toleft", "toright"

    // The image browser.
    QString folder() const { return m_opts.imageFolder; }
    // The folder the browser shows: lists its folders and pictures and empties the image
    // name. False, and nothing changed, for a folder that cannot be read; the
    // images folder is read through the working folder, and one that is not
    // its own (a link in its place) is refused with a message saying so.
    bool setFolder(const QString &folder);
    QStringList places() const;
    void choosePlace(int index);              // the place list's entry
    QStringList files() const;                // the pictures listed
    QStringList subFolders() const;           // the folders listed below the folder
    bool clickFile(const QString &name);      // a picture clicked; false when refused
    void doubleClickFile(const QString &name);
    void fileListLostFocus();

    // The state shown again after code changed it.
    void showOptions();

    void reject() override; // Esc: Cancel

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void loadStep();
    void setMode(Mode mode);
    void setImageName(const QByteArray &name); // the image name shown, and what its change does
    void enableOk() { setOkEnabled(true); }
    void setOkEnabled(bool on);
    void setParagraphCount(int count);         // para0..para3 and the covers
    void pickColor(int row, bool background);
    void fillFontLists();
    // Whether `folder` names the working folder's images folder by its path
    // text (not by what it is on disk: see WorkImages::isImagesFolder): that
    // one is listed and previewed through the working folder.
    bool isImagesFolderPath(const QString &folder) const;
    // The entries of the folder list ("[..]" first) and the pictures of
    // `folder`; false with the reason when the images folder cannot be
    // listed (a link or a file in its place, a folder that cannot be read).
    bool listFolder(const QString &folder, QStringList *folders, QStringList *pictures,
                    QString *error = nullptr) const;
    void fillFolderLists();
    void showFolderLists(const QStringList &folders, const QStringList &pictures);
    // Says why an OK (or Remove) changed nothing. One that could not read a
    // file it needed closes the dialog as Cancel does. One whose picture could
    // not be taken into the images folder leaves the dialog the user sees
    // open on what they chose; run unseen (Refresh Images, Remove Current
    // Image) it closes all the same.
    void refuse(const QString &readError, const QString &pictureError);
    void finishOk();

    AppWindow *m_window;
    SectionOptions *m_owner;
    SectionOptionsState m_opts;
    Mode m_mode = Mode::Options;
    int m_openedSection = 0;
    bool m_pasteFromClipboard = false;
    int m_lastDrive = 0;
    bool m_syncing = false;
    // The highlight of the file list moved to a file since the last press on
    // the list: the click that ends that press has run its step already.
    bool m_fileChosenSincePress = false;

    QWidget *m_tap = nullptr;
    QWidget *m_addsec = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_browse = nullptr;
    QPushButton *m_delimg = nullptr;
    QPushButton *m_addbut = nullptr;
    QPushButton *m_delbut = nullptr;
    QPushButton *m_linkbut = nullptr;
    QCheckBox *m_cartshow = nullptr;
    QCheckBox *m_unsec = nullptr;
    QCheckBox *m_pasteCheck = nullptr;
    QLabel *m_pictureTypesLabel = nullptr;
    QLabel *m_imageHeading = nullptr;
    QLabel *m_rowAlignmentHint = nullptr;
    QLabel *m_alignmentLabel = nullptr;
    QLabel *m_currentImagesLabel = nullptr;
    QLabel *m_imageNameLabel = nullptr;
    QLabel *m_previewImage = nullptr;
    QWidget *m_imageAlignBox = nullptr;
    QWidget *m_previewBox = nullptr;
    QListWidget *m_pictureList = nullptr;
    QListWidget *m_folderList = nullptr;
    QComboBox *m_placeList = nullptr;
    QGroupBox *m_sectionTypeBox = nullptr;
    std::array<QRadioButton *, 4> m_kind{};    // normsec, shopitem, usein, plain
    std::array<QRadioButton *, 3> m_imageAlign{}; // picleft, piccent, picright
    std::array<QRadioButton *, 4> m_para{};
    std::array<QPushButton *, 4> m_arrows{};  // toleft, up, down, toright
    struct Row
    {
        QComboBox *font = nullptr;
        QComboBox *size = nullptr;
        QPushButton *bold = nullptr;
        QPushButton *italic = nullptr;
        QPushButton *underline = nullptr;
        std::array<QRadioButton *, 3> align{}; // t1l, t1c, t1r
        QPushButton *foreColor = nullptr;
        QPushButton *backColor = nullptr;
        QWidget *cover = nullptr;              // hideit(k)
    };
    std::array<Row, 3> m_rows;
    bool m_fontsFilled = false;
};
