/*
 * Turns a name proposed by the server into a local file name. It keeps the part after the last
 * separator and removes control characters, format characters and leading dots, working on code
 * points. It then shortens the result to 255 bytes of UTF-8, keeping the extension whenever both
 * the stem and the extension can fit.
 */
#include "core/uFileNames.h"

#include <algorithm>
#include <string>

namespace
{

constexpr size_t kMaxNameBytes = 255;

// The code points of text; a lone surrogate is no character and is left out.
std::u32string codePoints(QStringView text)
{
    std::u32string out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out.push_back(QChar::surrogateToUcs4(c, text[i + 1]));
            ++i;
        } else if (!c.isSurrogate()) {
            out.push_back(c.unicode());
        }
    }
    return out;
}

size_t utf8Length(char32_t c)
{
    // This is the number of bytes UTF-8 needs: U+0041 takes 1, U+00E9 takes 2, U+4E2D takes 3 and
    // U+1F600 takes 4.
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

size_t utf8Length(const std::u32string &text)
{
    size_t n = 0;
    for (const char32_t c : text)
        n += utf8Length(c);
    return n;
}

// The longest start of text whose UTF-8 form has at most maxBytes bytes.
std::u32string utf8Prefix(const std::u32string &text, size_t maxBytes)
{
    size_t used = 0;
    size_t end = 0;
    // The loop stops at the first character that would overflow, so the cut never falls inside a
    // character.
    while (end < text.size() && used + utf8Length(text[end]) <= maxBytes)
        used += utf8Length(text[end++]);
    return text.substr(0, end);
}

QString toQString(const std::u32string &text)
{
    return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

QString PlainFileName(const QString &serverName)
{
    // With no separator, both searches return -1, so mid(0) keeps the whole name.
    const qsizetype cut = std::max(serverName.lastIndexOf(u'/'), serverName.lastIndexOf(u'\\'));
    std::u32string name = codePoints(QStringView(serverName).mid(cut + 1));
    std::erase_if(name, [](char32_t c) {
        const QChar::Category category = QChar::category(c);
        return category == QChar::Other_Control || category == QChar::Other_Format;
    });
    // For an empty or all-dot name, find_first_not_of returns npos, and erasing up to npos leaves
    // the name empty.
    name.erase(0, name.find_first_not_of(U'.'));
    if (utf8Length(name) <= kMaxNameBytes)
        return toQString(name);
    const size_t dot = name.rfind(U'.');
    if (dot != std::u32string::npos && dot > 0) {
        const std::u32string extension = name.substr(dot);
        const size_t extensionBytes = utf8Length(extension);
        // For example, ".txt" takes 4 bytes and leaves 251 for the stem. If the extension alone
        // needs 255 bytes or more, or the stem's first character does not fit, the name is simply
        // cut at 255 bytes.
        if (extensionBytes < kMaxNameBytes) {
            const std::u32string stem =
                utf8Prefix(name.substr(0, dot), kMaxNameBytes - extensionBytes);
            if (!stem.empty())
                return toQString(stem + extension);
        }
    }
    return toQString(utf8Prefix(name, kMaxNameBytes));
}
