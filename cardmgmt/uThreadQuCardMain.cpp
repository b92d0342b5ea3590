#include "cardmgmt/uThreadQuCardMain.h"

#include "api/uctrlGroup.h"
#include "core/udm_com.h"
#include "platform/CodePage.h"

#include <set>

namespace
{

QString orgName()
{
    return dm_com ? quillet::platform::fromCodePage936(dm_com->UserInfo.OrgName) : QString();
}

// The caller's object that Input points to; null when Input holds something else.
template <class T> T *inputPointer(const tagQucardParam &p)
{
    T *const *ptr = std::any_cast<T *>(&p.Input);
    return ptr ? *ptr : nullptr;
}

template <class T> T inputValue(const tagQucardParam &p)
{
    const T *value = std::any_cast<T>(&p.Input);
    return value ? *value : T{};
}

// A list in server order whose sort values need renumbering is renumbered on the server and
// fetched once more.
template <class Record, class Fetch, class Sort>
std::optional<TRecordList<Record>> listRenumbered(const QString &departid, QString Record::*id,
                                                  Fetch fetch, Sort sort)
{
    auto list = fetch(departid);
    if (!list)
        return list;
    const std::vector<TSortLine> lines = RenumberLines(*list, id);
    if (lines.empty())
        return list;
    sort(departid, SortLinesText(lines));
    return fetch(departid);
}

std::optional<TRecordList<tagDEPARTMENT>> listDepartments(const QString &departid)
{
    return listRenumbered(departid, &tagDEPARTMENT::departid, &DeptList, &SortChargeDepart);
}

std::optional<TRecordList<tagCARDINFO>> listCards(const QString &departid)
{
    return listRenumbered(
        departid, &tagCARDINFO::cardid, [](const QString &id) { return CardService(id, 0); },
        &SortCard);
}

// The upload that precedes a distribution in the simplified workflow. False when the upload
// was refused; otherwise the result of the check that follows it.
bool prepareCardForAssign(tagCARDINFO &card, const QString &departid)
{
    switch (card.status) {
    case CardStatusAwaitingReview:
    case CardStatusReviewFailed:
        SetLocalCardStatus(card.cardid, CardStatusAwaitingUpload);
        break;
    case CardStatusAwaitingUpload:
        break;
    default:
        return true;
    }
    if (card.data.isEmpty())
        card.data = GetLocalCardData(card.cardid);
    const QString newId = Upload(card.data, orgName(), departid, 0, 0);
    if (newId.isEmpty())
        return false;
    const bool checked = CheckCard(newId, 1);
    // The card is on the server now, checked or not.
    DeleteLocalCard(card.cardid);
    card.cardid = newId;
    card.status = CardStatusAwaitingDistribution;
    return checked;
}

// Runs `visit` on the department and, with `recurse`, first on every department linked below
// it in the local library, depth first. Each department is visited once, so links that loop
// (a department moved on the server) cannot recurse without end.
template <class Visit>
void forLocalSubtree(const QString &departid, bool recurse, std::set<QString> &seen, Visit visit)
{
    if (!seen.insert(departid).second)
        return;
    if (recurse)
        if (const auto children = ListChildDepartments(departid))
            for (const QString &child : *children)
                forLocalSubtree(child, true, seen, visit);
    visit(departid);
}

void prepareDepartmentForAssign(const QString &departid, bool recurse)
{
    std::set<QString> seen;
    forLocalSubtree(departid, recurse, seen, [](const QString &id) {
        if (auto cards = ListLocalCards(id))
            for (tagCARDINFO &card : *cards)
                prepareCardForAssign(card, id);
    });
}

tagUploadCounts uploadDepartmentCards(const QString &departid, bool recurse)
{
    tagUploadCounts counts;
    std::set<QString> seen;
    forLocalSubtree(departid, recurse, seen, [&counts](const QString &id) {
        const auto cards = ListLocalCards(id);
        if (!cards)
            return;
        for (const tagCARDINFO &card : *cards) {
            if (card.status != CardStatusAwaitingUpload || card.data.isEmpty())
                continue;
            const QString newId = Upload(card.data, orgName(), id, 0, 0);
            if (newId.isEmpty()) {
                ++counts.Failed;
                continue;
            }
            ++counts.Uploaded;
            if (!CheckCard(newId, 1))
                ++counts.Unchecked;
            // Kept locally it would be uploaded a second time.
            DeleteLocalCard(card.cardid);
        }
    });
    return counts;
}

// Calls `attempt` until it succeeds, at most `times` calls; the last result.
template <class Attempt> bool retry(int times, Attempt attempt)
{
    bool ok = false;
    for (int i = 0; i < times && !ok; ++i)
        ok = attempt();
    return ok;
}

} // namespace

QStringList SortLinesText(const std::vector<TSortLine> &lines)
{
    QStringList text;
    text.reserve(static_cast<qsizetype>(lines.size()));
    for (const TSortLine &line : lines)
        text << line.id + u'=' + QString::number(line.sort);
    return text;
}

TThreadQuCard::TThreadQuCard(bool CreateSuspended) : TThreadBaseP(CreateSuspended) {}

