#include "core/CardInfoScan.h"

#include <array>
#include <cstring>

namespace
{

// Depths below the document: the root, its sides ("S"), their items, the items' kind and text.
enum Depth { RootDepth = 1, SideDepth = 2, ItemDepth = 3, LeafDepth = 4 };
// Deeper text goes to the full parser; card XML is five levels deep.
constexpr int kMaxDepth = 32;

// Character classes: the XML library's white space, and the plain ASCII names read here.
enum : unsigned char { Space = 1, NameStart = 2, NameChar = 4 };

constexpr std::array<unsigned char, 256> makeClasses()
{
    std::array<unsigned char, 256> c{};
    for (const char s : {' ', '\t', '\n', '\r'})
        c[static_cast<unsigned char>(s)] = Space;
    for (int i = 0; i < 256; ++i) {
        const bool start = (i >= 'a' && i <= 'z') || (i >= 'A' && i <= 'Z') || i == '_' || i == ':';
        if (start)
            c[i] = NameStart | NameChar;
        else if ((i >= '0' && i <= '9') || i == '-' || i == '.')
            c[i] = NameChar;
    }
    return c;
}

constexpr std::array<unsigned char, 256> kClasses = makeClasses();

bool is(char c, unsigned char cls)
{
    return kClasses[static_cast<unsigned char>(c)] & cls;
}

bool allSpace(const char *b, const char *e)
{
    for (; b < e; ++b)
        if (!is(*b, Space))
            return false;
    return true;
}

bool same(const char *a, qsizetype n, const char *b, qsizetype m)
{
    if (n != m)
        return false;
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// Text the XML library would change while reading it (references, CR).
bool needsDecoding(const char *b, const char *e)
{
    for (; b < e; ++b)
        if (*b == '&' || *b == '\r')
            return true;
    return false;
}

// The summary text an item kind fills, or null.
QString tagCARDINFO::*fieldOf(const char *kind, qsizetype n)
{
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (n != 3 || kind[0] != '1' || !digit(kind[1]) || !digit(kind[2]))
        return nullptr;
    const int code = (kind[1] - '0') * 10 + (kind[2] - '0');
    switch (code) {
    case 1:
        return &tagCARDINFO::name;
    case 2:
        return &tagCARDINFO::company;
    case 3:
        return &tagCARDINFO::depart;
    case 33:
        return &tagCARDINFO::email;
    case 79:
        return &tagCARDINFO::mobile;
    case 81:
        return &tagCARDINFO::tel;
    default:
        return nullptr;
    }
}

struct Open {
    const char *name;
    qsizetype size;
    const char *content;
};

// What one item holds: its first kind ("TP") and its first text ("T").
struct Item {
    const char *kind = nullptr;
    const char *kindEnd = nullptr;
    const char *text = nullptr;
    const char *textEnd = nullptr;
    bool hasKind = false;
    bool hasText = false;
};

enum Leaf { NoLeaf, KindLeaf, TextLeaf };

} // namespace

bool ScanCardInfo(QByteArrayView utf8, tagCARDINFO &info)
{
    const char *p = utf8.data();
    const char *const end = p + utf8.size();
    if (std::memchr(p, 0, static_cast<size_t>(end - p)))
        return false;
    // A declaration "<?xml ...?>" at the very start is skipped, as the library skips it.
    if (end - p >= 6 && std::memcmp(p, "<?xml", 5) == 0) {
        if (!is(p[5], Space))
            return false;
        const qsizetype close = QByteArrayView(p + 6, end).indexOf("?>");
        if (close < 0)
            return false;
        p += 6 + close + 2;
    }

    std::array<Open, kMaxDepth> open;
    int depth = 0;
    bool rootDone = false;
    bool inSide = false;
    Leaf leaf = NoLeaf;
    Item item;
    tagCARDINFO found;

    while (p < end) {
        if (*p != '<') { // character data: only blanks outside the root
            const auto *lt =
                static_cast<const char *>(std::memchr(p, '<', static_cast<size_t>(end - p)));
            const char *stop = lt ? lt : end;
            if (depth == 0 && !allSpace(p, stop))
                return false;
            p = stop;
            continue;
        }
        if (end - p < 3)
            return false;
        if (p[1] == '/') { // an end tag: exactly "</name>" of the element open
            if (depth == 0)
                return false;
            const Open &o = open[depth - 1];
            const char *name = p + 2;
            if (end - name < o.size + 1 || !same(name, o.size, o.name, o.size) ||
                name[o.size] != '>')
                return false;
            const char *contentEnd = p;
            p = name + o.size + 1;
            const int closed = depth--;
            if (closed > LeafDepth || !inSide) {
                if (closed == RootDepth) {
                    rootDone = true;
                    break;
                }
                continue;
            }
            if (closed == LeafDepth) {
                if (leaf == KindLeaf) {
                    item.kind = o.content;
                    item.kindEnd = contentEnd;
                } else if (leaf == TextLeaf) {
                    item.text = o.content;
                    item.textEnd = contentEnd;
                }
                leaf = NoLeaf;
            } else if (closed == ItemDepth) {
                // Within a side the first item of a kind with a text wins; a text of blanks only
                // is no text. Later sides fill what is still empty.
                if (!item.hasKind || !item.hasText || allSpace(item.text, item.textEnd))
                    continue;
                if (needsDecoding(item.kind, item.kindEnd))
                    return false;
                const char *kind = item.kind;
                qsizetype kindSize = item.kindEnd - item.kind;
                if (allSpace(item.kind, item.kindEnd))
                    kindSize = 0;
                QString tagCARDINFO::*field = fieldOf(kind, kindSize);
                if (!field || !(found.*field).isEmpty())
                    continue;
                const QByteArrayView text(item.text, item.textEnd);
                if (needsDecoding(item.text, item.textEnd) || !text.isValidUtf8())
                    return false;
                found.*field = QString::fromUtf8(text);
            } else if (closed == SideDepth) {
                inSide = false;
            }
            continue;
        }
        // A start tag: "<name>" or "<name/>"; no second root, attributes or other markup.
        if (rootDone || depth == kMaxDepth || !is(p[1], NameStart))
            return false;
        const char *name = p + 1;
        const char *e = name + 1;
        while (e < end && is(*e, NameChar))
            ++e;
        if (e >= end)
            return false;
        const bool empty = *e == '/';
        if (empty ? e + 1 >= end || e[1] != '>' : *e != '>')
            return false;
        p = e + (empty ? 2 : 1);
        const qsizetype size = e - name;
        const int level = depth + 1;
        if (level == SideDepth) {
            inSide = same(name, size, "S", 1);
        } else if (inSide && level == ItemDepth) {
            item = Item();
        } else if (inSide && level == LeafDepth) {
            leaf = NoLeaf;
            if (!item.hasKind && same(name, size, "TP", 2)) {
                leaf = KindLeaf;
                item.hasKind = true;
                item.kind = item.kindEnd = p;
            } else if (!item.hasText && same(name, size, "T", 1)) {
                leaf = TextLeaf;
                item.hasText = true;
                item.text = item.textEnd = p;
            }
        } else if (inSide && level == LeafDepth + 1 && leaf != NoLeaf) {
            return false; // an element inside a kind or a text
        }
        if (empty) {
            if (level == RootDepth) {
                rootDone = true;
                break;
            }
            if (inSide && level == LeafDepth)
                leaf = NoLeaf; // an empty kind or text
            else if (level == SideDepth)
                inSide = false;
            continue;
        }
        open[depth++] = {name, size, p};
    }
    if (!rootDone || !allSpace(p, end))
        return false;
    for (QString tagCARDINFO::*field :
         {&tagCARDINFO::name, &tagCARDINFO::company, &tagCARDINFO::depart, &tagCARDINFO::email,
          &tagCARDINFO::mobile, &tagCARDINFO::tel})
        info.*field = found.*field;
    return true;
}
