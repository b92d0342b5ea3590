/*
 * Holds the capture database connection and converts the server's compact card layout into card
 * XML. NormalizeCardXml parses the text, then ReadAltSide and ReadAltItem collect each S into
 * AltSides with integer sizes and item bounds. WriteNormalized then scales every side so that its
 * larger dimension is 90, writes card XML and clears AltSides, so the three steps belong to one
 * call in that order. GetItemText looks up the first non-empty text of one item kind in card XML.
 * The constructor tries to open the database, and the destructor clears the global dmOther when it
 * points at the object.
 */
#include "card/udmOther.h"

#include "card/uPropFragment.h"
#include "core/Uutil.h"
#include "core/uUiServices.h"
#include "core/udm.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>

TdmOther *dmOther = nullptr;

namespace
{

bool parse(pugi::xml_document &doc, const QString &xml)
{
    return ParseXmlUtf8(doc, xml.toUtf8());
}

int compactNumber(const char *text)
{
    // The text is converted from UTF-8, trimmed and read in base 10.
    return TextToInt(Utf8ToAnsi(text).trimmed(), 10);
}

// A position or size of the compact form, bounded so that sums and differences of them stay
// within int: no real card comes near a million units.
int compactLength(const char *text)
{
    // For example 5000000 becomes 1000000; with both terms bounded, x + w stays within ±2000000.
    constexpr int kMaxLength = 1000000;
    return std::clamp(compactNumber(text), -kMaxLength, kMaxLength);
}

bool named(const pugi::xml_node &n, const char *name)
{
    // Only element nodes match, so text and comment nodes never count as children with that name.
    return n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0;
}

pugi::xml_node addText(pugi::xml_node parent, const char *name, const QByteArray &ansi)
{
    pugi::xml_node e = parent.append_child(name);
    // Values are held in code page 936 and written as UTF-8.
    e.text().set(AnsiToUtf8(ansi).constData());
    return e;
}

void addRect(pugi::xml_node parent, double x, double y, double w, double h, int d)
{
    pugi::xml_node p = parent.append_child("P");
    // Each coordinate is written with FloatToFixed2; d is 0 for the background picture and 1 for
    // items.
    addText(p, "x", FloatToFixed2(x));
    addText(p, "y", FloatToFixed2(y));
    addText(p, "w", FloatToFixed2(w));
    addText(p, "h", FloatToFixed2(h));
    addText(p, "d", QByteArray::number(d));
}

} // namespace

TdmOther::TdmOther(QObject *owner) : QObject(owner)
{
    OpenCaptureDb();
}

TdmOther::~TdmOther()
{
    // Only the global that points at this object is cleared, so a newer instance stays registered.
    if (dmOther == this)
        dmOther = nullptr;
}

QString TdmOther::NormalizeCardXml(const QString &xml)
{
    // Cleared first so that only this text's sides are collected; after a failed parse AltSides
    // stays empty.
    AltSides.clear();
    pugi::xml_document doc;
    if (!parse(doc, xml))
        return {};
    for (pugi::xml_node s = doc.document_element().first_child(); s; s = s.next_sibling())
        if (named(s, "S"))
            ReadAltSide(s);
    return WriteNormalized();
}

void TdmOther::ReadAltSide(const pugi::xml_node &s)
{
    tagImageParam side;
    pugi::xml_node props;
    for (pugi::xml_node c = s.first_child(); c; c = c.next_sibling()) {
        // Repeated NO or G children overwrite one another; of several P elements the last one is
        // used.
        if (named(c, "NO"))
            side.SideNo = compactNumber(c.child_value());
        else if (named(c, "G"))
            side.Background = Utf8ToAnsi(c.child_value());
        else if (named(c, "P"))
            props = c;
        else if (named(c, "I"))
            side.Items.append(ReadAltItem(c));
    }
    if (props) {
        // Side sizes are read without the clamp that item lengths get.
        side.Height = compactNumber(props.child("h").child_value());
        side.Width = compactNumber(props.child("w").child_value());
    }
    // A side without a usable size keeps the default card size.
    if (side.Width <= 0)
        side.Width = 90;
    // A zero or negative width or height falls back to 90 by 55, one dimension at a time.
    if (side.Height <= 0)
        side.Height = 55;
    AltSides.append(side);
}

