#pragma once
// Property fragments: the flat runs of short elements (<x>10.00</x><y>5.50</y>...) in which card
// items and sides keep their properties. They are written through the XML library, so a value
// holding "<" or "&" is escaped and the fragment stays well-formed; plain values give exactly the
// bytes of a hand-written run. Texts are code page 936 bytes.
#include <QByteArray>
#include <memory>

namespace pugi
{
class xml_document;
class xml_node;
} // namespace pugi

class TPropFragment
{
  public:
    TPropFragment();
    ~TPropFragment();
    TPropFragment(const TPropFragment &) = delete;
    TPropFragment &operator=(const TPropFragment &) = delete;

    void Add(const char *name, const QByteArray &value);
    void Add(const char *name, int value);
    // The run of elements, no root, nothing between the elements.
    QByteArray Text() const;

  private:
    std::unique_ptr<pugi::xml_document> doc_;
};

// Value of the first top-level element named tag, with entity references resolved.
QByteArray PropValue(const QByteArray &fragment, const char *tag);

// Colour texts of fragments: six hexadecimal digits red-green-blue; in memory the colour is
// held blue-green-red (red in the low byte).
QByteArray ColorToRgbHex(int bgr);
int RgbHexToColor(const QByteArray &rgbHex);

// Documents of card XML are parsed from and written as UTF-8 bytes, without indentation.
bool ParseXmlUtf8(pugi::xml_document &doc, const QByteArray &utf8);
QByteArray SaveXmlUtf8(const pugi::xml_node &node, unsigned flags);

// Code page 936 <-> UTF-8 at the border of card XML; ASCII passes unchanged without a copy.
QByteArray AnsiToUtf8(const QByteArray &ansi);
QByteArray Utf8ToAnsi(const char *utf8);
