/*
 * Works OutputFolderDialog as a user would, finding its controls by object name through
 * UiDriver::child. Each test builds a dialog from a LastFolder string and from the working folder
 * made in initTestCase. The tests then check the dialog's layout, the folder it starts at, how the
 * path text follows the tree and the places, and what OK, Cancel and Esc do. The string passed as
 * LastFolder is seen to take the chosen folder only after an accepted OK. A RecordingDialogs made
 * inside a test collects the refusal messages, so no message box opens.
 */
#include "output/outputfolderdialog.h"
#include "recordingdialogs.h"
#include "support/uidriver.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

// The output folder dialog as the user works it (offscreen).
class TestOutputFolderDialog : public QObject
{
    Q_OBJECT
private:
    // This folder lives as long as the test object, so the folders made in initTestCase last
    // through every test.
    QTemporaryDir m_tmp;
    // The working folder handed to every dialog; OK refuses it and anything inside it.
    QString m_work;

    QString folder(const QString &name) const { return m_tmp.path() + QLatin1Char('/') + name; }

    using Here = std::source_location;
    // Because the source_location default is evaluated at the call site, a failed lookup is
    // reported at the test line that asked for the control.
    static QLineEdit *text(OutputFolderDialog &d, Here at = Here::current())
    {
        return UiDriver::child<QLineEdit>(&d, QStringLiteral("folderPathBox"), at);
    }
    static QPushButton *ok(OutputFolderDialog &d, Here at = Here::current())
    {
        return UiDriver::child<QPushButton>(&d, QStringLiteral("okbut"), at);
    }
    static QPushButton *cancel(OutputFolderDialog &d, Here at = Here::current())
    {
        return UiDriver::child<QPushButton>(&d, QStringLiteral("Cancelbut"), at);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // The folder "out" is given a subfolder, "out/older", so the tree at "out" has a child.
        QVERIFY(QDir().mkpath(folder(QStringLiteral("out/older"))));
        QVERIFY(QDir().mkpath(folder(QStringLiteral("other"))));
        m_work = folder(QStringLiteral("bin/untitled.1234"));
        QVERIFY(QDir().mkpath(m_work + QStringLiteral("/images")));
    }

