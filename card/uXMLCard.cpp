#include "card/uXMLCard.h"

#include "card/uCarImage.h"
#include "card/uCarLine.h"
#include "card/uCard.h"
#include "card/uCardText.h"
#include "card/uPropFragment.h"
#include "core/Uutil.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>

namespace
{

// A side number must be a decimal integer.
bool readSideNumber(const char *text, int &out)
{
    const QByteArray t = QByteArray(text).trimmed();
    bool ok = false;
    const int v = t.toInt(&ok, 10);
    if (ok)
        out = v;
    return ok;
}

// Blanks and control characters at both ends, and exactly "0", count as no fragment.
QByteArray usableFragment(const QByteArray &fragment)
{
    if (fragment == "0")
        return {};
    qsizetype b = 0;
    qsizetype e = fragment.size();
    while (b < e && static_cast<unsigned char>(fragment[b]) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(fragment[e - 1]) <= 32)
        --e;
    return fragment.mid(b, e - b);
}

bool writtenId(const QByteArray &id)
{
    return !id.isEmpty() && id != "0";
}

} // namespace

TXMLCard::TXMLCard() : doc_(std::make_unique<pugi::xml_document>()) {}

TXMLCard::~TXMLCard() = default;

bool TXMLCard::LoadCard(const QString &xml, TECard *card)
{
    doc_->reset();
    if (!ParseXmlUtf8(*doc_, xml.toUtf8())) {
        doc_->reset();
        return false;
    }
    const pugi::xml_node root = doc_->document_element();
    if (!root) {
        doc_->reset();
        return false;
    }
    bool ok = true;
    for (pugi::xml_node s = root.first_child(); s; s = s.next_sibling()) {
        if (s.type() != pugi::node_element || std::strcmp(s.name(), "S") != 0)
            continue;
        auto side = std::make_unique<TCardSide>();
        side->SetDpi(card->Dpi);
        side->SetCard(card);
        if (!ReadSide(s, side.get())) {
            side->SetCard(nullptr);
            ok = false;
            break;
        }
        card->AddSide(std::move(side));
    }
    doc_->reset();
    return ok;
}

bool TXMLCard::ReadSide(const pugi::xml_node &s, TCardSide *side)
{
    pugi::xml_node props;
    for (pugi::xml_node c = s.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        const char *name = c.name();
        if (std::strcmp(name, "I") == 0) {
            if (!ReadItem(c, side))
                return false;
        } else if (std::strcmp(name, "NO") == 0) {
            if (!readSideNumber(c.child_value(), side->SideNo))
                return false;
        } else if (std::strcmp(name, "P") == 0) {
            props = c;
        }
    }
    if (props)
        side->LoadProps(ElementToFragment(props));
    return true;
}

bool TXMLCard::ReadItem(const pugi::xml_node &i, TCardSide *side)
{
    const int kind = TextToInt(Utf8ToAnsi(i.child("TP").child_value()), 10);
    std::unique_ptr<TCardItem> made;
    if (kind >= 100 && kind <= 200)
        made = std::make_unique<TCardText>();
    else if (kind == 201)
        made = std::make_unique<TCarLine>();
    else if (kind >= 202 && kind <= 205)
        made = std::make_unique<TCarImage>();
    else
        return false;
    made->SetDpi(side->Dpi);
    TCardItem *item = side->AddItem(std::move(made));
    item->Kind = kind;
    pugi::xml_node props;
    for (pugi::xml_node c = i.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        const char *name = c.name();
        if (std::strcmp(name, "T") == 0)
            item->SetText(Utf8ToAnsi(c.child_value()));
        else if (std::strcmp(name, "ID") == 0)
            item->Id = Utf8ToAnsi(c.child_value());
        else if (std::strcmp(name, "PID") == 0)
            item->ParentId = Utf8ToAnsi(c.child_value());
        else if (std::strcmp(name, "P") == 0)
            props = c;
    }
    if (props)
        item->LoadProps(ElementToFragment(props));
    return true;
}

QByteArray TXMLCard::ElementToFragment(const pugi::xml_node &p)
{
    QList<tagXMLNode> pairs;
    for (pugi::xml_node c = p.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            pairs.append({Utf8ToAnsi(c.name()), Utf8ToAnsi(c.child_value())});
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const tagXMLNode &a, const tagXMLNode &b) { return a.Name < b.Name; });
    TPropFragment f;
    for (const tagXMLNode &n : pairs)
        f.Add(n.Name.constData(), n.Value);
    return f.Text();
}

bool TXMLCard::FragmentToElement(const QByteArray &fragment, pugi::xml_node &parent)
{
    pugi::xml_document frag;
    const QByteArray wrapped =
        "<?xml version='1.0' encoding='UTF-8'?> <P>" + AnsiToUtf8(fragment) + "</P>";
    if (!ParseXmlUtf8(frag, wrapped))
        return false;
    pugi::xml_node p = parent.append_child("P");
    for (pugi::xml_node c = frag.document_element().first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            p.append_child(c.name()).text().set(c.child_value());
    return true;
}

QString TXMLCard::SaveCard(TECard *card)
{
    doc_->reset();
    pugi::xml_node decl = doc_->append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    pugi::xml_node root = doc_->append_child("C");
    int written = 0;
    for (const TCardSide *side : card->Sides) {
        if (side->Items.isEmpty())
            break;
        if (!WriteSide(side, root)) {
            doc_->reset();
            return {};
        }
        ++written;
    }
    if (written == 0) {
        doc_->reset();
        return {};
    }
    const QByteArray utf8 = SaveXmlUtf8(*doc_, 0);
    doc_->reset();
    return QString::fromUtf8(utf8);
}

bool TXMLCard::WriteSide(const TCardSide *side, pugi::xml_node &root)
{
    pugi::xml_node s = root.append_child("S");
    s.append_child("NO").text().set(side->SideNo);
    for (const TCardItem *item : side->Items)
        if (!WriteItem(item, s))
            return false;
    const QByteArray props = usableFragment(side->SaveProps());
    return props.isEmpty() || FragmentToElement(props, s);
}

bool TXMLCard::WriteItem(const TCardItem *item, pugi::xml_node &s)
{
    pugi::xml_node i = s.append_child("I");
    i.append_child("TP").text().set(item->Kind);
    i.append_child("T").text().set(AnsiToUtf8(item->GetText()).constData());
    if (writtenId(item->Id))
        i.append_child("ID").text().set(AnsiToUtf8(item->Id).constData());
    if (writtenId(item->ParentId))
        i.append_child("PID").text().set(AnsiToUtf8(item->ParentId).constData());
    const QByteArray props = usableFragment(item->SaveProps());
    return props.isEmpty() || FragmentToElement(props, i);
}
