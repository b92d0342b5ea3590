#pragma once
// The codec between card XML text and a card document.
#include <QByteArray>
#include <QString>
#include <memory>

class TECard;
class TCardSide;
class TCardItem;

namespace pugi
{
class xml_document;
class xml_node;
} // namespace pugi

// One child of a "P" element while it is turned back into fragment text (code page 936).
struct tagXMLNode {
    QByteArray Name;
    QByteArray Value;
};

class TXMLCard
{
  public:
    TXMLCard();
    ~TXMLCard();
    TXMLCard(const TXMLCard &) = delete;
    TXMLCard &operator=(const TXMLCard &) = delete;

    // Appends the sides of the text to the card. False for text that is not well-formed XML,
    // has no root, has a side number that is not a number, or an item of an unknown kind; the
    // sides read before the failing one stay in the card.
    bool LoadCard(const QString &xml, TECard *card);
    // Empty when the card's first side has no items (or it has no sides).
    QString SaveCard(TECard *card);

    static QByteArray ElementToFragment(const pugi::xml_node &p);
    // Appends to parent a "P" element holding the fragment's elements; false when the fragment
    // is not well-formed.
    static bool FragmentToElement(const QByteArray &fragment, pugi::xml_node &parent);

  private:
    bool ReadSide(const pugi::xml_node &s, TCardSide *side);
    bool ReadItem(const pugi::xml_node &i, TCardSide *side);
    bool WriteSide(const TCardSide *side, pugi::xml_node &root);
    bool WriteItem(const TCardItem *item, pugi::xml_node &s);

    std::unique_ptr<pugi::xml_document> doc_;
    // What SaveCard has put in so far, to size the text it writes.
    qsizetype textBytes_ = 0;
    qsizetype itemCount_ = 0;
};
