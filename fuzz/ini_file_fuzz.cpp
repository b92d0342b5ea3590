// The INI reader over any file, and a key written into it read back.
#include "FuzzSupport.h"
#include "platform/IniFile.h"

#include <QFile>

using quillet::fuzz::require;
using quillet::platform::IniFile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = quillet::fuzz::scratchFolder() + QStringLiteral("/config.ini");
    {
        // The block closes the file before IniFile reads it, and Truncate keeps no tail of a
        // longer earlier input.
        QFile f(path);
        require(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(quillet::fuzz::bytesOf(data, size));
    }
    IniFile ini(path);
    const QString server = QStringLiteral("SERVER");
    ini.sectionExists(server);
    // Every key the reader lists in the section is looked up again by name.
    for (const QString &key : ini.readSection(server))
        ini.readString(server, key, QString());
    ini.readInteger(QStringLiteral("SETTINGS"), QStringLiteral("PRINTLOG"), 0);
    ini.valueExists(QStringLiteral("USER"), QStringLiteral("PASSWORD"));

    const QString user = QStringLiteral("USER");
    const QString name = QStringLiteral("USERNAME");
    const QString value = QStringLiteral("张三 x=1");
    // The value mixes non-ASCII text with "=", and must read back unchanged; a write that fails is
    // no finding, so only a successful one is checked.
    if (ini.writeString(user, name, value))
        require(ini.readString(user, name, QString()) == value);
    ini.deleteKey(QStringLiteral("SETTINGS"), QStringLiteral("PRINTLOG"));
    return 0;
}
