#include "core/udm_com.h"

#include "core/CardInfoScan.h"
#include "core/udm.h"
#include "platform/CodePage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

using quillet::platform::Database;
using quillet::platform::DatabaseError;

Tdm_com *dm_com = nullptr;

namespace
{

const QStringList kLibraryTables = {QStringLiteral("tblcardlib"), QStringLiteral("tblcompanyuser"),
                                    QStringLiteral("tblcompanyorg")};

Database &library()
{
    if (!dm_com)
        throw DatabaseError(QStringLiteral("local card library not created"));
    return dm_com->ADOConnection1;
}

QString sessionUserId()
{
    return dm_com ? quillet::platform::fromCodePage936(dm_com->UserInfo.UserId) : QString();
}

// The summary of a stored card; a card whose text cannot be read keeps empty texts, so one bad
// row never hides the department's other cards.
tagCARDINFO summaryOf(const QString &data)
{
    try {
        return Tdm_com::ParseCardInfo(data);
    } catch (const CardXmlError &) {
        return {};
    }
}

} // namespace

Tdm_com::Tdm_com(QObject *owner) : QObject(owner)
{
    ADOConnection1.open(DataDir + QStringLiteral("mp.mdb"), kLibraryTables, &openError_);
}

Tdm_com::~Tdm_com()
{
    if (dm_com == this)
        dm_com = nullptr;
}

QString NewGuidText()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

int CountCompanyUsers(const QString &departId)
{
    return library().countRows(QStringLiteral("select * from tblcompanyuser where fsDepartID=?"),
                               {departId});
}

int UpdateCompanyUserName(const QString &departId, const QString &name)
{
    return library().execute(
        QStringLiteral("update tblcompanyuser set fsName=? where fsDepartID=?"), {name, departId});
}

int SaveLocalDepartment(const QString &parentId, const QString &departId, const QString &name)
{
    if (CountCompanyUsers(departId) < 1)
        library().execute(QStringLiteral("insert into tblcompanyuser(fsID,fsUserID,fsDepartID,"
                                         "fsName)values(?,?,?,?)"),
                          {departId, sessionUserId(), departId, name});
    else
        UpdateCompanyUserName(departId, name);
    return InsertOrgLink(parentId, departId);
}

int CountOrgLinks(const QString &parentId, const QString &childId)
{
    return library().countRows(
        QStringLiteral("select * from tblcompanyorg where fsDepartID=? and fsCDepartID=?"),
        {parentId, childId});
}

int InsertOrgLink(const QString &parentId, const QString &childId)
{
    if (CountOrgLinks(parentId, childId) >= 1)
        return 0;
    return library().execute(QStringLiteral("insert into tblcompanyorg(fsID,fsUserID,fsDepartID,"
                                            "fsCDepartID,fnSort,fnType)values(?,?,?,?,0,0)"),
                             {NewGuidText(), sessionUserId(), parentId, childId});
}

int CountChildLinks(const QString &departId)
{
    return library().countRows(QStringLiteral("select * from tblcompanyorg where fsDepartID=?"),
                               {departId});
}

std::optional<QStringList> ListChildDepartments(const QString &departId)
{
    auto rows = library().query(QStringLiteral("select * from tblcompanyorg where fsDepartID=?"),
                                {departId});
    const int child = rows.columnIndex(QStringLiteral("fsCDepartID"));
    QStringList children;
    while (rows.next())
        children << rows.text(child);
    if (children.isEmpty())
        return std::nullopt;
    return children;
}

int DeleteOrgLinks(const QString &departId)
{
    return library().execute(
        QStringLiteral("delete from tblcompanyorg where fsDepartID=? or fsCDepartID=?"),
        {departId, departId});
}

int DeleteCompanyUsers(const QString &departId)
{
    return library().execute(QStringLiteral("delete from tblcompanyuser where fsDepartID=?"),
                             {departId});
}

int DeleteDepartmentTree(const QString &departId)
{
    // The department's own links go before its children are visited, so links that loop back
    // to it end the walk.
    if (CountChildLinks(departId) > 0) {
        const std::optional<QStringList> children = ListChildDepartments(departId);
        DeleteOrgLinks(departId);
        for (const QString &child : children.value_or(QStringList()))
            DeleteDepartmentTree(child);
    }
    DeleteOrgLinks(departId);
    DeleteCompanyUsers(departId);
    return 0;
}

int DeleteLocalDepartment(const QString &departId)
{
    return DeleteDepartmentTree(departId);
}