void TThreadQuCard::Execute()
{
    // Four commands take their own record in Param; the others a tagQucardParam.
    switch (Command) {
    case qcUpdateDepartmentDesc:
        if (const auto *lines = static_cast<const QStringList *>(Param))
            Success = UpdateDept(lines->value(0), lines->value(1));
        FireDone();
        return;
    case qcUpdateCard:
        if (const auto *lines = static_cast<const QStringList *>(Param)) {
            const QString id = lines->value(0);
            const QString xml = lines->value(1);
            // A card text that cannot be read, or a local library that cannot be written, sends
            // nothing to the server.
            const int rows = UpdateLocalCard(id, xml);
            if (rows > 0)
                Success = 1;
            else if (rows == 0)
                Success = UpdateCard(id, xml, 0) && retry(4, [&id] { return CheckCard(id, 1); });
        }
        FireDone();
        return;
    case qcGetServerTime:
        if (auto *time = static_cast<tagLongTimeParam *>(Param))
            time->Time = GetServerTime();
        FireDone();
        return;
    case qcUploadSignature:
        if (const auto *sign = static_cast<const tagUploadSignParam *>(Param))
            Success = UploadSign(sign->cardid, sign->certdata, sign->signdata, sign->signtime);
        FireDone();
        return;
    default:
        break;
    }

    auto *p = static_cast<tagQucardParam *>(Param);
    if (!p) {
        FireDone();
        return;
    }
    tagCARDINFO *card = inputPointer<tagCARDINFO>(*p);
    switch (Command) {
    case qcListDepartments:
        if (auto list = listDepartments(p->Text))
            p->Output = std::move(*list);
        break;
    case qcListCards:
        if (auto list = listCards(p->Text))
            p->Output = std::move(*list);
        break;
    case qcLoadDepartmentNode: {
        tagDeptNodeLoad load;
        load.Departments = listDepartments(p->Text);
        load.Cards = listCards(p->Text);
        p->Output = std::move(load);
        break;
    }
    case qcAddDepartment: {
        const auto lines = inputValue<QStringList>(*p);
        p->Text = AddDept(lines.value(0), lines.value(1), lines.value(2));
        break;
    }
    case qcDeleteDepartment:
        Success = DeleteDept(p->Text);
        break;
    case qcGetDepartmentDesc:
        p->Output = QStringList{GetDeptdesc(p->Text)};
        break;
    case qcGetCompanyInfo: {
        if (auto company = GetComp(p->Text))
            p->Output = std::move(*company);
        const QString profile = EnumExtInfo(QString());
        if (auto *lines = inputPointer<QStringList>(*p))
            lines->append(profile);
        break;
    }
    case qcSaveCompanyInfo:
        if (const auto *c = std::any_cast<tagCOMPANY>(&p->Input)) {
            Success = AddComp(c->regdate, c->regmoney, c->reglocation, c->legalname, c->corpchar,
                              c->range, c->quali, c->levelgov, c->trade);
            if (Success)
                AddCompExp(p->Text);
        }
        break;
    case qcDeleteCard:
        Success = DeleteLocalCard(p->Text) > 0 ? 1 : DeleteCard(p->Text);
        break;
    case qcAssignCard:
        if (card) {
            if (p->Flag != 0)
                prepareCardForAssign(*card, p->Text);
            Success = AssignCard(card->cardid);
        }
        break;
    case qcAssignDepartmentCards: {
        const int withSubDepartments = inputValue<int>(*p);
        if (p->Flag != 0)
            prepareDepartmentForAssign(p->Text, withSubDepartments == 1);
        Success = AssignCardMuilty(p->Text, withSubDepartments);
        break;
    }
    case qcCancelAssign:
        Success = CancelAssignCards(p->Text);
        break;
    case qcUploadDepartmentCards:
        p->Output = uploadDepartmentCards(p->Text, p->Flag == 1);
        break;
    case qcUploadCard:
        if (card) {
            if (card->data.isEmpty())
                card->data = GetLocalCardData(card->cardid);
            const QString newId = Upload(card->data, orgName(), p->Text, p->Flag, 0);
            if (!newId.isEmpty()) {
                Success = CheckCard(newId, 1);
                // The card is on the server now, checked or not.
                DeleteLocalCard(card->cardid);
                card->cardid = newId;
                card->status = CardStatusAwaitingDistribution;
            }
        }
        break;
    case qcGetSignString:
        if (card)
            p->Text = GetCardSignStr(card->cardid);
        break;
    case qcVerifySignature:
        if (auto result = VertifySign(p->Text))
            p->Output = std::move(*result);
        break;
    case qcCancelSignature:
        Success = CancelSign(p->Text);
        break;
    case qcMoveCards:
        Success = ChangeCardDepart_g(p->Text, inputValue<QStringList>(*p));
        break;
    case qcGetCardData:
        if (card) {
            QString xml = GetLocalCardData(card->cardid);
            if (xml.isEmpty())
                xml = DownCard(card->cardid, 0);
            p->Text = xml;
        }
        break;
    case qcDeleteCards: {
        // Judged by the server's code, which also stays for the session check.
        QStringList ids = inputValue<QStringList>(*p);
        TDeleteCardMethod method;
        method.Param = &ids;
        Success = RunMethod(method) == 0;
        break;
    }
    case qcUploadGroupCards: {
        // Success stays 1; the counts let the caller say how many cards the group refused.
        tagUploadCounts counts;
        for (const QString &line : inputValue<QStringList>(*p))
            ++(retry(3, [&] { return !UploadCardGrp(line, p->Text).isEmpty(); }) ? counts.Uploaded
                                                                                 : counts.Failed);
        p->Output = counts;
        Success = 1;
        break;
    }
    case qcAssignGroupCards:
        Success = retry(3, [p] { return Assigncards_group(p->Text); });
        break;
    case qcListAllCards:
        if (auto list = CardService(p->Text, 1))
            p->Output = std::move(*list);
        break;
    default:
        break;
    }
    FireDone();
}
