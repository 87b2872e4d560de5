#pragma once

// Shared helpers of the storage tests: a scratch work root, a program state on
// it, and BEL-joined field lists.

#include "model/constants.h"
#include "model/page.h"
#include "model/programstate.h"
#include "model/workfolder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <initializer_list>
#include <sys/resource.h>

namespace StorageTest {

// Fields, each followed by a BEL.
inline QByteArray fields(std::initializer_list<QByteArray> list)
{
    QByteArray out;
    for (const QByteArray &f : list) {
        out += f;
        out += char(FieldTerminator);
    }
    return out;
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A small picture file of the given pixel size (PNG data; readers find the
// format from the content, whatever the name says).
inline QByteArray pictureBytes(int width, int height, QRgb color = 0xff3366aa)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Bytes of a given size with BELs inside (never at the start).
inline QByteArray blockWithBells(int size)
{
    QByteArray b;
    for (int i = 0; i < size; ++i)
        b.append(char('a' + i % 26));
    if (size > 1)
        b[1] = char(7);
    if (size > 2)
        b[size - 1] = char(7);
    if (size > 600)
        b[size / 2] = char(7);
    return b;
}

// A program state on a fresh working folder in its own work root.
struct Site
{
    QTemporaryDir root;
    ProgramState state;

    explicit Site(const QString &workName = QStringLiteral("untitled.1234"))
    {
        state.work = WorkFolder(root.path(), workName);
        state.work.create();
    }
    QString file(const QString &name) const { return state.work.filePath(name); }
};

// Makes every file write of this process fail past `bytes` bytes while alive
// (works for root too, unlike permissions).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace StorageTest
