#pragma once
// Puts a reader of the test's own in place of quillet-xlsreader: a bash script whose body gets
// the workbook's path as $1 and the built reader's path as $real, so it can pass on the real
// output spoiled. The test fixture puts the settings back when the test ends.
#include "common/FileHelpers.h"
#include "platform/XlsWorkbook.h"

#include <QFile>
#include <QString>

namespace quillet::test
{

// quillet-xlsreader of this build, which every test program uses unless a test says otherwise.
QString builtXlsReader();

inline void useFakeXlsReader(const QString &folder, const QByteArray &body)
{
    const QString script = folder + QStringLiteral("/fake-xlsreader");
    writeFile(script,
              "#!/bin/bash\nreal='" + QFile::encodeName(builtXlsReader()) + "'\n" + body + "\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto settings = platform::XlsWorkbook::readerSettings();
    settings.program = script;
    platform::XlsWorkbook::setReaderSettings(settings);
}

} // namespace quillet::test