    void controlsAndStart()
    {
        QString last = folder(QStringLiteral("out"));
        OutputFolderDialog dialog(last, m_work);
        QCOMPARE(dialog.objectName(), QStringLiteral("outloc"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Output Folder"));
        QCOMPARE(ok(dialog)->text(), QStringLiteral("O K"));
        QCOMPARE(cancel(dialog)->text(), QStringLiteral("Cancel"));
        QVERIFY(ok(dialog)->isDefault());
        QVERIFY(dialog.findChild<QTreeView *>(QStringLiteral("folderTree")));
        // Opens at LastFolder, with its path in the text and OK usable.
        QCOMPARE(dialog.treeFolder(), last);
        QCOMPARE(text(dialog)->text(), last);
        QVERIFY(ok(dialog)->isEnabled());
        // The places stand in for drives: the home folder and the root first.
        QCOMPARE(dialog.places().mid(0, 2), (QStringList{QDir::homePath(), QStringLiteral("/")}));
    }

    // The tests' lookup of a control by name: one that is not there fails
    // the test at the lookup, and the calls after it do not crash the test
    // program. (The failure is expected here; anything else would show.)
    void missingControlFailsAtItsLookup()
    {
        QString last = folder(QStringLiteral("out"));
        OutputFolderDialog dialog(last, m_work);
        // With Continue, the next failed check is counted as expected and the test goes on
        // running.
        QEXPECT_FAIL("", "a control of no such name", Continue);
        QPushButton *missing = UiDriver::child<QPushButton>(&dialog, QStringLiteral("noSuchButton"));
        QVERIFY(missing);
        missing->click();
        QVERIFY(!missing->isVisible());
        QEXPECT_FAIL("", "no window to look in", Continue);
        QVERIFY(UiDriver::child<QLineEdit>(nullptr, QStringLiteral("folderPathBox")));
        // Lookups on the same dialog still work after the failed ones.
        QCOMPARE(ok(dialog)->text(), QStringLiteral("O K")); // a control that is there is found
    }

    void startsAtNearestExistingFolder_data()
    {
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("start");
        // LastFolder no longer exists, so the dialog climbs to the nearest existing parent, "out".
        // With no LastFolder at all, it starts at the home folder.
        QTest::newRow("gone folder") << folder(QStringLiteral("out/gone/deeper")) << folder(QStringLiteral("out"));
        QTest::newRow("none yet") << QString() << QDir::homePath();
    }
    void startsAtNearestExistingFolder()
    {
        QFETCH(QString, last);
        QFETCH(QString, start);
        OutputFolderDialog dialog(last, m_work);
        QCOMPARE(dialog.treeFolder(), start);
        QCOMPARE(text(dialog)->text(), start);
    }

    void textFollowsTreeAndPlaces()
    {
        QString last = folder(QStringLiteral("out"));
        OutputFolderDialog dialog(last, m_work);
        // keyClicks adds "/typed" to the text that is already there.
        QTest::keyClicks(text(dialog), QStringLiteral("/typed"));
        QVERIFY(dialog.setTreeFolder(folder(QStringLiteral("other"))));
        QCOMPARE(text(dialog)->text(), folder(QStringLiteral("other"))); // the typing is overwritten
        // Place 1 is the root, following the order checked in controlsAndStart.
        dialog.choosePlace(1);
        QCOMPARE(dialog.treeFolder(), QStringLiteral("/"));
        QCOMPARE(text(dialog)->text(), QStringLiteral("/"));
        // OK needs more than three characters: "/" has one and "/ab" three, so both leave it
        // disabled, while "/abc" has four and enables it.
        QVERIFY(!ok(dialog)->isEnabled()); // the root cannot be chosen
        text(dialog)->setText(QStringLiteral("/ab"));
        QVERIFY(!ok(dialog)->isEnabled());
        text(dialog)->setText(QStringLiteral("/abc"));
        QVERIFY(ok(dialog)->isEnabled());
    }

    // OK with a text: the accepted folder and LastFolder, or the refusal
    // message with the dialog still open and LastFolder unchanged.
    void okButton_data()
    {
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QString>("typed");
        // An empty value here means the row expects a refusal.
        QTest::addColumn<QString>("chosen");  // empty: refused
        QTest::addColumn<QString>("message");
        QTest::newRow("existing") << "out" << "%T/out" << "%T/out" << "";
        QTest::newRow("new below") << "out" << "%T/out/site" << "%T/out/site" << "";
        // Only one new level is made below an existing folder, so "a/b" is refused.
        QTest::newRow("two levels") << "out" << "%T/out/a/b" << ""
                                    << "Cannot create the directory %T/out/a/b";
        // "other" exists, but a new folder is accepted only below the tree's folder, which here is
        // "out".
        QTest::newRow("other folder") << "out" << "%T/other/site" << ""
                                      << "Cannot create the directory %T/other/site";
        QTest::newRow("working folder") << "bin" << "%T/bin/untitled.1234" << ""
                                        << "The folder %T/bin/untitled.1234 is the working folder of the open site or lies inside it.\r\n\r\n"
                                           "Please choose another folder for the output.";
    }
    void okButton()
    {
        QFETCH(QString, tree);
        QFETCH(QString, typed);
        QFETCH(QString, chosen);
        QFETCH(QString, message);
        // The rows use %T for the temporary folder, because its path is known only at run time.
        const auto fill = [this](QString s) { return s.replace(QStringLiteral("%T"), m_tmp.path()); };
        // Made before the dialog so that any message raised by OK lands in boxes.messages.
        RecordingDialogs boxes;
        // A LastFolder that matches no row, so a refusal can be seen leaving it unchanged.
        const QString before = QStringLiteral("/before");
        QString last = before;
        OutputFolderDialog dialog(last, m_work);
        // The dialog is shown, so isVisible afterwards tells whether OK closed it.
        dialog.show();
        QVERIFY(dialog.setTreeFolder(folder(tree)));
        text(dialog)->setText(fill(typed));
        QTest::mouseClick(ok(dialog), Qt::LeftButton);
        if (chosen.isEmpty()) {
            QCOMPARE(boxes.messages, QStringList{fill(message)});
            QVERIFY(dialog.isVisible());
            QVERIFY(!dialog.chosenFolder());
            QCOMPARE(last, before);
        } else {
            QVERIFY(boxes.messages.isEmpty());
            QVERIFY(!dialog.isVisible());
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(dialog.chosenFolder(), std::optional<QString>(fill(chosen)));
            QCOMPARE(last, fill(chosen));
        }
    }

    void cancelLeavesLastFolder_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel button") << false;
        QTest::newRow("Esc") << true;
    }
    void cancelLeavesLastFolder()
    {
        QFETCH(bool, escape);
        // The Cancel button and Esc should both close the dialog with no choice and leave
        // LastFolder untouched.
        QString last = folder(QStringLiteral("out"));
        OutputFolderDialog dialog(last, m_work);
        dialog.show();
        QVERIFY(dialog.setTreeFolder(folder(QStringLiteral("other"))));
        if (escape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(cancel(dialog), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QVERIFY(!dialog.chosenFolder());
        QCOMPARE(last, folder(QStringLiteral("out")));
    }
};

QTEST_MAIN(TestOutputFolderDialog)
#include "test_outputfolderdialog.moc"
