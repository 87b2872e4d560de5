/*
 * Tests the editor session's passes on the page model with no widgets, plus the toolbar format
 * commands. A Session fixture builds a page of laid-out sections, each with two visible captioned
 * paragraphs, and reports the focused control's height through the focusHeight hook. Each test
 * first calls open, which sets state and session fields the way the open step would, then drives
 * changePass or listChoice. It then checks the paragraph file on disk, the label caption, the
 * Modified flag, where the sections below sit and the editor box over the label.
 */
#include "../design/layoutfixture.h"

#include "editing/editorsession.h"
#include "editing/formatcommands.h"
#include "model/sectionfiles.h"

#include <QtTest>

// The editors' passes on the page model, without widgets: the focused control
// is the editor, whose height the session holds.
class TestEditorSession : public QObject
{
    Q_OBJECT

    struct Session : LayoutFixture
    {
        EditorSession editing;
        // The editor whose box height the focusHeight hook reports; open sets it, so the hook
        // follows whichever editor the test opened.
        EditorKind focused = EditorKind::None; // None: the page list (315 twips high) has the focus

        Session(int sections = 6)
        {
            // When no editor is focused the hook reports 315; otherwise it reports the focused
            // editor's current box height, so the value changes as fitOverLabel or a pass resizes
            // that box.
            hooks.focusHeight = [this]() -> std::optional<float> {
                return focused == EditorKind::None ? 315.0f : editing.box(focused).height;
            };
            // Paragraphs 1 and 2 of each section get distinct captions so tests can tell sections
            // apart, e.g. slot 3 holds "Heading 3" and "Body 3".
            useSlots(sections);
            for (int i = 0; i < sections; ++i) {
                page.slot(i).paragraph(1).visible = true;
                page.slot(i).paragraph(2).visible = true;
                page.slot(i).paragraph(1).caption = "Heading " + QByteArray::number(i);
                page.slot(i).paragraph(2).caption = "Body " + QByteArray::number(i);
            }
            // Every section is laid out only after its captions are set, so the boxTop values
            // tests record start from measured heights.
            for (int i = 0; i < sections; ++i)
                forceLayout(i);
        }
        // What the open step leaves for the pass: the paragraph named, the editor over its label.
        void open(int slot, int paragraph, EditorKind editor = EditorKind::St)
        {
            // Both the state's current section and paragraph and the session's editParagraph are
            // set here; later steps can move the state's pair while editParagraph stays put.
            state.currentSection = qint16(slot);
            state.currentParagraph = qint16(paragraph);
            editing.editParagraph = qint16(paragraph);
            editing.currentEditBox = editor;
            focused = editor;
            // The box is fitted over the label before any typing, so later passes are compared
            // against a box that already matches the label.
            editing.fitOverLabel(page, editor, slot, paragraph);
        }
        bool type(const QString &text, EditorKind editor = EditorKind::St, QString *error = nullptr)
        {
            // Passes false as the seventh argument; the loading test calls changePass directly
            // with true. The result is changePass's own, and error receives its message on
            // failure.
            return editing.changePass(page, state, measurer, hooks, editor, text, false, error);
        }
        QByteArray file(int slot, int paragraph) const
        {
            QFile f(paragraphFile(slot, paragraph));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
        }
    };

private Q_SLOTS:
    // A one-line edit changes the file and caption but moves neither section 5 nor the reflow
    // count; a three-line edit grows the label and pushes section 5 down.
    void typingRewritesFileAndCaptionAndReflowsOnlyOnNewHeight()
    {
        Session s;
        s.open(4, 2);
        const float belowTop = s.page.slot(5).boxTop;
        const int reflows = s.counters.reflows;

        QVERIFY(s.type(QStringLiteral("Body 4!")));
        QCOMPARE(s.file(4, 2), QByteArray("Body 4!"));
        QCOMPARE(s.page.slot(4).paragraph(2).caption, QByteArray("Body 4!"));
        QCOMPARE(s.page.slot(5).boxTop, belowTop);
        QCOMPARE(s.counters.reflows, reflows); // one line still: only the section itself

        // Three lines: the label grows, the sections below move, the editor follows.
        const QString longText = QString(200, QLatin1Char('x')) + QStringLiteral("\nend");
        QVERIFY(s.type(longText));
        // The typed "\n" reaches the file as "\r\n": 200 x's, then "\r\nend".
        QCOMPARE(s.file(4, 2), QByteArray(200, 'x') + "\r\nend");
        const Paragraph &label = s.page.slot(4).paragraph(2);
        QVERIFY(s.page.slot(5).boxTop > belowTop);
        QVERIFY(s.counters.reflows > reflows);
        // The expected box is the label's rectangle shifted by its section's box origin.
        const EditorBox expected{s.page.slot(4).boxLeft + label.left, s.page.slot(4).boxTop + label.top, label.width,
                                 label.height};
        QCOMPARE(s.editing.box(EditorKind::St), expected);

        // Back to one line: the sections below move up again.
        QVERIFY(s.type(QStringLiteral("short")));
        // Shrinking back to one line returns section 5 to exactly its first top.
        QCOMPARE(s.page.slot(5).boxTop, belowTop);
        QCOMPARE(s.editing.box(EditorKind::St).height, s.page.slot(4).paragraph(2).height);
    }

