/*
 * Turns a row of member data into a card. GenerateCard loads the row as a detached card, and
 * ChooseTemplate recounts item kinds on row and templates. For each field code it takes per side
 * the template count minus the row count, keeps the templates that hold the row, and ranks them
 * with CompareCandidates. FillTemplate fills a clone of the winner item by item, marking filled
 * items with Tag 1, removes the field items still at Tag 0 and returns the XML. Result, ErrorCode
 * and MissingKinds are reset at each call.
 */
#include "card/uGenCard.h"

#include "card/uCard.h"

#include <algorithm>

struct TGenCard::Candidate {
    TECard *Template = nullptr;
    int SideCount = 0;
    QList<int> D1; // per field code: template count - row count on side 1
    QList<int> D2; // the same on side 2, two-sided templates only
};

namespace
{

void recountAll(TECard *card)
{
    for (TCardSide *s : card->Sides)
        s->RecountKinds();
}

int zeros(const QList<int> &d)
{
    return static_cast<int>(std::count(d.begin(), d.end(), 0));
}

int sum(const QList<int> &d)
{
    int s = 0;
    for (int v : d)
        s += v;
    return s;
}

QStringList sortedCodes(QStringList codes)
{
    codes.sort();
    // Sorting is by text, so "99" comes after "101"; duplicates are then dropped, e.g. {"133",
    // "101", "133"} becomes {"101", "133"}.
    codes.removeDuplicates();
    return codes;
}

} // namespace

TGenCard::TGenCard() : FieldCodes(sortedCodes({"101", "133", "135", "179"})) {}

TGenCard::~TGenCard() = default;

bool TGenCard::AddTemplate(const QString &xml)
{
    auto card = std::make_unique<TECard>(nullptr, 1);
    if (!card->LoadFromXml(xml, false))
        return false;
    card->SortSides();
    Templates.push_back(std::move(card));
    return true;
}

void TGenCard::SetFieldCodes(const QStringList &codes)
{
    if (!codes.isEmpty())
        FieldCodes = sortedCodes(codes);
}

bool TGenCard::IsFieldCode(int kind) const
{
    // Matched by decimal text, so kind 101 matches "101" but never a code written "0101".
    return FieldCodes.contains(QString::number(kind));
}

QString TGenCard::GenerateCard(const QString &xml)
{
    Result = 0;
    ErrorCode = 0;
    MissingKinds.clear();
    TECard data(nullptr, 1);
    data.LoadFromXml(xml, false);
    TECard *tpl = ChooseTemplate(&data);
    if (!tpl) {
        Result = -1;
        // Counts were refreshed by ChooseTemplate just before, which this relies on.
        MissingKinds = KindsNoTemplateHolds(&data);
        return {};
    }
    return FillTemplate(tpl, &data);
}

QList<int> TGenCard::KindsNoTemplateHolds(const TECard *data) const
{
    QList<int> missing;
    // A kind is missing when the row's side-1 count exceeds what every template holds on its sides
    // together: a row with 3 of a kind against templates holding 2, and 1 + 1, reports it.
    for (const QString &code : FieldCodes) {
        const int kind = code.toInt();
        const int wanted = data->CountKindOnSide(1, kind);
        if (wanted == 0)
            continue;
        const bool held = std::any_of(Templates.begin(), Templates.end(), [&](const auto &tpl) {
            int room = tpl->CountKindOnSide(1, kind);
            if (tpl->GetSideCount() > 1)
                room += tpl->CountKindOnSide(2, kind);
            return room >= wanted;
        });
        if (!held)
            missing << kind;
    }
    return missing;
}

