#pragma once

// Shared helpers of the main window tests: a private application folder, test
// doubles for the message boxes and file dialogs, and small project files.

#include "mainwindow/mainwindow.h"
#include "dialogs/userdialogs.h"
#include "mainwindow/menustate.h"
#include "model/constants.h"
#include "model/sectionfiles.h"
#include "model/workfolder.h"
#include "storage/blankpagestore.h"
#include "storage/pagestorewriter.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace MainWindowTest {

// Records every message and question and answers from queues (No, and a
// cancelled file dialog, when a queue is empty).
class FakeDialogs : public UserDialogs
{
public:
    QStringList messages;
    QStringList questions;
    QList<Answer> answers;
    QStringList openAnswers;
    QStringList saveAnswers;
    QList<FileDialogRequest> openRequests;
    QList<FileDialogRequest> saveRequests;

    void message(QWidget *, const QString &text, Icon, const QString &) override
    {
        messages << text;
    }
    Answer question(QWidget *, const QString &text, bool, Icon, const QString &) override
    {
        questions << text;
        return answers.isEmpty() ? No : answers.takeFirst();
    }
    QString openFile(QWidget *, const FileDialogRequest &request) override
    {
        openRequests << request;
        return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
    }
    QString saveFile(QWidget *, const FileDialogRequest &request) override
    {
        saveRequests << request;
        return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
    }
};

// A private home for the program's folders and the dialog doubles in place,
// for the lifetime of one test.
struct Fixture
{
    QTemporaryDir home;
    FakeDialogs dialogs;

    Fixture()
    {
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        UserDialogs::setInstance(&dialogs);
    }
    ~Fixture() { UserDialogs::setInstance(nullptr); }

    QString path(const QString &name) const { return home.path() + QLatin1Char('/') + name; }
    QString workRoot() const { return home.path() + QStringLiteral("/Quillmarket/bin"); }
};

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

// The page store of a page with one design section per text (paragraph 1
// holding the text), composed from a scratch working folder; `dress`, when
// given, changes the page and adds files to the folder before it is composed.
inline QByteArray pageStore(const QByteArray &name, const QList<QByteArray> &texts, const QByteArray &title = {},
                            const QByteArray &font = QByteArrayLiteral("Arial"),
                            const std::function<void(Page &, const WorkFolder &)> &dress = {})
{
    QTemporaryDir scratch;
    const WorkFolder files(scratch.path(), QStringLiteral("w.1000"));
    files.create();
    Page page = BlankPageStore::page();
    page.settings.pageTitle = title;
    for (int i = 0; i < texts.size(); ++i) {
        SectionSlot &slot = page.slot(i);
        slot.boxVisible = true;
        slot.boxTop = float(i * 1610);
        slot.paragraph(1).visible = true;
        slot.paragraph(1).caption = texts[i];
        slot.paragraph(1).fontName = font;
        QFile f(files.filePath(SectionFiles::paragraphFile(i, 1)));
        f.open(QIODevice::WriteOnly);
        f.write(texts[i]);
    }
    if (dress)
        dress(page, files);
    return ComposePageStore(page, name, files);
}

// A project file holding the given page stores in this order.
inline QByteArray projectBytes(const QList<QByteArray> &stores)
{
    QByteArray out = Signatures::Project + char(FieldTerminator);
    for (const QByteArray &store : stores)
        out += QByteArray::number(store.size()) + char(FieldTerminator) + store;
    return out;
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A three-page shop: written in an unsorted order on purpose.
inline QString writeThreePageProject(const QString &path)
{
    writeFile(path, projectBytes({
                        pageStore("shop.html", {"Our range", "Fresh ink, by the bottle."}, "Shop"),
                        pageStore("index.html", {"Welcome to the Quill Shop",
                                                 "Pens, nibs and ink for every hand.",
                                                 "Open Monday to Saturday."},
                                  "Home"),
                        pageStore("About.html", {"About us"}, "About"),
                    }));
    return path;
}

inline QStringList pageNames(MainWindow &w)
{
    QStringList names;
    for (int i = 0; i < w.pageList()->count(); ++i)
        names << w.pageList()->itemText(i);
    return names;
}

inline QStringList enabledEntries(MainWindow &w)
{
    QStringList out;
    for (const QString &name : MenuState::allEntries())
        if (w.menuAction(name) && w.menuAction(name)->isEnabled())
            out << name;
    out.sort();
    return out;
}

} // namespace MainWindowTest
