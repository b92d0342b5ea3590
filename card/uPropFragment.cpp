#include "card/uPropFragment.h"

#include "core/Uutil.h"
#include "platform/CodePage.h"

#include <pugixml.hpp>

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

bool isAscii(const char *p, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80)
            return false;
    return true;
}

} // namespace

TPropFragment::TPropFragment() : doc_(std::make_unique<pugi::xml_document>()) {}

TPropFragment::~TPropFragment() = default;

void TPropFragment::Add(const char *name, const QByteArray &value)
{
    // The bytes are code page 936: no lead or trail byte of a double-byte character is one of
    // the characters XML escapes, so escaping byte by byte is safe.
    doc_->append_child(name).append_child(pugi::node_pcdata).set_value(value.constData());
}

void TPropFragment::Add(const char *name, int value)
{
    Add(name, QByteArray::number(value));
}

QByteArray TPropFragment::Text() const
{
    return SaveXmlUtf8(*doc_, pugi::format_no_declaration | pugi::format_no_empty_element_tags);
}

bool ParseXmlUtf8(pugi::xml_document &doc, const QByteArray &utf8)
{
    return doc.load_buffer(utf8.constData(), static_cast<size_t>(utf8.size()), pugi::parse_default,
                           pugi::encoding_utf8);
}

QByteArray SaveXmlUtf8(const pugi::xml_node &node, unsigned flags)
{
    ByteWriter w;
    if (node.type() == pugi::node_document)
        static_cast<const pugi::xml_document &>(node).save(w, "", pugi::format_raw | flags,
                                                           pugi::encoding_utf8);
    else
        node.print(w, "", pugi::format_raw | flags, pugi::encoding_utf8);
    return w.out;
}

QByteArray PropValue(const QByteArray &fragment, const char *tag)
{
    QByteArray v = GetTagValue(fragment, QByteArray(tag));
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
    if (isAscii(ansi.constData(), ansi.size()))
        return ansi;
    return fromCodePage936(ansi).toUtf8();
}

QByteArray Utf8ToAnsi(const char *utf8)
{
    const qsizetype n = static_cast<qsizetype>(std::char_traits<char>::length(utf8));
    if (isAscii(utf8, n))
        return QByteArray(utf8, n);
    return toCodePage936(QString::fromUtf8(utf8, n));
}
