#pragma once

// The benchmarks' own small harness: runs a piece of work several times and
// reports the median wall time, beside a floor measured in the same run.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace Bench {

inline double medianMs(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    times.reserve(size_t(runs));
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// A process run to its end; its wall time in ms, or -1 when it failed.
inline double timedProcess(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    return double(t.nsecsElapsed()) / 1e6;
}

// Prints "name: X ms (floor Y ms, ratio R, target <= T)" and returns whether the
// ratio is within the target.
inline bool report(const char *name, double ms, double floorMs, double target)
{
    const double ratio = floorMs > 0 ? ms / floorMs : 0;
    const bool ok = ratio <= target;
    std::printf("%-48s %9.2f ms   floor %9.2f ms   ratio %5.2f   target <= %.2f   %s\n",
                name, ms, floorMs, ratio, target, ok ? "ok" : "SLOW");
    std::fflush(stdout);
    return ok;
}

// A temporary folder that holds the program's own folders (its data and its
// settings) for a benchmark that runs the designer, made before the
// application object: the window is drawn off screen unless told otherwise.
// nameTheProgram() gives the application object the program's names.
class ProgramRoot : public QTemporaryDir
{
public:
    ProgramRoot()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("XDG_DATA_HOME", filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", filePath(QStringLiteral("config")).toUtf8());
    }
    static void nameTheProgram()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("QuillmarketBench"));
        QCoreApplication::setApplicationName(QStringLiteral("Quillmarket"));
    }
};

// `count` words of a shop's texts, with a line break now and then, as a
// paragraph holds them.
inline QByteArray words(QRandomGenerator &random, int count)
{
    static const char *vocabulary[] = {"fresh", "bread", "sourdough", "baked", "every", "morning", "with", "flour",
                                       "from", "the", "mill", "down", "our", "lane", "order", "before", "noon",
                                       "delivery", "tomorrow", "plum", "jam", "honey", "butter", "oven", "50%", "$5"};
    QByteArray text;
    for (int i = 0; i < count; ++i) {
        if (i)
            text += (i % 37 == 0) ? "\r\n" : " ";
        text += vocabulary[random.bounded(int(std::size(vocabulary)))];
    }
    return text;
}

// Copies a folder tree file by file, as a plain copy of a written site does;
// returns the bytes copied and counts the files in `files` when given.
inline qint64 copyTree(const QString &from, const QString &to, int *files = nullptr)
{
    qint64 bytes = 0;
    QDir().mkpath(to);
    const QDir source(from);
    for (const QFileInfo &info : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + info.fileName();
        if (info.isDir()) {
            bytes += copyTree(info.filePath(), target, files);
            continue;
        }
        QFile in(info.filePath());
        QFile out(target);
        if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            const QByteArray data = in.readAll();
            out.write(data);
            bytes += data.size();
            if (files)
                ++*files;
        }
    }
    return bytes;
}

inline double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// qmtool output of a project, each run a whole process, beside a plain copy
// of the site it wrote, taken in turns `rounds` times. Every folder is named
// by `newFolder`; each site is thrown away by `discard` once timed (but the
// last one the tool wrote), so the disk never has to catch up with earlier
// rounds.
struct ToolOutput
{
    double toolMs = 0, copyMs = 0; // medians
    bool failed = false;           // a run of the tool failed
    QString site;                  // the last site the tool wrote
    int files = 0;                 // its files
    qint64 bytes = 0;              // and their bytes
};
inline ToolOutput timeToolOutput(const QString &project, const std::function<QString()> &newFolder,
                                 const std::function<void(const QString &)> &discard, int rounds = 5)
{
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/qmtool");
    ToolOutput r;
    std::vector<double> tools, copies;
    for (int k = 0; k < rounds; ++k) {
        if (k > 0)
            discard(r.site);
        r.site = newFolder();
        const double ms = timedProcess(tool, {QStringLiteral("output"), project, r.site});
        r.failed = r.failed || ms < 0;
        tools.push_back(ms);
        const QString copy = newFolder();
        r.files = 0;
        QElapsedTimer t;
        t.start();
        r.bytes = copyTree(r.site, copy, &r.files);
        copies.push_back(double(t.nsecsElapsed()) / 1e6);
        discard(copy);
    }
    r.toolMs = median(tools);
    r.copyMs = median(copies);
    return r;
}

} // namespace Bench