tagOutCardItem TdmOther::ReadAltItem(const pugi::xml_node &i)
{
    tagOutCardItem item;
    // Only the first TP child decides the kind.
    item.Kind = compactNumber(i.child("TP").child_value());
    pugi::xml_node props;
    for (pugi::xml_node c = i.first_child(); c; c = c.next_sibling()) {
        if (named(c, "T"))
            item.Text = Utf8ToAnsi(c.child_value());
        else if (named(c, "P"))
            props = c;
    }
    if (props) {
        const int h = compactLength(props.child("h").child_value());
        const int w = compactLength(props.child("w").child_value());
        const int x = compactLength(props.child("x").child_value());
        const int y = compactLength(props.child("y").child_value());
        // Right and bottom are derived from the lengths; x 10 with w 30 gives right 40. An item
        // without P keeps the default bounds.
        item.Bounds = {x, y, x + w, y + h};
    }
    return item;
}

QString TdmOther::WriteNormalized()
{
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child("C");
    for (const tagImageParam &side : AltSides) {
        // The larger dimension becomes 90 mm.
        const double f = side.Height >= side.Width ? 90.0 / side.Height : 90.0 / side.Width;
        const double w = side.Width * f;
        const double h = side.Height * f;
        pugi::xml_node s = root.append_child("S");
        addText(s, "NO", QByteArray::number(side.SideNo));
        pugi::xml_node p = s.append_child("P");
        addText(p, "w", FloatToFixed2(w));
        addText(p, "h", FloatToFixed2(h));
        addText(p, "c", "FFFFFF");
        pugi::xml_node bg = s.append_child("I");
        // Every side first gets a kind 203 item holding the background text and covering the whole
        // scaled side, with d 0.
        addText(bg, "TP", "203");
        addText(bg, "T", side.Background);
        addRect(bg, 0, 0, w, h, 0);
        for (const tagOutCardItem &item : side.Items) {
            pugi::xml_node i = s.append_child("I");
            addText(i, "TP", QByteArray::number(item.Kind));
            addText(i, "T", item.Text);
            const TRectI &b = item.Bounds;
            // Item bounds use the same factor as their side, so x 100 with f 0.05 is written as
            // 5.00.
            addRect(i, b.Left * f, b.Top * f, (b.Right - b.Left) * f, (b.Bottom - b.Top) * f, 1);
        }
    }
    // Clearing here keeps AltSides filled only during one NormalizeCardXml call.
    AltSides.clear();
    return QString::fromUtf8(SaveXmlUtf8(doc, 0));
}

QString TdmOther::GetItemText(const QString &xml, const QByteArray &kind)
{
    pugi::xml_document doc;
    if (!parse(doc, xml))
        return {};
    QList<QByteArray> texts;
    for (pugi::xml_node s = doc.document_element().first_child(); s; s = s.next_sibling())
        if (named(s, "S"))
            CollectItemTexts(s, kind, texts);
    // The texts of every side are collected, but only the first one is returned.
    return texts.isEmpty() ? QString() : QString::fromUtf8(texts.first());
}

void TdmOther::CollectItemTexts(const pugi::xml_node &s, const QByteArray &kind,
                                QList<QByteArray> &out)
{
    for (pugi::xml_node c = s.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        const pugi::xml_node tp = c.child("TP");
        if (!tp || AnsiToUtf8(kind) != tp.child_value())
            continue;
        const pugi::xml_node t = c.child("T");
        // An item with no T, or an empty T, is passed over and the search goes on.
        if (t && *t.child_value())
            out.append(QByteArray(t.child_value()));
    }
}

bool TdmOther::OpenCaptureDb()
{
    // On success the warning is skipped.
    if (ADOConnection1.open(DataDir + QStringLiteral("capturedb.mdb"),
                            {QStringLiteral("usercard")}))
        return true;
    // The warning has no parent window, and the constructor ignores the result, so construction
    // always finishes.
    quillet::ui::messageBox(nullptr, QString::fromUtf8(kCaptureDbMissingText),
                            QStringLiteral("提示"), quillet::ui::MsgIcon::Warning);
    return false;
}
