#include "card/uXMLCard.h"

#include "card/uCarImage.h"
#include "card/uCarLine.h"
#include "card/uCard.h"
#include "card/uCardText.h"
#include "card/uPropFragment.h"
#include "core/Uutil.h"

#include <QVarLengthArray>
#include <pugixml.hpp>

#include <algorithm>
#include <cstring>

namespace
{

// A side number must be a decimal integer.
bool readSideNumber(const char *text, int &out)
{
    // Blanks around the number are allowed and base 10 is forced; " 2 " reads as 2, while "2a"
    // fails and leaves out unchanged.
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
    // Only a fragment that is exactly "0" before trimming is dropped here; every other fragment is
    // trimmed, and one that trims to nothing writes no P element.
    if (fragment == "0")
        return {};
    return TrimBlanks(fragment);
}

bool writtenId(const QByteArray &id)
{
    // An empty id and the id "0" are both left out of the written item.
    return !id.isEmpty() && id != "0";
}

} // namespace

TXMLCard::TXMLCard() : doc_(std::make_unique<pugi::xml_document>()) {}

TXMLCard::~TXMLCard() = default;

bool TXMLCard::LoadCard(const QString &xml, TECard *card)
{
    // Reset first so the previous call's nodes never mix with this parse.
    doc_->reset();
    // Parsed in place: the text is a copy of its own, and a card's text can be large.
    QByteArray utf8 = xml.toUtf8();
    // In-place parsing makes the node names and values point into utf8's buffer, so the document
    // must not outlive this function; every return path below resets it for that reason.
    if (!doc_->load_buffer_inplace(utf8.data(), static_cast<size_t>(utf8.size()),
                                   pugi::parse_default, pugi::encoding_utf8)) {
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
        // Text, comments and elements not named S under the root are skipped.
        if (s.type() != pugi::node_element || std::strcmp(s.name(), "S") != 0)
            continue;
        auto side = std::make_unique<TCardSide>();
        // Dpi and card are set before ReadSide, because the items made inside it take side->Dpi
        // when they are created.
        side->SetDpi(card->Dpi);
        side->SetCard(card);
        if (!ReadSide(s, side.get())) {
            // The failing side is detached and then destroyed with the unique_ptr without ever
            // being added, so the card keeps only the sides before it.
            side->SetCard(nullptr);
            ok = false;
            break;
        }
        card->AddSide(std::move(side));
    }
    // Reset on success too, since the nodes point into the local utf8 buffer.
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
        // Items are read in document order, and an unknown item kind aborts the whole side. NO may
        // come anywhere among the children, and if a side has several P elements the last one
        // wins.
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
    // Side properties are applied after all items exist.
    if (props)
        side->LoadProps(ElementToFragment(props));
    return true;
}

