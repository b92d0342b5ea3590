/*
 * Describes each card server method as a static table of request keys, reply keys and, for list
 * replies, the key that holds the list, then wraps each in a free function that fills a parameter
 * record, runs the method and reduces the reply to a list, record, text, flag or number. The
 * method classes only hand their table to TableMethod, and the call helpers do the round trip.
 * Records holding a list pointer borrow the caller's list, so that list must outlive the call.
 * CancelAssignCards and GetServerTime run their method directly and store the result code
 * themselves or through runAndStore.
 */
#include "api/uctrlCard.h"

using namespace quillet::api;

namespace
{

using Card = tagCARDINFO;

// Only departid and flag are sent from the record. Entries are read from the reply's "cards" list,
// and its numeric keys 101 to 103 fill name, company and depart. The three contact fields are read
// with FirstOfArray rather than as plain values.
const MethodDesc<Card> kCardService{
    "browcard_g",
    Base::Main,
    "cards",
    {{"departid", &Card::departid}, {"flag", &Card::flag}},
    {{"cardid", &Card::cardid},
     {"101", &Card::name},
     {"102", &Card::company},
     {"103", &Card::depart},
     {"mails", &Card::email, TextRead::FirstOfArray},
     {"mobiles", &Card::mobile, TextRead::FirstOfArray},
     {"tels", &Card::tel, TextRead::FirstOfArray},
     {"status", &Card::status},
     {"selfsign", &Card::selfsign},
     {"signcount", &Card::signcount},
     {"sort", &Card::sort}},
};

// flag is sent as a constant 1 whatever the record holds; carddata is the only field read back.
const MethodDesc<tagDownCardParam> kDownCard{
    "downcard_g",
    Base::Main,
    "",
    {{"cardid", &tagDownCardParam::cardid},
     {"type", &tagDownCardParam::type},
     {"flag", Constant{1}}},
    {{"carddata", &tagDownCardParam::carddata}},
};

// change always goes as 0. The record's cardid is not sent; it is filled from the reply with the
// id the server gives the new card.
const MethodDesc<tagUploadcardParam> kUpload{
    "uploadcard_g",
    Base::Main,
    "",
    {{"carddata", &tagUploadcardParam::carddata},
     {"alias", &tagUploadcardParam::alias},
     {"departid", &tagUploadcardParam::departid},
     {"type", &tagUploadcardParam::type},
     {"change", Constant{0}},
     {"sort", &tagUploadcardParam::sort}},
    {{"cardid", &tagUploadcardParam::cardid}},
};

const MethodDesc<tagUpdateCardParam> kUpdateCard{
    "updatecard_g",
    Base::Main,
    "",
    {{"carddata", &tagUpdateCardParam::carddata},
     {"cardid", &tagUpdateCardParam::cardid},
     {"type", &tagUpdateCardParam::type}},
    {},
};

const MethodDesc<tagCheckCardParam> kCheckCard{
    "checkcard_g",
    Base::Main,
    "",
    {{"cardid", &tagCheckCardParam::cardid}, {"flag", &tagCheckCardParam::flag}},
    {},
};

const MethodDesc<tagAssignCardParam> kAssignCard{
    "assigncard", Base::Main, "", {{"cardid", &tagAssignCardParam::cardid}}, {}};

const MethodDesc<tagAssignCardMuiltyParam> kAssignCardMuilty{
    "assigncards",
    Base::Main,
    "",
    {{"departid", &tagAssignCardMuiltyParam::departid}, {"flag", &tagAssignCardMuiltyParam::flag}},
    {},
};

// WholeList sends the entire QStringList parameter as cardids, so one request can carry several
// cards even though CancelAssignCards sends one.
const MethodDesc<QStringList> kCancelAssignCards{
    "cancelassigncards", Base::Main, "", {{"cardids", WholeList{}}}, {}};

// Same shape as the cancel method; DeleteCard wraps its single id in a one-element list to fit it.
const MethodDesc<QStringList> kDeleteCard{
    "deletecards_g", Base::Main, "", {{"cardids", WholeList{}}}, {}};

const MethodDesc<tagUploadSignParam> kUploadSign{
    "uploadsign_g",
    Base::Main,
    "",
    {{"cardid", &tagUploadSignParam::cardid},
     {"signdata", &tagUploadSignParam::signdata},
     {"certdata", &tagUploadSignParam::certdata},
     {"version", &tagUploadSignParam::version},
     {"signtime", &tagUploadSignParam::signtime}},
    {},
};

// Only cardid is sent; result, signname and signtime come back into the same record that
// VertifySign returns.
const MethodDesc<tagVertifySignParam> kVertifySign{
    "verifysigncard_g",
    Base::Main,
    "",
    {{"cardid", &tagVertifySignParam::cardid}},
    {{"result", &tagVertifySignParam::result},
     {"signname", &tagVertifySignParam::signname},
     {"signtime", &tagVertifySignParam::signtime}},
};

const MethodDesc<tagCancelSignParam> kCancelSign{
    "cancelsign_g", Base::Main, "", {{"cardid", &tagCancelSignParam::cardid}}, {}};

const MethodDesc<tagGetCardSignStrParam> kGetCardSignStr{
    "getsignstr_g",
    Base::Main,
    "",
    {{"cardid", &tagGetCardSignStrParam::cardid}},
    {{"signstr", &tagGetCardSignStrParam::signstr}},
};

const MethodDesc<tagServerTimeParam> kGetServerTime{
    "getsystemtime", Base::Main, "", {}, {{"currenttime", &tagServerTimeParam::currenttime}}};

// Each "cardid=sort" line of the borrowed list becomes an entry of the cards array with the keys
// cardid and sort, in the list's order.
const MethodDesc<tagSortCardParam> kSortCard{
    "sortcard_c",
    Base::Main,
    "",
    {{"departid", &tagSortCardParam::departid},
     {"cards", &tagSortCardParam::lines, "cardid", "sort"}},
    {},
};

const MethodDesc<tagChangeCardDepart_gParam> kChangeCardDepart{
    "changecarddepart_g",
    Base::Main,
    "",
    {{"cardids", &tagChangeCardDepart_gParam::cardids},
     {"departid", &tagChangeCardDepart_gParam::departid}},
    {},
};

} // namespace

