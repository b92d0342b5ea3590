// The simple card XML of the card summaries: C, S, NO, and items I with their kind TP and
// text T. The reader looks at nothing else, so it reads full card XML as well.
#include "core/uCardInfo.h"
#include "core/udm_com.h"

#include <sstream>

namespace
{

// The text of an element: its character data children joined, as the document reports it.
std::string textOf(const pugi::xml_node &element)
{
    std::string text;
    for (const pugi::xml_node &child : element.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += child.value();
    }
    return text;
}

// UTF-8 of the text without the characters XML 1.0 cannot carry (control characters other than
// tab and line ends, U+FFFE, U+FFFF, unpaired surrogates), which would make the card unreadable.
std::string xmlSafeUtf8(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            kept += text.at(i);
            kept += text.at(++i);
            continue;
        }
        const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c < 0xD800) ||
                             (c >= 0xE000 && c < 0xFFFE);
        if (allowed)
            kept += QChar(c);
    }
    return kept.toStdString();
}

} // namespace

tagCARDINFO Tdm_com::ParseCardInfo(const QString &xml)
{
    tagCARDINFO info;
    const QByteArray utf8 = xml.toUtf8();
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(utf8.constData(), static_cast<size_t>(utf8.size()), pugi::parse_default,
                        pugi::encoding_utf8);
    if (!parsed)
        throw CardXmlError(std::string("card XML: ") + parsed.description() + " at offset " +
                           std::to_string(parsed.offset));
    const pugi::xml_node root = doc.document_element();
    if (!root)
        throw CardXmlError("card XML: no root element");

    // Within a side the first item of a kind wins; later sides fill only what is still empty.
    const std::pair<QString *, const char *> fields[] = {
        {&info.name, "101"},  {&info.company, "102"}, {&info.depart, "103"},
        {&info.email, "133"}, {&info.mobile, "179"},  {&info.tel, "181"}};
    for (const pugi::xml_node &side : root.children("S")) {
        for (const auto &[field, code] : fields) {
            if (!field->isEmpty())
                continue;
            if (const auto texts = GetItemTexts(side, QString::fromLatin1(code)))
                *field = texts->front();
        }
    }
    return info;
}

std::optional<QStringList> Tdm_com::GetItemTexts(const pugi::xml_node &side, const QString &code)
{
    const std::string wanted = code.toStdString();
    QStringList texts;
    for (const pugi::xml_node &item : side.children()) {
        if (item.type() != pugi::node_element)
            continue;
        const pugi::xml_node kind = item.child("TP");
        if (!kind || textOf(kind) != wanted)
            continue;
        const pugi::xml_node text = item.child("T");
        if (text && text.first_child())
            texts << QString::fromStdString(textOf(text));
    }
    if (texts.isEmpty())
        return std::nullopt;
    return texts;
}

QString Tdm_com::MakeCardXml(const QStringList &lines)
{
    try {
        pugi::xml_document doc;
        pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
        declaration.append_attribute("version") = "1.0";
        declaration.append_attribute("encoding") = "UTF-8";
        pugi::xml_node side = doc.append_child("C").append_child("S");
        side.append_child("NO").text().set("1");
        for (const QString &line : lines) {
            const qsizetype eq = line.indexOf(u'=');
            const QString name = eq < 0 ? QString() : line.left(eq);
            const QString value = eq < 0 ? QString() : line.mid(eq + 1);
            pugi::xml_node item = side.append_child("I");
            item.append_child("TP").text().set(xmlSafeUtf8(name).c_str());
            item.append_child("T").text().set(xmlSafeUtf8(value).c_str());
        }
        std::ostringstream out;
        doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
        return QString::fromStdString(out.str());
    } catch (const std::exception &) {
        return QString();
    }
}