QString InsertLocalCard(const QString &data, const QString &alias, const QString &departId)
{
    try {
        const QString id = NewGuidText();
        const tagCARDINFO summary = Tdm_com::ParseCardInfo(data);
        library().execute(
            QStringLiteral("insert into tblcardlib(fsCardID,fsUserID,fsAlias,fsData,fsSignData,"
                           "fnSignTime,fsCert,fsName,fsDepart,fsTel,fsMobile,fsEmail,fnStatus) "
                           "values (?,?,?,?,?,0,?,?,?,?,?,?,?)"),
            {id, departId, alias, data, QString(), QString(), summary.name, summary.depart,
             summary.tel, summary.mobile, summary.email, int(CardStatusAwaitingReview)});
        return id;
    } catch (const std::exception &) {
        return QString();
    }
}

QString GetLocalCardData(const QString &cardId)
{
    try {
        auto rows =
            library().query(QStringLiteral("select * from tblcardlib where fsCardID=?"), {cardId});
        if (rows.next())
            return rows.text(rows.columnIndex(QStringLiteral("fsData")));
    } catch (const DatabaseError &) {
    }
    return QString();
}

int UpdateLocalCard(const QString &cardId, const QString &data)
{
    const tagCARDINFO summary = Tdm_com::ParseCardInfo(data);
    return library().execute(
        QStringLiteral("update tblcardlib set fsData=?,fsName=?,fsDepart=?,fsTel=?,fsMobile=?,"
                       "fsEmail=?,fnStatus=? where fsCardID=?"),
        {data, summary.name, summary.depart, summary.tel, summary.mobile, summary.email,
         int(CardStatusAwaitingReview), cardId});
}

std::optional<std::vector<tagCARDINFO>> ListLocalCards(const QString &departId)
{
    try {
        auto rows = library().query(QStringLiteral("select * from tblcardlib where fsUserID=?"),
                                    {departId});
        const int idColumn = rows.columnIndex(QStringLiteral("fsCardID"));
        const int statusColumn = rows.columnIndex(QStringLiteral("fnStatus"));
        const int dataColumn = rows.columnIndex(QStringLiteral("fsData"));
        std::vector<tagCARDINFO> cards;
        while (rows.next()) {
            // Straight from the stored bytes when they are plain card XML, else the full reading.
            tagCARDINFO card;
            const QByteArrayView bytes = rows.utf8(dataColumn);
            if (!ScanCardInfo(bytes, card))
                card = summaryOf(rows.text(dataColumn));
            card.cardid = rows.text(idColumn);
            card.status = static_cast<int>(rows.integer(statusColumn));
            card.data = rows.text(dataColumn);
            card.sort = -1;
            cards.push_back(std::move(card));
        }
        return cards;
    } catch (const DatabaseError &) {
        return std::nullopt;
    }
}

int DeleteLocalCard(const QString &cardId)
{
    try {
        return library().execute(QStringLiteral("delete from tblcardlib where fsCardID=?"),
                                 {cardId});
    } catch (const DatabaseError &) {
        return 0;
    }
}

int DeleteLocalCards(const QStringList &cardIds)
{
    if (cardIds.isEmpty())
        return 0;
    try {
        // The whole list travels as one bound value, however many ids it holds.
        const QByteArray ids =
            QJsonDocument(QJsonArray::fromStringList(cardIds)).toJson(QJsonDocument::Compact);
        return library().execute(QStringLiteral("delete from tblcardlib where fsCardID in "
                                                "(select value from json_each(?))"),
                                 {QString::fromUtf8(ids)});
    } catch (const DatabaseError &) {
        return 0;
    }
}

bool SetLocalCardStatus(const QString &cardId, int status)
{
    try {
        return library().execute(
                   QStringLiteral("update tblcardlib set fnStatus=? where fsCardID=?"),
                   {status, cardId}) > 0;
    } catch (const DatabaseError &) {
        return false;
    }
}

bool MoveLocalCards(const QString &fromDepartId, const QString &toDepartId)
{
    try {
        library().execute(QStringLiteral("update tblcardlib set fsUserID=? where fsUserID=?"),
                          {toDepartId, fromDepartId});
        return true;
    } catch (const DatabaseError &) {
        return false;
    }
}

bool MoveLocalCard(const QString &cardId, const QString &toDepartId)
{
    return library().execute(QStringLiteral("update tblcardlib set fsUserID=? where fsCardID=?"),
                             {toDepartId, cardId}) > 0;
}