// Each constructor only passes its namespace-scope table to TableMethod, so every object of a
// class shares one table.
TCardService::TCardService() : TableMethod(kCardService) {}
TDownCardMethod::TDownCardMethod() : TableMethod(kDownCard) {}
TUploadMethod::TUploadMethod() : TableMethod(kUpload) {}
TUpdateCardMethod::TUpdateCardMethod() : TableMethod(kUpdateCard) {}
TCheckCardMethod::TCheckCardMethod() : TableMethod(kCheckCard) {}
TAssignCardMethod::TAssignCardMethod() : TableMethod(kAssignCard) {}
TAssignCardMuiltyMethod::TAssignCardMuiltyMethod() : TableMethod(kAssignCardMuilty) {}
TCancelAssignCardsMethod::TCancelAssignCardsMethod() : TableMethod(kCancelAssignCards) {}
TDeleteCardMethod::TDeleteCardMethod() : TableMethod(kDeleteCard) {}
TUploadSignMethod::TUploadSignMethod() : TableMethod(kUploadSign) {}
TVertifySign::TVertifySign() : TableMethod(kVertifySign) {}
TCancelSignMethod::TCancelSignMethod() : TableMethod(kCancelSign) {}
TGetCardSignStrMethod::TGetCardSignStrMethod() : TableMethod(kGetCardSignStr) {}
TGetServerTime::TGetServerTime() : TableMethod(kGetServerTime) {}
TSortCardMethod::TSortCardMethod() : TableMethod(kSortCard) {}
TChangeCardDepart_gMethod::TChangeCardDepart_gMethod() : TableMethod(kChangeCardDepart) {}

std::optional<TRecordList<tagCARDINFO>> CardService(const QString &departid, int flag)
{
    // The request is a full card-info record, but departid and flag are the only fields the table
    // sends.
    tagCARDINFO request;
    request.departid = departid;
    request.flag = flag;
    // EmptyList::None maps an empty reply to none, unlike the EmptyList::Empty that DeptList
    // passes.
    return callList<TCardService>(std::move(request), EmptyList::None);
}

