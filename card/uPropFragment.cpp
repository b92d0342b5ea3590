#include "card/uPropFragment.h"

#include "core/Uutil.h"
#include "platform/CodePage.h"

#include <pugixml.hpp>

#include <cstring>
#include <string>

using quillet::platform::fromCodePage936;
using quillet::platform::toCodePage936;

namespace
{

struct ByteWriter : pugi::xml_writer {
    QByteArray out;
    void write(const void *data, size_t size) override
    {
        out.append(static_cast<const char *>(data), static_cast<qsizetype>(size));
    }
};

} // namespace

bool IsAsciiText(QByteArrayView text)
{
    // Sixty-four bytes at a time, a loop the compiler turns into vector code: picture texts run
    // to hundreds of kilobytes.
    const char *p = text.data();
    const qsizetype n = text.size();
    qsizetype i = 0;
    for (; i + 64 <= n; i += 64) {
        quint64 w[8];
        std::memcpy(w, p + i, sizeof w);
        quint64 any = 0;
        for (const quint64 word : w)
            any |= word;
        if (any & 0x8080808080808080ULL)
            return false;
    }
    for (; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80)
            return false;
    return true;
}

void TPropFragment::Add(const char *name, const char *value)
{
    // The bytes are code page 936: no lead or trail byte of a double-byte character is one of
    // the characters XML escapes, so escaping byte by byte is safe. The references are those the
    // XML library writes for character data.
    text_ += '<';
    text_ += name;
    text_ += '>';
    const char *run = value;
    for (const char *c = value;; ++c) {
        const auto b = static_cast<unsigned char>(*c);
        const bool special =
            b == '&' || b == '<' || b == '>' || (b < 32 && b != '\t' && b != '\n' && b != '\r');
        if (!special)
            continue;
        text_.append(run, c - run);
        if (b == 0)
            break;
        run = c + 1;
        if (b == '&')
            text_ += "&amp;";
        else if (b == '<')
            text_ += "&lt;";
        else if (b == '>')
            text_ += "&gt;";
        else
            text_ += QByteArray("&#") + static_cast<char>('0' + b / 10) +
                     static_cast<char>('0' + b % 10) + ';';
    }
    text_ += "</";
    text_ += name;
    text_ += '>';
}

void TPropFragment::Add(const char *name, int value)
{
    Add(name, QByteArray::number(value));
}

bool ParseXmlUtf8(pugi::xml_document &doc, const QByteArray &utf8)
{
    return doc.load_buffer(utf8.constData(), static_cast<size_t>(utf8.size()), pugi::parse_default,
                           pugi::encoding_utf8);
}

QByteArray SaveXmlUtf8(const pugi::xml_node &node, unsigned flags, qsizetype sizeHint)
{
    ByteWriter w;
    w.out.reserve(sizeHint);
    if (node.type() == pugi::node_document)
        static_cast<const pugi::xml_document &>(node).save(w, "", pugi::format_raw | flags,
                                                           pugi::encoding_utf8);
    else
        node.print(w, "", pugi::format_raw | flags, pugi::encoding_utf8);
    return w.out;
}

namespace
{

QByteArray resolveReferences(const QByteArray &v)
{
    if (!v.contains('&'))
        return v;
    // Resolve entity references the XML library wrote; a value that does not parse is kept
    // as it stands (fragments written by hand may hold a bare "&").
    const QByteArray wrapped = "<v>" + AnsiToUtf8(v) + "</v>";
    pugi::xml_document doc;
    if (!ParseXmlUtf8(doc, wrapped))
        return v;
    return Utf8ToAnsi(doc.first_child().child_value());
}

} // namespace

QByteArray PropValue(const QByteArray &fragment, const char *tag)
{
    return resolveReferences(GetTagValue(fragment, QByteArray(tag)));
}

TPropValues::TPropValues(const QByteArray &fragment) : fragment_(fragment)
{
    TTagWalker walker(fragment_);
    QByteArrayView name, value;
    while (walker.Next(name, value))
        elements_.append({name, value});
}

QByteArray TPropValues::Get(const char *tag) const
{
    const QByteArrayView wanted(tag);
    for (const Element &e : elements_)
        if (e.name == wanted)
            return resolveReferences(e.value.toByteArray());
    return {};
}

QByteArray ColorToRgbHex(int bgr)
{
    QByteArray hex = QByteArray::number(static_cast<uint>(bgr), 16).toUpper();
    if (hex.size() < 2)
        hex.prepend('0');
    return SwapColorHex(hex);
}

int RgbHexToColor(const QByteArray &rgbHex)
{
    return TextToInt("0x" + SwapColorHex(rgbHex), 16);
}

QByteArray AnsiToUtf8(const QByteArray &ansi)
{
    if (IsAsciiText(ansi))
        return ansi;
    return fromCodePage936(ansi).toUtf8();
}

QByteArray Utf8ToAnsi(const char *utf8)
{
    const qsizetype n = static_cast<qsizetype>(std::char_traits<char>::length(utf8));
    if (IsAsciiText(QByteArrayView(utf8, n)))
        return QByteArray(utf8, n);
    return toCodePage936(QString::fromUtf8(utf8, n));
}