bool TXMLCard::ReadItem(const pugi::xml_node &i, TCardSide *side)
{
    // Kinds 100 to 200 make a text item, 201 a line, and 202 to 205 a picture. Any other value,
    // including what TextToInt yields for a missing TP, returns false before anything is added to
    // the side.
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
    // The item is added to the side before its children are read, and from here on ReadItem always
    // succeeds.
    made->SetDpi(side->Dpi);
    TCardItem *item = side->AddItem(std::move(made));
    item->Kind = kind;
    pugi::xml_node props;
    for (pugi::xml_node c = i.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        const char *name = c.name();
        // Repeated T, ID or PID children overwrite one another, so the last of each wins.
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

// Produces the fragment with its child elements sorted by name, for example w, c, h become c, h,
// w. The sort is stable, so children with the same name keep their document order. Non-element
// children are ignored.
QByteArray TXMLCard::ElementToFragment(const pugi::xml_node &p)
{
    // ASCII names, the common case, sort as they stand; ASCII values need no conversion.
    QVarLengthArray<pugi::xml_node, 16> elements;
    // A single non-ASCII name sends the whole element to the second path, where every name is
    // converted before the comparison.
    bool asciiNames = true;
    for (pugi::xml_node c = p.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        elements.append(c);
        asciiNames = asciiNames && IsAsciiText(c.name());
    }
    if (asciiNames) {
        std::stable_sort(elements.begin(), elements.end(),
                         [](const pugi::xml_node &a, const pugi::xml_node &b) {
                             return std::strcmp(a.name(), b.name()) < 0;
                         });
        TPropFragment f;
        for (const pugi::xml_node &n : elements) {
            const char *value = n.child_value();
            // Pure ASCII values are passed as they are, without the code page conversion.
            if (IsAsciiText(value))
                f.Add(n.name(), value);
            else
                f.Add(n.name(), Utf8ToAnsi(value));
        }
        return f.Text();
    }
    // The children are walked again here because the first list holds nodes, not the converted
    // names that this path must sort by.
    QList<tagXMLNode> pairs;
    for (pugi::xml_node c = p.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            pairs.append({Utf8ToAnsi(c.name()), Utf8ToAnsi(c.child_value())});
    // The converted names are compared bytewise as QByteArray.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const tagXMLNode &a, const tagXMLNode &b) { return a.Name < b.Name; });
    TPropFragment f;
    for (const tagXMLNode &n : pairs)
        f.Add(n.Name.constData(), n.Value);
    return f.Text();
}

namespace
{

// Views into the UTF-8 buffer that FragmentToElement holds; they are valid only while that buffer
// lives.
struct FlatElement {
    QByteArrayView name;
    QByteArrayView value;
};

// Only ASCII letters, '_' and ':' are accepted, so any non-ASCII name makes the split fail and the
// library parse the text instead.
bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}

bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool isXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Splits the run of elements our own fragment writer makes: <name>text</name>..., plain ASCII
// names, texts without references, CR or NUL. False for anything else, which the XML library
// then reads. A text of blanks only reads as empty, as in the library.
bool splitPlainRun(QByteArrayView run, QVarLengthArray<FlatElement, 16> &out)
{
    // Trace for "<w>90</w>": the name ends at index 2 and the text "90" at index 5, the closing
    // tag is checked at 6 to 8, and at becomes 9, the end. An empty run returns true with no
    // elements.
    qsizetype at = 0;
    while (at < run.size()) {
        // Every element has to start exactly where the last one ended, so any whitespace, comment
        // or declaration between elements fails the split.
        if (run[at] != '<' || at + 1 >= run.size() || !isNameStart(run[at + 1]))
            return false;
        qsizetype nameEnd = at + 2;
        while (nameEnd < run.size() && isNameChar(run[nameEnd]))
            ++nameEnd;
        // A blank or an attribute after the name stops the name without reaching '>', so the split
        // fails.
        if (nameEnd >= run.size() || run[nameEnd] != '>')
            return false;
        const QByteArrayView name = run.sliced(at + 1, nameEnd - at - 1);
        // For a nested element the text ends at the child's '<', and the following check for '/'
        // rejects it.
        const qsizetype textEnd = run.indexOf('<', nameEnd + 1);
        if (textEnd < 0)
            return false;
        QByteArrayView text = run.sliced(nameEnd + 1, textEnd - nameEnd - 1);
        for (char c : text)
            if (c == '&' || c == '\r' || c == '\0')
                return false;
        // A text made only of spaces, tabs and newlines becomes an empty view.
        if (std::all_of(text.begin(), text.end(), isXmlSpace))
            text = {};
        // closeEnd >= run.size() is tested first; since textEnd + 1 and the compared name lie
        // before closeEnd, every index checked after it is in range.
        const qsizetype closeEnd = textEnd + 2 + name.size();
        if (closeEnd >= run.size() || run[textEnd + 1] != '/' ||
            run.sliced(textEnd + 2, name.size()) != name || run[closeEnd] != '>')
            return false;
        out.append({name, text});
        at = closeEnd + 1;
    }
    return true;
}

} // namespace

bool TXMLCard::FragmentToElement(const QByteArray &fragment, pugi::xml_node &parent)
{
    // The fragment is converted to UTF-8 once, and the split elements point into this buffer.
    const QByteArray utf8 = AnsiToUtf8(fragment);
    QVarLengthArray<FlatElement, 16> elements;
    if (splitPlainRun(utf8, elements)) {
        // The common case, without a second document per item.
        pugi::xml_node p = parent.append_child("P");
        for (const FlatElement &e : elements) {
            // The name view has no terminator, so it is copied with a NUL added; the value is
            // passed with its length instead.
            QVarLengthArray<char, 32> name(e.name.begin(), e.name.end());
            name.append('\0');
            p.append_child(name.constData())
                .text()
                .set(e.value.data() ? e.value.data() : "", static_cast<size_t>(e.value.size()));
        }
        return true;
    }
    pugi::xml_document frag;
    // Wrapping the run in a declaration and a P root makes a run of sibling elements one document.
    // When the parse fails, nothing is appended to parent.
    const QByteArray wrapped = "<?xml version='1.0' encoding='UTF-8'?> <P>" + utf8 + "</P>";
    if (!ParseXmlUtf8(frag, wrapped))
        return false;
    pugi::xml_node p = parent.append_child("P");
    // Only each child's name and its own first text are copied; the children's attributes and any
    // elements inside them are not copied.
    for (pugi::xml_node c = frag.document_element().first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            p.append_child(c.name()).text().set(c.child_value());
    return true;
}

QString TXMLCard::SaveCard(TECard *card)
{
    // The counters start from zero for each save, because they size this save's output.
    doc_->reset();
    textBytes_ = 0;
    itemCount_ = 0;
    pugi::xml_node decl = doc_->append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    pugi::xml_node root = doc_->append_child("C");
    int written = 0;
    for (const TCardSide *side : card->Sides) {
        // Writing stops at the first side without items, so later sides are not written even if
        // they have items: with sides of 3, 0 and 2 items, only the first is written.
        if (side->Items.isEmpty())
            break;
        // A failure in any side discards the whole document and returns empty text.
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
    // The size hint is the text bytes plus 1024 per item; 2 items with 300 bytes of text give
    // 2348.
    const QByteArray utf8 = SaveXmlUtf8(*doc_, 0, textBytes_ + 1024 * itemCount_);
    doc_->reset();
    return QString::fromUtf8(utf8);
}

bool TXMLCard::WriteSide(const TCardSide *side, pugi::xml_node &root)
{
    pugi::xml_node s = root.append_child("S");
    // NO is written first, before the items and P; the reader accepts these children in any order.
    s.append_child("NO").text().set(side->SideNo);
    for (const TCardItem *item : side->Items)
        if (!WriteItem(item, s))
            return false;
    // The side's P comes after its items, and an empty fragment adds no P.
    const QByteArray props = usableFragment(side->SaveProps());
    return props.isEmpty() || FragmentToElement(props, s);
}

bool TXMLCard::WriteItem(const TCardItem *item, pugi::xml_node &s)
{
    pugi::xml_node i = s.append_child("I");
    i.append_child("TP").text().set(item->Kind);
    const QByteArray text = AnsiToUtf8(item->GetText());
    // T is always written, even when the text is empty, and its bytes count toward the size hint.
    i.append_child("T").text().set(text.constData());
    textBytes_ += text.size();
    ++itemCount_;
    // ID and PID are written only when writtenId accepts them.
    if (writtenId(item->Id))
        i.append_child("ID").text().set(AnsiToUtf8(item->Id).constData());
    if (writtenId(item->ParentId))
        i.append_child("PID").text().set(AnsiToUtf8(item->ParentId).constData());
    const QByteArray props = usableFragment(item->SaveProps());
    return props.isEmpty() || FragmentToElement(props, i);
}