    void noFileWhileLoadingOrBeforeAnyOpen()
    {
        Session s;
        s.open(1, 1);
        // The pass that belongs to the loading writes nothing but clears the flag.
        s.editing.loadingEditor = 1;
        QVERIFY(s.editing.changePass(s.page, s.state, s.measurer, s.hooks, EditorKind::St, QStringLiteral("Loaded"), true));
        QCOMPARE(s.editing.loadingEditor, qint16(0));
        QCOMPARE(s.file(1, 1), QByteArray("<none>"));
        QCOMPARE(s.page.slot(1).paragraph(1).caption, QByteArray("Loaded"));

        // After a page load (nothing opened since) the label follows, no file is written.
        s.editing.reset();
        QVERIFY(s.type(QStringLiteral("Typed")));
        QCOMPARE(s.file(1, 1), QByteArray("<none>"));
        QCOMPARE(s.page.slot(1).paragraph(1).caption, QByteArray("Typed"));
    }

    void filesTheOpenedParagraphWhileCaptionsMove()
    {
        // A caption set elsewhere moves CurrentSection/CurrentParagraph but not
        // the paragraph the editor writes.
        Session s;
        s.open(3, 1);
        // Setting a caption elsewhere moves the state's current pair to section 5, paragraph 2,
        // while editParagraph stays 1.
        QVERIFY(SetParagraphCaption(s.page, s.state, s.measurer, 5, 2, "Other", s.hooks));
        QCOMPARE(s.state.currentSection, qint16(5));
        QCOMPARE(s.state.currentParagraph, qint16(2));
        QCOMPARE(s.editing.editParagraph, qint16(1));
        // The file written is section 5, paragraph 1: the section comes from the state and the
        // paragraph from editParagraph. The caption written is the state's current paragraph, 5/2.
        QVERIFY(s.type(QStringLiteral("Goes to 51")));
        QCOMPARE(s.file(5, 1), QByteArray("Goes to 51"));
        QCOMPARE(s.page.slot(5).paragraph(2).caption, QByteArray("Goes to 51"));
    }

    void shopItemPrice_data()
    {
        QTest::addColumn<int>("editor");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("filed");
        const int st = int(EditorKind::St);
        // In a shop item's paragraph 3, St writes a plain decimal with two places (12.5 becomes
        // 12.50). Percentages, empty text and ".%" are written as typed, and Stcen and Strit write
        // 12.5 unchanged.
        QTest::newRow("st decimal") << st << "12.5" << QByteArray("12.50");
        QTest::newRow("st percent") << st << "15%" << QByteArray("15%");
        QTest::newRow("st decimal percent") << st << "7.5%" << QByteArray("7.5%");
        QTest::newRow("st empty") << st << "" << QByteArray("");
        QTest::newRow("st no digit percent") << st << ".%" << QByteArray(".%");
        QTest::newRow("stcen as typed") << int(EditorKind::Stcen) << "12.5" << QByteArray("12.5");
        QTest::newRow("strit as typed") << int(EditorKind::Strit) << "12.5" << QByteArray("12.5");
    }
    void shopItemPrice()
    {
        QFETCH(int, editor);
        QFETCH(QString, typed);
        QFETCH(QByteArray, filed);
        Session s;
        // Section 2 becomes a shop item, and paragraph 3 starts captioned "9" before the editor is
        // opened over it.
        s.makeShopItem(2);
        s.page.slot(2).paragraph(3).caption = "9";
        s.open(2, 3, EditorKind(editor));
        QVERIFY(s.type(typed, EditorKind(editor)));
        QCOMPARE(s.file(2, 3), filed);
        // Only the file is reformatted; the caption keeps the Latin-1 form of what was typed.
        QCOMPARE(s.page.slot(2).paragraph(3).caption, typed.toLatin1()); // the label shows what was typed
    }

    void priceRuleOnlyInShopItems()
    {
        Session s;
        s.open(2, 3);
        // The same "12.5" in a section that is not a shop item is written unchanged.
        QVERIFY(s.type(QStringLiteral("12.5")));
        QCOMPARE(s.file(2, 3), QByteArray("12.5"));
    }

