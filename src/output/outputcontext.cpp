#include "output/outputcontext.h"

#include "model/numbers.h"
#include "model/page.h"
#include "model/workfolder.h"

#include <QDir>
#include <QFile>

OutputContext::OutputContext(const Page &p, const WorkFolder &w)
    : page(p), work(w)
{
}

const QByteArray &OutputContext::pageWidth() const
{
    return page.settings.pageWidth;
}

bool OutputContext::readWorkFile(const QString &fileName, QByteArray *bytes)
{
    bytes->clear();
    const QString path = work.filePath(fileName);
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        report(QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    *bytes = file.readAll();
    return true;
}

QByteArray OutputContext::workFile(const QString &fileName)
{
    QByteArray bytes;
    readWorkFile(fileName, &bytes);
    return bytes;
}

void OutputContext::report(const QString &text, const QString &title)
{
    messages.append(OutputMessage{title, text});
}

QByteArray HalfPageWidth(const QByteArray &pageWidth)
{
    const bool percent = pageWidth.endsWith('%');
    const QByteArray number = percent ? pageWidth.left(pageWidth.size() - 1) : pageWidth;
    const auto value = Numbers::textToSingle(number);
    if (!value)
        return pageWidth;
    QByteArray half = Numbers::singleToHtmlText(*value / 2);
    if (percent)
        half.append('%');
    return half;
}
