#pragma once

#include "pageoptions/formaction.h"
#include "pageoptions/pagecreation.h"
#include "pageoptions/pagemaking.h"
#include "platform/windowdecorations.h"

#include <QByteArray>
#include <QDialog>
#include <QPointer>
#include <QPoint>
#include <optional>

class AppWindow;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// The Page Options dialog (objectName "inandout"): the page's settings and form
// action, and the name box and buttons that add, rename and delete pages; the
// pages themselves are made and renamed by PageCreation.
//
// Its mode says what it shows: Options (the settings panel with "Delete This
// Page" and "Close"), NewPage (a narrow dialog with OK, Cancel and "Create From
// Template") or Rename (narrow, cutting the panel off but for the rename's
// Cancel and Close recaptioned "OK"), entered by the first key typed into the
// name box in options mode. Whether Close renames the page is the program's
// RenamePending request, which any key in the name box sets and which the
// main window's other work may drop while the dialog stays open.
//
// There is at most one dialog. It is "loaded" by the first use (load(), or one of
// the entry points below), which fills it from the page settings of the page
// shown, and "unloaded" by its Close and Cancel buttons, by deleting the page,
// by the page switch and by closing the main window; a later use loads it
// afresh. Controls carry the objectNames the program's tests look for.
class PageOptionsDialog : public QDialog, private PageMaking
{
    Q_OBJECT
public:
    enum class Mode { Options, NewPage, Rename };

    // --- entry points of the main window ---
    // The Page Options command: the page list's text in the name box, options
    // mode, shown modal.
    static void showOptions(AppWindow *main);
    // Add New Page (after the main window has saved the page shown): new-page
    // mode, shown modeless beside the main window with the focus in the name box.
    static void showNewPage(AppWindow *main);
    // Unloads the dialog when it is loaded (the page switch and closing do so).
    static void unloadIfOpen(AppWindow *main);

    // The loaded dialog, or nullptr.
    static PageOptionsDialog *loaded();
    // The loaded dialog of `main`, loading it first when needed.
    static PageOptionsDialog *load(AppWindow *main);

    ~PageOptionsDialog() override;

    Mode mode() const { return m_mode; }
    bool isTopmost() const { return m_topmost; }
    // What the dialog asks of an X window manager for its frame: a title and
    // a border, no buttons, moved but not resized (its size is fixed).
    WindowDecorations::Hints titleBarHints() const;
    // The form-action part of the dialog as the boxes hold it now.
    FormActionState formActionState() const;
    QString originalScript() const { return m_originalScript; }
    QString savedEmailAddress() const { return m_savedEmailAddress; }
    const FormScripts &formScripts() const { return m_scripts; }

    // --- handlers (named by control and event) ---
    void onBackgroundColorButtonClicked();   // "Background  Color"
    void linkcol_Click();                    // link colour swatch
    void vlinkcol_Click();                   // visited-link colour swatch
    void onBackgroundPictureButtonClicked(); // "Background  Image"
    void wysiwyg_Click();                    // "Fixed"
    void qmpl_Click();                       // " Quillmarket"
    void wpay_Click();                       // "Merchant Account"
    void fmail_Click();                      // " FormMail/Other"
    void onCloseButtonClicked();             // "Close" ("OK" in rename mode)
    void onOkButtonClicked();                // "OK": create the new page
    void onCancelButtonClicked();            // "Cancel" in new-page mode
    void onDeleteButtonClicked();            // "Delete This Page"
    void onTemplateButtonClicked();          // "Create From Template"
    void onRenameCancelButtonClicked();      // "Cancel" in rename mode
    void onNameBoxKeyPressed();              // any key in the name box

    // Unloads the dialog: TimerRequest back to NoRequest, the main window to
    // the front, the dialog gone (a later use loads a fresh one).
    void unload();

    // Shows or hides the window; a shown window carries its title-bar hints.
    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    explicit PageOptionsDialog(AppWindow *main);

    void buildControls();
    void formLoad();
    // Puts the dialog into `mode`: its size, caption, name label and buttons.
    void setMode(Mode mode);
    void placeBesideMain();
    // Whether the dialog stays above the other windows; the window follows at once.
    void setTopmost(bool on);
    void applyTopmost();
    // Writes titleBarHints() to the native window (X11 only).
    void applyTitleBarHints();
    void showModeless();
    void markModified();
    void chooseFormAction(FormActionKind choice);
    void applyFormAction(const FormActionState &state);
    LibraryCheck libraryCheck() const;
    void showMessage(const QString &text, int icon);
    void showDuplicateMessage(const QByteArray &name);
    void setSwatchColor(QPushButton *swatch, qint32 color);
    std::optional<qint32> pickColor(qint32 initial, const QString &heading);
    void repaintDesignWindow();
    QByteArray nameBoxBytes() const;
    void setNameBox(const QByteArray &name);
    // Tells the user why a name is refused; true when it is.
    bool nameRefused(const PageCreation::NameCheck &check);
    void writeHolders();
    // A new page is shown: its options come up in a fresh dialog, modeless.
    static void showOptionsOfNewPage(AppWindow *main);
    // Making and renaming pages changes the main window's design and page list.
    void clearDesignForNewPage() override;
    void addPage(const QByteArray &name) override;
    void removePage(const QByteArray &name) override;

    AppWindow *m_main;
    PageCreation m_pages;
    Mode m_mode = Mode::Options;
    bool m_topmost = false;
    // Set while the dialog, shown again for a change of its stay-on-top
    // state, waits for the window manager to place it: where it stood (its
    // client area) and the height of its title bar then.
    std::optional<QPoint> m_placeToKeep;
    int m_titleBarHeight = 0;
    bool m_unloaded = false;
    bool m_templateHidden = false; // "Create From Template" hidden once a new page is made
    QString m_originalScript;
    QString m_savedEmailAddress;
    FormScripts m_scripts;

    QLabel *m_nameLabel = nullptr;
    QLineEdit *m_nameBox = nullptr;
    QFrame *m_panel = nullptr;              // settingsPanel
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_templateButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QPushButton *m_renameCancelButton = nullptr;
    QPlainTextEdit *m_title = nullptr;      // pagetit
    QPlainTextEdit *m_description = nullptr; // dscribe
    QPlainTextEdit *m_metaNames = nullptr;  // mnames
    QCheckBox *m_qtyBox = nullptr;          // qtybox
    QLineEdit *m_width = nullptr;           // wideness
    QCheckBox *m_fixed = nullptr;           // wysiwyg
    QPushButton *m_linkSwatch = nullptr;    // linkcol
    QPushButton *m_vlinkSwatch = nullptr;   // vlinkcol
    QPushButton *m_backgroundColorButton = nullptr;
    QPushButton *m_backgroundPictureButton = nullptr;
    QGroupBox *m_formAction = nullptr;      // formaction
    QRadioButton *m_hosted = nullptr;       // qmpl
    QRadioButton *m_merchant = nullptr;     // wpay
    QRadioButton *m_formMail = nullptr;     // fmail
    QLineEdit *m_email = nullptr;           // emailadr
    QComboBox *m_script = nullptr;
    QLabel *m_subjectLabel = nullptr;
    QLineEdit *m_subject = nullptr;         // mailsubject
    QComboBox *m_currency = nullptr;        // qmcurr
    qint32 m_linkColor = 0;
    qint32 m_vlinkColor = 0;

    static QPointer<PageOptionsDialog> s_loaded;
};
