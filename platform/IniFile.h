#pragma once
// The configuration file object: a Windows-style INI file whose bytes are code page 936.
//
// Every call opens the file, reads or writes one key and closes it again, so other processes
// (the setup launcher) may change the file between two calls. A missing file, section or key
// reads as the caller's default; an integer whose text is not a number reads as the default.
// Section and key names compare without case; values are trimmed of surrounding blanks and of
// one pair of enclosing quotes, as the Windows profile functions do.
#include <QString>
#include <QStringList>

namespace quillet::platform
{

class IniFile
{
  public:
    explicit IniFile(QString fileName);

    const QString &fileName() const { return fileName_; }

    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue) const;
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    // The keys of a section in file order (empty when the section is missing).
    QStringList readSection(const QString &section) const;

    // Sets one key, adding the section or the key when missing. The file is replaced as a whole
    // (written beside it and renamed), so a failed write leaves the old file; a new file is
    // readable by its owner only. False when the file could not be written.
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInteger(const QString &section, const QString &key, int value);
    // Removes one key (every other line stays as it was), replacing the file the same way. True
    // also when there was no such key; false when the file could not be written.
    bool deleteKey(const QString &section, const QString &key);

    // The integer rule of the reads: decimal with an optional sign, or hexadecimal after "$" or
    // "0x"; anything else, or a value outside the int range, gives the default.
    static int toInteger(const QString &text, int defaultValue);

  private:
    QString fileName_;
};

} // namespace quillet::platform
