#pragma once

#include <QDialog>

#include <optional>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

// The output folder dialog (objectName "outloc", caption "Output Folder"): a
// folder tree of the whole file system ("folderTree") with a list of places to
// jump to ("placeList": the home folder, the root "/" and mounted media), and
// the folder path ("folderPathBox"), which follows the tree and can be typed
// into to name a new folder one level below the folder selected. It opens at
// LastFolder, which it shares with the image browser, and sets it when a folder
// is accepted.
class OutputFolderDialog : public QDialog
{
    Q_OBJECT
public:
    OutputFolderDialog(QString &lastFolder, const QString &workFolder, QWidget *parent = nullptr);
    ~OutputFolderDialog() override;

    // Shows the dialog modally; the accepted folder, or nullopt for Cancel.
    std::optional<QString> choose();
    // The folder accepted by OK (set before the dialog closes).
    const std::optional<QString> &chosenFolder() const { return m_chosen; }

    // The folder selected in the tree (the root of the typed text).
    QString treeFolder() const;
    // Selects a folder in the tree; false when it cannot be shown.
    bool setTreeFolder(const QString &folder);
    QString typedText() const;
    // The places listed, and choosing one as the user does.
    QStringList places() const;
    void choosePlace(int index);

    void done(int result) override;

private:
    void onFolderPathEdited();
    void onFolderTreeChanged();
    void onPlaceChosen(int index);
    void okbut_Click();

    QString &m_lastFolder;
    QString m_workFolder;
    std::optional<QString> m_chosen;
    int m_lastDrive = 0;

    QLineEdit *m_folderPathBox = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QTreeView *m_folderTree = nullptr;
    QComboBox *m_placeList = nullptr;
    QLabel *m_icon = nullptr;
    QFileSystemModel *m_model = nullptr;
};
