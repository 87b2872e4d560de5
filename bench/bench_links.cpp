// Links at their bounds: `qmtool output` of one page, each run a whole
// process, for
//  - the envelope page: the heaviest page people make, 100 sections of three
//    paragraphs of 28,000 bytes, each section with 100 link records whose
//    words stand twice in every paragraph and whose links add just under the
//    page's 16 MiB, most of it the first record's (the most work links can
//    take): every link written;
//  - a heavy page: the same with paragraphs of 27,500 bytes and addresses of
//    35 bytes (links add about 3 MB): every link written;
//  - crafted pages of 3,000 records in each of the 100 sections, "x" linked
//    to "u" (each record links every x again) and "x" linked to eight x
//    (each record's tags hold its words), on the same paragraphs with a few
//    x among them; records "xaay" on paragraphs of "xbby" (the first and last
//    bytes of the words everywhere, the words nowhere); records " q", whose
//    words start with a blank: the links stop at their bounds.
// A crafted page may cost at most twice what the envelope page costs.
// With a folder as its argument it also leaves the three projects there, so
// two builds can be timed on the same files.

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
#include <QTemporaryDir>

namespace {

constexpr int Sections = Slots::MaxStored;
constexpr int EnvelopeRecords = 100;
constexpr int CraftedRecords = 3000;

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The words of the envelope's records: none holds another.
QByteArray recordWords(int r)
{
    return "w" + QByteArray::number(100 + r);
}

// A project of one page "index.html" of 100 full-width sections, each with
// three paragraphs of about `bytes` (`words` twice in each) and the link file
// `links`.
bool writeProject(const QString &root, const QString &project, const QList<QByteArray> &words, const QByteArray &links,
                  int bytes)
{
    const WorkFolder work(root, QStringLiteral("links.1000"));
    if (!work.create())
        return false;
    work.clearSectionFiles();
    QRandomGenerator random(5);
    const QList<QByteArray> filler = Bench::words(random, 400).split(' ');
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
            p.caption = WordsTwiceAmong(random, words, filler, bytes);
            if (!writeFile(work.filePath(SectionFiles::paragraphFile(i, n)), p.caption))
                return false;
        }
        if (!writeFile(work.filePath(SectionFiles::linkFile(i)), links))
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

// qmtool output of the project, `rounds` times, each into a new folder: the
// median, and what the last run wrote. A run that leaves links out ends with
// exit code 1, which is no failure here.
Timed timeOutput(const QString &project, const QString &scratch, int rounds)
{
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/qmtool");
    std::vector<double> times;
    Timed r;
    for (int k = 0; k < rounds; ++k) {
        const QString out = scratch + QStringLiteral("/out%1").arg(k);
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer t;
        t.start();
        process.start(tool, {QStringLiteral("output"), project, out});
        if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() > 1)
            return r;
        times.push_back(double(t.nsecsElapsed()) / 1e6);
        const QByteArray err = process.readAllStandardError();
        r.leftOutLines = int(err.count(": left out\n"));
        QFile page(out + QStringLiteral("/index.html"));
        if (!page.open(QIODevice::ReadOnly))
            return r;
        r.links = int(page.readAll().count("</a>"));
        QDir(out).removeRecursively();
    }
    r.ms = Bench::median(times);
    return r;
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

    // 100 records. The envelope: addresses of 40 bytes but the first, of
    // 22,500, so that the page's 60,000 links add just under 16 MiB to it;
    // the heavy page: addresses of 35 bytes.
    QList<QByteArray> words;
    QByteArray envelopeLinks, heavyLinks;
    for (int r = 0; r < EnvelopeRecords; ++r) {
        words << recordWords(r);
        const QByteArray start = "https://www.example.com/" + QByteArray::number(r) + "/";
        const QByteArray address = start + QByteArray("a").repeated((r == 0 ? 22500 : 40) - start.size() - 5) + ".html";
        envelopeLinks += words.last() + '\x01' + address + '\x02';
        heavyLinks += words.last() + '\x01' + start + QByteArray("a").repeated(35 - start.size() - 5) + ".html\x02";
    }
    QByteArray toU, toEightX;
    for (int r = 0; r < CraftedRecords; ++r) {
        toU += "x\x01u\x02";
        toEightX += "x\x01xxxxxxxx\x02";
    }
    const QList<QByteArray> fewX{"x", "x", "x", "x", "x"};
    struct Case
    {
        const char *name;
        QString project;
        QList<QByteArray> words;
        QByteArray links;
        int bytes;
    };
    const QList<Case> cases{
        {"envelope page", projects + QStringLiteral("/envelope.qmp"), words, envelopeLinks, 28000},
        {"heavy page", projects + QStringLiteral("/heavy.qmp"), words, heavyLinks, 27500},
        {"crafted page, 3000 records x -> u", projects + QStringLiteral("/crafted-u.qmp"), fewX, toU, 28000},
        {"crafted page, 3000 records x -> 8 x", projects + QStringLiteral("/crafted-x.qmp"), fewX, toEightX, 28000},
        {"crafted page, near misses", projects + QStringLiteral("/crafted-near.qmp"), QList<QByteArray>(4600, "xbby"),
         QByteArray("xaay\x01u\x02").repeated(CraftedRecords), 28000},
        {"crafted page, words after a blank", projects + QStringLiteral("/crafted-blank.qmp"), fewX,
         QByteArray(" q\x01u\x02").repeated(CraftedRecords), 28000},
    };
    for (const Case &c : cases) {
        if (!writeProject(root.filePath(QStringLiteral("bin")), c.project, c.words, c.links, c.bytes)) {
            std::printf("the project %s could not be written\n", qPrintable(c.project));
            return 1;
        }
    }

    bool ok = true;
    Timed envelope;
    for (qsizetype k = 0; k < 2; ++k) {
        const Timed real = timeOutput(cases[k].project, root.path(), 3);
        std::printf("%-48s %9.2f ms   %d links written, %d lines of records left out\n",
                    qPrintable(QStringLiteral("qmtool output, ") + QLatin1String(cases[k].name)), real.ms, real.links,
                    real.leftOutLines);
        if (real.ms < 0 || real.links != Sections * 3 * 2 * EnvelopeRecords || real.leftOutLines != 0) {
            std::printf("the %s was not linked whole\n", cases[k].name);
            ok = false;
        }
        if (k == 0)
            envelope = real;
    }
    for (qsizetype k = 2; k < cases.size(); ++k) {
        const Timed crafted = timeOutput(cases[k].project, root.path(), 3);
        if (crafted.ms < 0 || crafted.leftOutLines > Sections) {
            std::printf("qmtool output of the %s failed\n", cases[k].name);
            ok = false;
            continue;
        }
        ok = Bench::report(qPrintable(QStringLiteral("qmtool output, ") + QLatin1String(cases[k].name)), crafted.ms,
                           envelope.ms, 2.0)
            && ok;
        std::printf("%-48s %d links written, %d lines of records left out\n", "", crafted.links, crafted.leftOutLines);
    }
    std::fflush(stdout);
    return ok ? 0 : 1;
}
