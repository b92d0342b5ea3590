/*
 * Reads and writes an INI file as raw lines. Every call rereads the whole file and decodes each
 * line from code page 936 only to compare section and key names without regard to case; a value
 * comes from the first matching key of the first matching section. A write changes one entry in
 * that list, encodes only the new line, and hands the whole file, joined with CRLF, to
 * writeFileSafely, so untouched lines keep their bytes. A missing, unreadable or empty file reads
 * as having no sections.
 */
#include "platform/IniFile.h"

#include "platform/CodePage.h"
#include "platform/SafeWrite.h"

#include <QFile>
#include <cctype>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace quillet::platform
{

namespace
{

// The file as raw lines: lines that are not touched are written back byte for byte, so text
// that does not decode cleanly survives a write to another key.
struct Lines {
    std::vector<QByteArray> raw;
    bool finalBreak = false;
};

Lines readLines(const QString &fileName)
{
    Lines lines;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return lines;
    // Splitting on LF and chopping CR accepts both line endings; e.g. "a\r\nb\n" gives "a", "b"
    // and an empty last piece, which is dropped because the file ended in a break.
    lines.finalBreak = bytes.endsWith('\n');
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        lines.raw.push_back(std::move(line));
    }
    if (lines.finalBreak)
        lines.raw.pop_back(); // the empty piece after the last break
    return lines;
}

QString decode(const QByteArray &raw)
{
    return fromCodePage936(raw);
}

// "[name]" -> name; nullopt for any other line.
std::optional<QString> sectionName(const QString &line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = t.indexOf(u']');
    // A header without ']' takes the rest of the line as its name, and text after ']' is ignored,
    // so "[ Main ] ; note" names Main.
    return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
}

// "key=value" -> key; nullopt for a line without "=".
std::optional<QString> keyName(const QString &line)
{
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return std::nullopt;
    // Splits at the first '=', so the key can be empty and a value may hold further '=' signs.
    return line.left(eq).trimmed();
}

QString valueOf(const QString &line)
{
    QString v = line.mid(line.indexOf(u'=') + 1).trimmed();
    // Strips one pair of matching quotes only; a value that opens with a quote it does not close
    // keeps that quote.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Where a section lies: the index of its header and one past its last line.
struct SectionSpan {
    size_t header = 0;
    size_t end = 0;
};

std::optional<SectionSpan> findSection(const Lines &lines, const QString &section)
{
    // Only the first header of that name counts. Its span runs to the next header or the file's
    // end, so keys above every header belong to no section.
    for (size_t i = 0; i < lines.raw.size(); ++i) {
        const auto name = sectionName(decode(lines.raw[i]));
        if (!name || !sameName(*name, section))
            continue;
        size_t end = i + 1;
        while (end < lines.raw.size() && !sectionName(decode(lines.raw[end])))
            ++end;
        return SectionSpan{i, end};
    }
    return std::nullopt;
}

std::optional<size_t> findKey(const Lines &lines, const SectionSpan &span, const QString &key)
{
    for (size_t i = span.header + 1; i < span.end; ++i) {
        const auto name = keyName(decode(lines.raw[i]));
        if (name && sameName(*name, key))
            return i;
    }
    return std::nullopt;
}

std::optional<QString> lookUp(const QString &fileName, const QString &section, const QString &key)
{
    const Lines lines = readLines(fileName);
    const auto span = findSection(lines, section);
    if (!span)
        return std::nullopt;
    const auto at = findKey(lines, *span, key);
    if (!at)
        return std::nullopt;
    return valueOf(decode(lines.raw[*at]));
}

// Replaces the file as a whole, so a failed write leaves the old file; a new file is readable by
// its owner only.
bool writeLines(const QString &fileName, const Lines &lines)
{
    QByteArray bytes;
    for (size_t i = 0; i < lines.raw.size(); ++i) {
        bytes += lines.raw[i];
        // Every line but the last gets CRLF, and the last gets it only when the file ended in a
        // break, so a file read with LF endings is written back with CRLF.
        if (i + 1 < lines.raw.size() || lines.finalBreak)
            bytes += "\r\n";
    }

    return writeFileSafely(fileName, bytes, keptPermissions(fileName, kOwnerReadWrite));
}

} // namespace

IniFile::IniFile(QString fileName) : fileName_(std::move(fileName)) {}

QString IniFile::readString(const QString &section, const QString &key,
                            const QString &defaultValue) const
{
    return lookUp(fileName_, section, key).value_or(defaultValue);
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const auto text = lookUp(fileName_, section, key);
    // A missing key and a value that is no number both give defaultValue.
    return text ? toInteger(*text, defaultValue) : defaultValue;
}

bool IniFile::sectionExists(const QString &section) const
{
    return findSection(readLines(fileName_), section).has_value();
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    return lookUp(fileName_, section, key).has_value();
}

QStringList IniFile::readSection(const QString &section) const
{
    QStringList keys;
    const Lines lines = readLines(fileName_);
    const auto span = findSection(lines, section);
    if (!span)
        return keys;
    for (size_t i = span->header + 1; i < span->end; ++i) {
        const auto name = keyName(decode(lines.raw[i]));
        if (name && !name->isEmpty())
            keys << *name;
    }
    return keys;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    Lines lines = readLines(fileName_);
    // The whole matched line is replaced by key=value, so its old spacing and quoting are lost,
    // and the key is written as the caller spelled it.
    const QByteArray entry = toCodePage936(key + u'=' + value);
    if (const auto span = findSection(lines, section)) {
        if (const auto at = findKey(lines, *span, key)) {
            lines.raw[*at] = entry;
        } else {
            // After the section's last non-blank line, so blank separators stay below it.
            size_t pos = span->end;
            // Example: a header at 0 followed by "k=1", "" and "" gives end 3; pos backs up to 2,
            // so the entry lands after "k=1". The walk stops at the line after the header, so an
            // empty section gets the entry right below its header.
            while (pos > span->header + 1 && lines.raw[pos - 1].trimmed().isEmpty())
                --pos;
            lines.raw.insert(lines.raw.begin() + static_cast<std::ptrdiff_t>(pos), entry);
        }
    } else {
        // A missing section goes at the file's end. finalBreak makes the file end in a break, and
        // an old last line that had none gets CRLF now that it is no longer last.
        lines.raw.push_back(toCodePage936(u'[' + section + u']'));
        lines.raw.push_back(entry);
        lines.finalBreak = true;
    }

    return writeLines(fileName_, lines);
}

bool IniFile::deleteKey(const QString &section, const QString &key)
{
    Lines lines = readLines(fileName_);
    const auto span = findSection(lines, section);
    // Nothing to delete counts as success and leaves the file unwritten; only the first key of
    // that name is removed.
    if (!span)
        return true;
    const auto at = findKey(lines, *span, key);
    if (!at)
        return true;
    lines.raw.erase(lines.raw.begin() + static_cast<std::ptrdiff_t>(*at));
    return writeLines(fileName_, lines);
}

bool IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    return writeString(section, key, QString::number(value));
}

