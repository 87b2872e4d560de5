#include <QTest>
class TestSectionClipboard : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(TestSectionClipboard)
#include "test_sectionclipboard.moc"