QString DownCard(const QString &cardid, int type)
{
    // Designated initializers must follow the member order of tagDownCardParam, so cardid comes
    // before type. The second argument picks the reply field that is returned.
    return callText<TDownCardMethod>({.cardid = cardid, .type = type}, &tagDownCardParam::carddata);
}

QString Upload(const QString &carddata, const QString &alias, const QString &departid, int sort,
               int type)
{
    // The initializers follow the struct's member order (type before departid), not the parameter
    // order; reordering them to match the parameters would not compile.
    return callText<TUploadMethod>(
        {.carddata = carddata, .alias = alias, .type = type, .departid = departid, .sort = sort},
        &tagUploadcardParam::cardid);
}

bool UpdateCard(const QString &cardid, const QString &carddata, int type)
{
    return callFlag<TUpdateCardMethod>({.cardid = cardid, .carddata = carddata, .type = type});
}

bool CheckCard(const QString &cardid, int flag)
{
    return callFlag<TCheckCardMethod>({.cardid = cardid, .flag = flag});
}

bool AssignCard(const QString &cardid)
{
    return callFlag<TAssignCardMethod>({.cardid = cardid});
}

bool AssignCardMuilty(const QString &departid, int flag)
{
    return callFlag<TAssignCardMuiltyMethod>({.departid = departid, .flag = flag});
}

bool CancelAssignCards(const QString &cardid)
{
    QStringList ids{cardid};
    // The method borrows the address of the local ids. The list stays alive until Execute returns
    // because both live in this scope.
    TCancelAssignCardsMethod method;
    method.Param = &ids;
    // Without a reply there is no per-card code, so kNoReplyCode is stored by hand rather than
    // leaving an earlier call's code in LastResultCode.
    if (!method.Execute()) {
        LastResultCode = kNoReplyCode;
        return false;
    }
    // Each card has its own entry; another card's verdict says nothing about this one.
    const int code = method.GetCodeByName(cardid);
    LastResultCode = code;
    // Only 0 counts as success; any other code, including the one for a missing entry, gives false
    // and stays in LastResultCode.
    return code == 0;
}

bool DeleteCard(const QString &cardid)
{
    return callFlag<TDeleteCardMethod>(QStringList{cardid});
}

bool UploadSign(const QString &cardid, const QString &certdata, const QString &signdata,
                qint64 signtime)
{
    // version is always sent as 0. The parameters take the certificate before the signature, but
    // the initializers must keep the record's order, with signdata first.
    return callFlag<TUploadSignMethod>({.cardid = cardid,
                                        .signdata = signdata,
                                        .certdata = certdata,
                                        .version = 0,
                                        .signtime = signtime});
}

std::optional<tagVertifySignParam> VertifySign(const QString &cardid)
{
    return callRecord<TVertifySign>({.cardid = cardid});
}

bool CancelSign(const QString &cardid)
{
    return callFlag<TCancelSignMethod>({.cardid = cardid});
}

QString GetCardSignStr(const QString &cardid)
{
    return callText<TGetCardSignStrMethod>({.cardid = cardid}, &tagGetCardSignStrParam::signstr);
}

qint64 GetServerTime()
{
    // A failed round trip stores -404505 like every other call, so a session check that
    // follows does not act on the code of an older call.
    TGetServerTime method;
    // Any non-zero code, not only a lost reply, yields 0 here.
    if (runAndStore(method) != 0)
        return 0;
    // The time comes from the first reply item; a reply without items also gives 0.
    const auto *item = method.GetItemAs<tagServerTimeParam>(0);
    return item ? item->currenttime : 0;
}

bool SortCard(const QString &departid, const QStringList &lines)
{
    // The record keeps the address of lines, not a copy. That address stays valid because lines is
    // a reference parameter that outlives this call.
    return callFlag<TSortCardMethod>({.departid = departid, .lines = &lines});
}

bool ChangeCardDepart_g(const QString &departid, const QStringList &cardids)
{
    return callFlag<TChangeCardDepart_gMethod>({.departid = departid, .cardids = &cardids});
}
