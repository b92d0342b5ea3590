#pragma once
// Property fragments: the flat runs of short elements (<x>10.00</x><y>5.50</y>...) in which card
// items and sides keep their properties. Values are escaped as the XML library escapes character
// data, so a value holding "<" or "&" keeps the fragment well-formed; plain values give exactly
// the bytes of a hand-written run. Texts are code page 936 bytes.
#include <QByteArray>
#include <QByteArrayView>
#include <QVarLengthArray>

namespace pugi
{
class xml_document;
class xml_node;
} // namespace pugi

class TPropFragment
{
  public:
    TPropFragment() { text_.reserve(256); }
    // A value ends at its first NUL byte, as it would in the XML library.
    void Add(const char *name, const QByteArray &value) { Add(name, value.constData()); }
    void Add(const char *name, const char *value);
    void Add(const char *name, int value);
    // The run of elements, no root, nothing between the elements.
    QByteArray Text() const { return text_; }

  private:
    QByteArray text_;
};

// Value of the first top-level element named tag, with entity references resolved.
QByteArray PropValue(const QByteArray &fragment, const char *tag);

// A fragment read in one pass: Get(tag) is PropValue(fragment, tag), for several tags.
class TPropValues
{
  public:
    explicit TPropValues(const QByteArray &fragment);
    QByteArray Get(const char *tag) const;

  private:
    struct Element {
        QByteArrayView name;
        QByteArrayView value;
    };
    QByteArray fragment_; // what the views point into
    QVarLengthArray<Element, 16> elements_;
};

// Colour texts of fragments: six hexadecimal digits red-green-blue; in memory the colour is
// held blue-green-red (red in the low byte).
QByteArray ColorToRgbHex(int bgr);
int RgbHexToColor(const QByteArray &rgbHex);

// Documents of card XML are parsed from and written as UTF-8 bytes, without indentation;
// `sizeHint` is the expected size of the text, when known.
bool ParseXmlUtf8(pugi::xml_document &doc, const QByteArray &utf8);
QByteArray SaveXmlUtf8(const pugi::xml_node &node, unsigned flags, qsizetype sizeHint = 0);

// Code page 936 <-> UTF-8 at the border of card XML; ASCII passes unchanged without a copy.
QByteArray AnsiToUtf8(const QByteArray &ansi);
QByteArray Utf8ToAnsi(const char *utf8);
bool IsAsciiText(QByteArrayView text);