int IniFile::toInteger(const QString &text, int defaultValue)
{
    QString t = text.trimmed();
    bool negative = false;
    // An optional sign comes first, then '$' or 0x for hexadecimal.
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.front() == u'-';
        t.remove(0, 1);
    }
    int base = 10;
    if (t.startsWith(u'$')) {
        base = 16;
        t.remove(0, 1);
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t.remove(0, 2);
    }
    if (t.isEmpty())
        return defaultValue;
    // Only ASCII digits of the base pass, so inner spaces, a second sign or an empty remainder
    // give the default.
    for (const QChar c : t) {
        const bool digit = base == 10 ? (c >= u'0' && c <= u'9') : isxdigit(c.unicode()) != 0;
        if (c.unicode() > 127 || !digit)
            return defaultValue;
    }
    bool ok = false;
    const qulonglong magnitude = t.toULongLong(&ok, base);
    if (!ok)
        return defaultValue;
    // Hexadecimal spans the full 32 bits, as a bit pattern; decimal must fit the int range.
    const qulonglong limit =
        base == 16 ? 0xFFFFFFFFull
                   : static_cast<qulonglong>(std::numeric_limits<int>::max()) + (negative ? 1 : 0);
    // E.g. "-2147483648" may go one past the int maximum, "$FFFFFFFF" reads as the bit pattern -1,
    // and "2147483648" or a number too large for 64 bits gives the default.
    if (magnitude > limit)
        return defaultValue;
    const auto bits = static_cast<quint32>(magnitude);
    const qint64 value = base == 16 ? static_cast<qint32>(bits) : static_cast<qint64>(magnitude);
    return static_cast<int>(negative ? -value : value);
}

} // namespace quillet::platform
