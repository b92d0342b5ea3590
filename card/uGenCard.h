#pragma once
// Makes finished cards from card templates and rows of member data: picks the template whose
// items fit the row best, fills its field items with the row's values, drops the field items
// left empty and returns the card XML. Works on detached cards only.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TECard;
class TCardSide;

class TGenCard
{
  public:
    TGenCard();
    ~TGenCard();
    TGenCard(const TGenCard &) = delete;
    TGenCard &operator=(const TGenCard &) = delete;

    std::vector<std::unique_ptr<TECard>> Templates;
    QStringList FieldCodes; // sorted decimal kind codes
    int Result = 0;         // -1 when the last row fitted no template
    // Why the last row gave no card: with Result -1 the field kinds it fills more often than
    // any template holds them (empty when only the combination fits none); with Result 0 the
    // filled card's check code (0 when a card was made).
    QList<int> MissingKinds;
    int ErrorCode = 0;

    // False (and nothing added) when the text is not readable card XML.
    bool AddTemplate(const QString &xml);
    // An empty list changes nothing.
    void SetFieldCodes(const QStringList &codes);
    // Card XML of the generated card; empty when no template fits (Result -1) or the filled
    // card fails validation (Result 0).
    QString GenerateCard(const QString &xml);
    bool IsFieldCode(int kind) const;

  private:
    struct Candidate;
    TECard *ChooseTemplate(TECard *data);
    QList<int> KindsNoTemplateHolds(const TECard *data) const;
    static int CompareCandidates(const Candidate &a, const Candidate &b);
    QString FillTemplate(const TECard *tpl, const TECard *data);
    void FillItem(TCardSide *side, int kind, const QByteArray &text);
    void RemoveUnfilled(TECard *card);
};