// Negative when a ranks before b. More exact matches over both sides win, then more on side 1,
// then the larger total of differences, then the larger side-1 total.
int TGenCard::CompareCandidates(const Candidate &a, const Candidate &b)
{
    const int za1 = zeros(a.D1), zb1 = zeros(b.D1);
    const int za2 = zeros(a.D2), zb2 = zeros(b.D2);
    const int sa1 = sum(a.D1), sb1 = sum(b.D1);
    const int sa2 = sum(a.D2), sb2 = sum(b.D2);
    const auto first = [](int va, int vb) { return va > vb ? -1 : (va < vb ? 1 : 0); };
    if (int r = first(za1 + za2, zb1 + zb2))
        return r;
    if (int r = first(za1, zb1))
        return r;
    if (int r = first(sa1 + sa2, sb1 + sb2))
        return r;
    return first(sa1, sb1);
}

TECard *TGenCard::ChooseTemplate(TECard *data)
{
    recountAll(data);
    std::vector<Candidate> candidates;
    for (const auto &tpl : Templates) {
        recountAll(tpl.get());
        // D2 stays empty for one-sided templates, so its zeros and sum are 0.
        Candidate c{tpl.get(), tpl->GetSideCount(), {}, {}};
        bool fits = true;
        for (const QString &code : FieldCodes) {
            const int kind = code.toInt();
            const int d1 = tpl->CountKindOnSide(1, kind) - data->CountKindOnSide(1, kind);
            c.D1.append(d1);
            int d2 = 0;
            if (c.SideCount > 1) {
                d2 = tpl->CountKindOnSide(2, kind) - data->CountKindOnSide(2, kind);
                c.D2.append(d2);
            }
            // A side-1 shortfall is forgiven when side 2's surplus covers it: d1 -1 and d2 1 fits,
            // d1 -2 and d2 1 does not. A shortfall on side 2 alone never drops the template.
            if (d1 < 0 && (c.SideCount <= 1 || d1 + d2 < 0)) {
                fits = false;
                break;
            }
        }
        if (fits)
            candidates.push_back(std::move(c));
    }
    // The best candidate by a single scan; among equals the earlier template wins.
    const Candidate *best = nullptr;
    for (const Candidate &c : candidates)
        if (!best || CompareCandidates(c, *best) < 0)
            best = &c;
    return best ? best->Template : nullptr;
}

void TGenCard::FillItem(TCardSide *side, int kind, const QByteArray &text)
{
    if (!IsFieldCode(kind))
        return;
    for (TCardItem *item : side->Items) {
        // The first unfilled item of the kind takes the text, so the n-th row value of a kind
        // fills the n-th such item in side order; row values beyond the template's items are
        // dropped.
        if (item->Kind == kind && item->Tag == 0) {
            item->SetText(text);
            item->Tag = 1;
            return;
        }
    }
}

void TGenCard::RemoveUnfilled(TECard *card)
{
    // Walks backwards so a removal does not shift items not yet visited.
    for (TCardSide *side : card->Sides)
        for (qsizetype i = side->Items.size() - 1; i >= 0; --i)
            if (side->Items[i]->Tag == 0 && IsFieldCode(side->Items[i]->Kind))
                side->RemoveItem(side->Items[i]);
}

QString TGenCard::FillTemplate(const TECard *tpl, const TECard *data)
{
    std::unique_ptr<TECard> r = tpl->CloneDetached();
    // Rows have one side; sides the template lacks are dropped.
    for (qsizetype i = 0; i < data->Sides.size() && i < r->Sides.size(); ++i)
        for (const TCardItem *item : data->Sides[i]->Items)
            FillItem(r->Sides[i], item->Kind, item->GetText());
    // Side 2's field items take the row's side-1 values again from the first, so a template with
    // one name item on each side shows the row's first name on both.
    if (r->Sides.size() > 1 && !data->Sides.isEmpty())
        for (const TCardItem *item : data->Sides[0]->Items)
            FillItem(r->Sides[1], item->Kind, item->GetText());
    RemoveUnfilled(r.get());
    const QString xml = r->SaveToXml(false);
    // Read after SaveToXml, from the filled card.
    ErrorCode = r->ErrorCode;
    return xml;
}
