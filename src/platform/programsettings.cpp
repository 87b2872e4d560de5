/*
 * Reads the program's settings from QSettings, each through a trimmed read that falls back to a
 * fixed default when the stored value is empty. The web addresses and the update host are then
 * checked, and each is replaced by its default when the check fails.
 */
#include "platform/programsettings.h"

#include <QRegularExpression>
#include <QSettings>
#include <QUrl>

namespace ProgramSettings {

namespace {

// A missing key reads as an empty string, so missing, blank and whitespace-only values all give
// the fallback.
QString value(const char *key, const QString &fallback)
{
    const QString v = QSettings().value(QLatin1String(key)).toString().trimmed();
    return v.isEmpty() ? fallback : v;
}

// A web address the program may open: http or https only, else the default.
QString webAddress(const char *key, const QString &fallback)
{
    const QUrl url(value(key, fallback), QUrl::StrictMode);
    // StrictMode refuses malformed text, and an address with any other scheme, such as file or
    // ftp, falls back too.
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return fallback;
    return url.toString();
}

} // namespace

QString makerName()
{
    return QStringLiteral("Ember-Fen");
}

QString makerAddress()
{
    return webAddress("web/makerAddress", QStringLiteral("https://www.example.com/"));
}

QString productPageAddress()
{
    return webAddress("web/productPageAddress", QStringLiteral("https://www.example.com/quillmarket/"));
}

QString updateHost()
{
    // Accepts letters, digits, dots and hyphens with an optional numeric port, e.g.
    // "host.net:8080"; anything with a scheme, slash or blank gives the fallback.
    static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9.-]+(:[0-9]+)?$"));
    const QString fallback = QStringLiteral("update.example.com");
    const QString v = value("web/updateHost", fallback);
    return hostName.match(v).hasMatch() ? v : fallback;
}

QString hostedAccountName()
{
    return QSettings().value(QStringLiteral("HostedAccountName")).toString().trimmed();
}

void setHostedAccountName(const QString &name)
{
    QSettings().setValue(QStringLiteral("HostedAccountName"), name);
}

} // namespace ProgramSettings
