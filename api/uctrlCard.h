#pragma once
// Server methods of the organisation's cards: the card list, one card's data, upload and update,
// review, distribution and its cancelling, deletion, moving and ordering, and card signatures.
#include "core/uCardInfo.h"
#include "core/uMethodTable.h"

#include <QString>
#include <QStringList>
#include <optional>

struct tagDownCardParam {
    QString carddata{}; // the card XML read back
    QString cardid{};
    int type = 0;
};

struct tagUploadcardParam {
    QString carddata{}; // card XML
    QString alias{};
    int type = 0;
    QString departid{};
    QString cardid{}; // the new card's id read back
    int sort = 0;
};

struct tagUpdateCardParam {
    QString cardid{};
    QString carddata{};
    int type = 0;
};

struct tagCheckCardParam {
    QString cardid{};
    int flag = 0;
};

struct tagAssignCardParam {
    QString cardid{};
};

struct tagAssignCardMuiltyParam {
    QString departid{};
    int flag = 0;
};

struct tagUploadSignParam {
    QString cardid{};
    QString signdata{}; // Base64 of the signature
    QString certdata{}; // Base64 of the certificate
    int version = 0;
    qint64 signtime = 0; // ms since 1970
};

struct tagVertifySignParam {
    QString signname{}; // who signed
    qint64 signtime = 0;
    int result = 0; // the verification result
    QString cardid{};
};

struct tagCancelSignParam {
    QString cardid{};
};

struct tagGetCardSignStrParam {
    QString cardid{};
    QString signstr{}; // the text to be signed, read back
};

struct tagSortCardParam {
    QString departid{};
    const QStringList *lines = nullptr; // "cardid=sort", not owned
};

struct tagChangeCardDepart_gParam {
    QString departid{};                   // the target department
    const QStringList *cardids = nullptr; // not owned
};

// The server's clock.
struct tagServerTimeParam {
    qint64 currenttime = 0; // ms since 1970
};

class TCardService : public quillet::api::TableMethod<tagCARDINFO>
{
  public:
    TCardService();
};
class TDownCardMethod : public quillet::api::TableMethod<tagDownCardParam>
{
  public:
    TDownCardMethod();
};
class TUploadMethod : public quillet::api::TableMethod<tagUploadcardParam>
{
  public:
    TUploadMethod();
};
class TUpdateCardMethod : public quillet::api::TableMethod<tagUpdateCardParam>
{
  public:
    TUpdateCardMethod();
};
class TCheckCardMethod : public quillet::api::TableMethod<tagCheckCardParam>
{
  public:
    TCheckCardMethod();
};
class TAssignCardMethod : public quillet::api::TableMethod<tagAssignCardParam>
{
  public:
    TAssignCardMethod();
};
class TAssignCardMuiltyMethod : public quillet::api::TableMethod<tagAssignCardMuiltyParam>
{
  public:
    TAssignCardMuiltyMethod();
};
// Parameter: the string list of card ids. The reply has one entry per card, named by its id.
class TCancelAssignCardsMethod : public quillet::api::TableMethod<QStringList>
{
  public:
    TCancelAssignCardsMethod();
};
// Parameter: the string list of card ids.
class TDeleteCardMethod : public quillet::api::TableMethod<QStringList>
{
  public:
    TDeleteCardMethod();
};
class TUploadSignMethod : public quillet::api::TableMethod<tagUploadSignParam>
{
  public:
    TUploadSignMethod();
};
class TVertifySign : public quillet::api::TableMethod<tagVertifySignParam>
{
  public:
    TVertifySign();
};
class TCancelSignMethod : public quillet::api::TableMethod<tagCancelSignParam>
{
  public:
    TCancelSignMethod();
};
class TGetCardSignStrMethod : public quillet::api::TableMethod<tagGetCardSignStrParam>
{
  public:
    TGetCardSignStrMethod();
};
// No parameter; the request body is empty.
class TGetServerTime : public quillet::api::TableMethod<tagServerTimeParam>
{
  public:
    TGetServerTime();
};
class TSortCardMethod : public quillet::api::TableMethod<tagSortCardParam>
{
  public:
    TSortCardMethod();
};
class TChangeCardDepart_gMethod : public quillet::api::TableMethod<tagChangeCardDepart_gParam>
{
  public:
    TChangeCardDepart_gMethod();
};

// The cards of a department (flag 0), or with an empty id and flag 1 every card of the
// organisation. None on failure, on a refusal and when no card came back.
std::optional<TRecordList<tagCARDINFO>> CardService(const QString &departid, int flag);
QString DownCard(const QString &cardid, int type);
// The id the server gave the new card, or "".
QString Upload(const QString &carddata, const QString &alias, const QString &departid, int sort,
               int type);
bool UpdateCard(const QString &cardid, const QString &carddata, int type);
bool CheckCard(const QString &cardid, int flag);
bool AssignCard(const QString &cardid);
bool AssignCardMuilty(const QString &departid, int flag);
// Judged by the reply entry named after the card; -10000 when there is none.
bool CancelAssignCards(const QString &cardid);
bool DeleteCard(const QString &cardid);
// Note the certificate before the signature.
bool UploadSign(const QString &cardid, const QString &certdata, const QString &signdata,
                qint64 signtime);
std::optional<tagVertifySignParam> VertifySign(const QString &cardid);
bool CancelSign(const QString &cardid);
QString GetCardSignStr(const QString &cardid);
// The server's clock in ms since 1970, or 0 (callers then take the local clock).
qint64 GetServerTime();
// lines: "cardid=sort", in order; stays the caller's.
bool SortCard(const QString &departid, const QStringList &lines);
bool ChangeCardDepart_g(const QString &departid, const QStringList &cardids);
