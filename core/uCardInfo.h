#pragma once
// One card's summary as card lists show it: made from a card's XML, from a row of the local
// card library, or from an item of the server's card list (which also takes it as its request).
#include <QString>
#include <stdexcept>

struct tagCARDINFO {
    QString cardid;
    QString name;
    QString spare1; // unused
    QString mobile;
    QString tel;
    QString email;
    QString spare2; // unused
    QString depart;
    QString company;
    int status = 0;
    QString data;     // the card XML
    int selfsign = 0; // 1 when the card's data is signed
    int signcount = 0;
    int sort = 0;     // -1 for local cards
    QString departid; // request only: whose cards to list
    int flag = 0;     // request only: 0 one department, 1 every card of the organisation
};

// A card text that is not well-formed XML or has no root element.
class CardXmlError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};