    void editorFollowsLabelThatMovedSideways_data()
    {
        QTest::addColumn<int>("editor");
        QTest::addColumn<int>("paragraph");
        // Every editor kind is crossed with paragraphs 1 to 3, giving nine rows; the test makes
        // paragraph 3 visible so each row has a label.
        for (const EditorKind e : {EditorKind::St, EditorKind::Strit, EditorKind::Stcen})
            for (int p = 1; p <= 3; ++p)
                QTest::addRow("%s %d", qPrintable(EditorKinds::objectName(e)), p) << int(e) << p;
    }
    void editorFollowsLabelThatMovedSideways()
    {
        QFETCH(int, editor);
        QFETCH(int, paragraph);
        Session s;
        s.page.slot(1).paragraph(3).visible = true;
        s.open(1, paragraph, EditorKind(editor));
        // The label moves 600 twips right after open, so the box is stale until the pass. The pass
        // must set the box's left to the section's left plus the label's new left.
        s.page.slot(1).paragraph(paragraph).left += 600;
        QVERIFY(s.type(QStringLiteral("moved"), EditorKind(editor)));
        QCOMPARE(s.editing.box(EditorKind(editor)).left,
                 s.page.slot(1).boxLeft + s.page.slot(1).paragraph(paragraph).left);
    }

