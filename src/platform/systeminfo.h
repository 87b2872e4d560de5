#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// Finding and starting the desktop's system information program. The look-up
// answers two questions, as a small key/value store: the full path of the
// program, or else a folder that holds it under ProgramFileName.
namespace SystemInfo {

inline const QString ProgramKey = QStringLiteral("SystemInformation");
inline const QString PathValue = QStringLiteral("Path");
inline const QString LocationKey = QStringLiteral("SystemInformationLocation");
inline const QString FolderValue = QStringLiteral("Folder");
inline const QString ProgramFileName = QStringLiteral("systeminfo");

class Lookup
{
public:
    virtual ~Lookup() = default;
    // The stored bytes of a text value, or nothing when key or value is missing.
    virtual std::optional<QByteArray> rawText(const QString &key, const QString &valueName) const = 0;
};

// The look-up of this desktop: the program path is the first system
// information program found on the search path; there is no folder value.
class DesktopLookup final : public Lookup
{
public:
    std::optional<QByteArray> rawText(const QString &key, const QString &valueName) const override;
};

// Reads a text value: at most 1024 bytes; a NUL ending them is not part of the
// text. False, and *keyVal empty, when the value cannot be read.
bool GetKeyValue(const Lookup &lookup, const QString &keyName, const QString &valueName, QString *keyVal);

// The program to start: the path value when it can be read, else the folder
// value's ProgramFileName when that file exists; empty when neither.
QString programToStart(const Lookup &lookup);

// Starts the program found by lookup through start (a detached process with no
// arguments by default). False when none is found or it cannot be started.
using Starter = std::function<bool(const QString &program)>;
bool StartSysInfo(const Lookup &lookup, const Starter &start = {});

inline const QString UnavailableMessage = QStringLiteral("System Information Is Unavailable At This Time");

} // namespace SystemInfo
