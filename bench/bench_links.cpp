// Links at their bounds: `qmtool output` of one page, each run a whole
// process, for the pages of LinkPages (tests/support/linkedtext.h): the
// heaviest pages people make (the envelope page, with the shop's words and
// with English ones about its link words, and a heavy page), each linked
// whole, and the crafted link files, each in every one of the page's 100
// sections, which stop at the page's bounds. Each crafted page is timed in
// turn with the envelope page, run for run, so that a machine busy with
// other work slows both alike: a crafted page may cost at most twice what
// the envelope page costs.
// With a folder as its argument it also leaves the projects there, so two
// builds can be timed on the same files.

#include "benchutil.h"

#include "model/constants.h"
#include "model/page.h"
#include "model/sectionfiles.h"
#include "model/workfolder.h"
#include "output/cartlibrary.h"
#include "storage/pagestorewriter.h"
#include "storage/projectfile.h"
#include "support/linkedtext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

constexpr int Sections = Slots::MaxStored;
constexpr int EnvelopeRecords = 100;
// Runs of each page in turn with the envelope page: five keep the verdict
// steady on a machine busy with other work.
constexpr int Rounds = 5;

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A project of one page "index.html" of 100 full-width sections, each with
// the three paragraphs of `links` and its link file.
bool writeProject(const QString &root, const QString &project, const LinkPage &links)
{
    const WorkFolder work(root, QStringLiteral("links.1000"));
    if (!work.create())
        return false;
    work.clearSectionFiles();
    const QList<QByteArray> paragraphs = LinkPageParagraphs(links);
    Page page;
    for (int i = 0; i < Sections; ++i) {
        SectionSlot &s = page.slot(i);
        s.boxVisible = true;
        s.boxLeft = 0;
        s.boxWidth = 9240;
        s.image.visible = false;
        for (int n = 1; n <= 3; ++n) {
            Paragraph &p = s.paragraph(n);
            p.visible = true;
            p.caption = paragraphs[i * 3 + n - 1];
            if (!writeFile(work.filePath(SectionFiles::paragraphFile(i, n)), p.caption))
                return false;
        }
        if (!writeFile(work.filePath(SectionFiles::linkFile(i)), links.links))
            return false;
    }
    const QByteArray name = "index.html";
    if (!writeFile(work.pageStorePath(name), ComposePageStore(page, name, work)))
        return false;
    work.clearSectionFiles();
    return WriteProjectFile(work, project);
}

struct Timed
{
    double ms = -1;
    int links = 0;       // links written
    int leftOutLines = 0; // lines naming records left out
};

// One qmtool output of the project into a new folder: its time, and what it
// wrote. A run that leaves links out ends with exit code 1, which is no
// failure here.
Timed timeOutput(const QString &project, const QString &scratch)
{
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/qmtool");
    Timed r;
    const QString out = scratch + QStringLiteral("/out");
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    process.start(tool, {QStringLiteral("output"), project, out});
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() > 1)
        return r;
    const double ms = double(t.nsecsElapsed()) / 1e6;
    const QByteArray err = process.readAllStandardError();
    r.leftOutLines = int(err.count(": left out\n"));
    QFile page(out + QStringLiteral("/index.html"));
    if (!page.open(QIODevice::ReadOnly))
        return r;
    r.links = int(page.readAll().count("</a>"));
    QDir(out).removeRecursively();
    r.ms = ms;
    return r;
}

// `rounds` runs of each of the two projects, one after the other: the
// medians, and what the last runs wrote.
std::pair<Timed, Timed> timeInTurn(const QString &first, const QString &second, const QString &scratch, int rounds)
{
    std::vector<double> a, b;
    Timed ra, rb;
    for (int k = 0; k < rounds; ++k) {
        ra = timeOutput(first, scratch);
        rb = timeOutput(second, scratch);
        if (ra.ms < 0 || rb.ms < 0)
            return {ra, rb};
        a.push_back(ra.ms);
        b.push_back(rb.ms);
    }
    ra.ms = Bench::median(a);
    rb.ms = Bench::median(b);
    return {ra, rb};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    if (!root.isValid())
        return 1;
    const QString keep = argc > 1 ? QDir(QString::fromLocal8Bit(argv[1])).absolutePath() : QString();
    const QString projects = keep.isEmpty() ? root.path() : keep;
    QDir().mkpath(projects);

    const QList<LinkPage> pages = LinkPages();
    QStringList paths;
    for (const LinkPage &page : pages) {
        QString file = QString::fromLatin1(page.name).toLower();
        file.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
        paths << projects + QLatin1Char('/') + file + QStringLiteral(".qmp");
        if (!writeProject(root.filePath(QStringLiteral("bin")), paths.last(), page)) {
            std::printf("the project %s could not be written\n", qPrintable(paths.last()));
            return 1;
        }
    }

    bool ok = true;
    const QString envelope = paths.first();
    for (qsizetype k = 1; k < pages.size(); ++k) {
        const LinkPage &page = pages[k];
        const auto [env, other] = timeInTurn(envelope, paths[k], root.path(), Rounds);
        const QString name = QStringLiteral("qmtool output, ") + QLatin1String(page.name);
        if (env.ms < 0 || other.ms < 0) {
            std::printf("qmtool output of the %s failed\n", page.name);
            ok = false;
            continue;
        }
        if (env.links != Sections * 3 * 2 * EnvelopeRecords || env.leftOutLines != 0) {
            std::printf("the envelope page was not linked whole\n");
            ok = false;
        }
        if (page.real) {
            std::printf("%-48s %9.2f ms   envelope %9.2f ms   %d links written, %d lines of records left out\n",
                        qPrintable(name), other.ms, env.ms, other.links, other.leftOutLines);
            if (other.links != Sections * 3 * 2 * EnvelopeRecords || other.leftOutLines != 0) {
                std::printf("the %s was not linked whole\n", page.name);
                ok = false;
            }
            continue;
        }
        if (other.leftOutLines > Sections) {
            std::printf("qmtool output of the %s named its records more than once a section\n", page.name);
            ok = false;
        }
        ok = Bench::report(qPrintable(name), other.ms, env.ms, 2.0) && ok;
        std::printf("%-48s %d links written, %d lines of records left out\n", "", other.links, other.leftOutLines);
    }
    std::fflush(stdout);
    return ok ? 0 : 1;
}