    void writeFailureIsReportedAndTheLabelStillFollows()
    {
        Session s;
        s.open(1, 2);
        QVERIFY(s.type(QStringLiteral("kept")));
        // The paragraph file's place is taken by a folder: it cannot be written.
        QVERIFY(QFile::remove(s.paragraphFile(1, 2)));
        QVERIFY(QDir().mkpath(s.paragraphFile(1, 2)));
        QString error;
        // The pass returns false and fills error, yet the caption still takes the new text and
        // loadingEditor stays 0.
        QVERIFY(!s.type(QStringLiteral("lost?"), EditorKind::St, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(s.page.slot(1).paragraph(2).caption, QByteArray("lost?"));
        QCOMPARE(s.editing.loadingEditor, qint16(0));
    }

    void requiredFlagChoice()
    {
        Session s;
        s.makeInputField(1, "TEXTBOX");
        s.layout(1);
        s.open(1, 3, EditorKind::Booly);
        // "YES" is written beforehand and Modified is cleared, so the checks below can see whether
        // listChoice touches the file or the flag.
        QFile f(s.paragraphFile(1, 3));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("YES");
        f.close();
        s.state.modified = NotModified;

        // The choice handling run by the loading writes nothing.
        s.editing.loadingEditor = 1;
        // The choice made during loading leaves the existing "YES" as it is.
        QVERIFY(s.editing.listChoice(s.page, s.state, s.measurer, s.hooks, EditorKind::Booly, QStringLiteral("YES")));
        QCOMPARE(s.file(1, 3), QByteArray("YES"));

        QVERIFY(s.editing.listChoice(s.page, s.state, s.measurer, s.hooks, EditorKind::Booly, QStringLiteral("NO")));
        // The whole file is replaced, so "NO" leaves no "S" behind from the longer "YES".
        QCOMPARE(s.file(1, 3), QByteArray("NO")); // a shorter choice leaves no tail of the old one
        QCOMPARE(s.page.slot(1).paragraph(3).caption, QByteArray("NO"));
        QCOMPARE(s.state.modified, qint16(NotModified)); // the required flag leaves Modified alone
        const Paragraph &label = s.page.slot(1).paragraph(3);
        QCOMPARE(s.editing.box(EditorKind::Booly).left, s.page.slot(1).boxLeft + label.left);
        QCOMPARE(s.editing.box(EditorKind::Booly).top, s.page.slot(1).boxTop + label.top);

        // When the current paragraph has moved on, only the file is written.
        s.state.currentParagraph = 2;
        QVERIFY(s.editing.listChoice(s.page, s.state, s.measurer, s.hooks, EditorKind::Booly, QStringLiteral("YES")));
        QCOMPARE(s.file(1, 3), QByteArray("YES"));
        QCOMPARE(s.page.slot(1).paragraph(3).caption, QByteArray("NO"));
    }

    void fieldKindChoiceMarksModifiedEvenWhileLoading()
    {
        Session s;
        s.makeInputField(2, "TEXTBOX");
        s.layout(2);
        s.open(2, 1, EditorKind::Intypes);
        s.state.modified = NotModified;
        // Even with loadingEditor set, choosing a field kind marks UnsavedChanges; that first
        // choice writes no file.
        s.editing.loadingEditor = 1;
        QVERIFY(s.editing.listChoice(s.page, s.state, s.measurer, s.hooks, EditorKind::Intypes, QStringLiteral("TEXTBOX")));
        QCOMPARE(s.state.modified, qint16(UnsavedChanges));
        QCOMPARE(s.file(2, 1), QByteArray("<none>"));
        // The next choice, made with no further setup, writes "E-MAIL" to the file and to the
        // caption.
        QVERIFY(s.editing.listChoice(s.page, s.state, s.measurer, s.hooks, EditorKind::Intypes, QStringLiteral("E-MAIL")));
        QCOMPARE(s.file(2, 1), QByteArray("E-MAIL"));
        QCOMPARE(s.page.slot(2).paragraph(1).caption, QByteArray("E-MAIL"));
    }

    void toolbarCommandsOnTheModel()
    {
        Session s;
        s.makeShopItem(1);
        s.state.currentSection = 1;
        for (int p = 1; p <= 3; ++p)
            s.page.slot(1).paragraph(p).backColor = Colors::White;

        // The font, size, bold and alignment commands act on the current paragraph only, 1/2;
        // paragraph 1 keeps "Arial".
        s.state.currentParagraph = 2;
        QVERIFY(FormatCommands::setFontName(s.page, s.state, "Courier New"));
        QVERIFY(FormatCommands::setFontSize(s.page, s.state, 13.5f));
        QVERIFY(FormatCommands::setBold(s.page, s.state, true));
        QVERIFY(FormatCommands::setAlignment(s.page, s.state, AlignCentre));
        const Paragraph &p2 = s.page.slot(1).paragraph(2);
        QCOMPARE(p2.fontName, QByteArray("Courier New"));
        QCOMPARE(p2.fontSize, 13.5f);
        QVERIFY(p2.bold);
        QCOMPARE(p2.alignment, qint16(AlignCentre));
        QCOMPARE(s.page.slot(1).paragraph(1).fontName, QByteArray("Arial")); // only the current label

        // Shop item backgrounds: 1 and 2 together, 3 alone; text colour alone.
        QVERIFY(FormatCommands::setBackColor(s.page, s.state, 0x00FF00));
        QCOMPARE(s.page.slot(1).paragraph(1).backColor, 0x00FF00);
        QCOMPARE(s.page.slot(1).paragraph(3).backColor, qint32(Colors::White));
        s.state.currentParagraph = 1;
        // The text colour set on paragraph 1 does not spread to paragraph 2, which stays Black.
        QVERIFY(FormatCommands::setTextColor(s.page, s.state, 0x0000FF));
        QCOMPARE(s.page.slot(1).paragraph(2).foreColor, qint32(Colors::Black));
        s.state.currentParagraph = 3;
        // A background set on paragraph 3 changes it alone and leaves paragraphs 1 and 2 at
        // 0x00FF00.
        QVERIFY(FormatCommands::setBackColor(s.page, s.state, 0x123456));
        QCOMPARE(s.page.slot(1).paragraph(2).backColor, 0x00FF00);
        QCOMPARE(s.page.slot(1).paragraph(3).backColor, 0x123456);
        // A design section's paragraph takes its background alone.
        s.state.currentSection = 2;
        s.state.currentParagraph = 1;
        // Section 2 is not a shop item, so paragraph 1's background leaves paragraph 2 White.
        QVERIFY(FormatCommands::setBackColor(s.page, s.state, 0x654321));
        QCOMPARE(s.page.slot(2).paragraph(2).backColor, qint32(Colors::White));

        // No label to work on.
        s.state.currentParagraph = 0;
        QVERIFY(!FormatCommands::setBold(s.page, s.state, true));
        s.state.currentSection = Slots::NoSection;
        s.state.currentParagraph = 1;
        QVERIFY(!FormatCommands::setFontName(s.page, s.state, "X"));

        // Paragraph counts.
        QVERIFY(FormatCommands::setParagraphCount(s.page, 3, 2));
        QCOMPARE((std::array<bool, 3>{s.page.slot(3).paragraph(1).visible, s.page.slot(3).paragraph(2).visible,
                                      s.page.slot(3).paragraph(3).visible}),
                 (std::array<bool, 3>{true, true, false}));
        QVERIFY(FormatCommands::setParagraphCount(s.page, 3, 0));
        QVERIFY(!s.page.slot(3).paragraph(1).visible);
        QVERIFY(!FormatCommands::setParagraphCount(s.page, 3, 4));
    }
};

// Runs the tests on a QCoreApplication, since no widgets are created.
QTEST_GUILESS_MAIN(TestEditorSession)
#include "test_editorsession.moc"
