/*
 * Reads and writes the local card library in DataDir's mp.mdb. Departments are tblcompanyuser
 * rows, parent–child department links are tblcompanyorg rows, and cards are tblcardlib rows whose
 * fsUserID column holds the department id. Every function reaches the database through library(),
 * which throws when dm_com has not been created. Each function wraps its work in guarded(), so an
 * error is logged and turned into that function's failure value (0, -1, false, an empty text or
 * nullopt) instead of leaving the call. When one function calls another, an inner failure is
 * absorbed where it happens and does not abort the outer one.
 */
#include "core/udm_com.h"

#include "core/CardInfoScan.h"
#include "core/Ulog.h"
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

// The tables handed to the database when mp.mdb is opened.
const QStringList kLibraryTables = {QStringLiteral("tblcardlib"), QStringLiteral("tblcompanyuser"),
                                    QStringLiteral("tblcompanyorg")};

Database &library()
{
    if (!dm_com)
        throw DatabaseError(QStringLiteral("local card library not created"));
    return dm_com->ADOConnection1;
}

// The signed-in user's id as text; it is empty while no dm_com exists.
QString sessionUserId()
{
    return dm_com ? quillet::platform::fromCodePage936(dm_com->UserInfo.UserId) : QString();
}

// The summary of a stored card; a card whose text cannot be read keeps empty texts, so one bad
// row never hides the department's other cards.
tagCARDINFO summaryOf(const QString &data)
{
    // Only CardXmlError is caught here; other exceptions go on to the enclosing guarded().
    try {
        return Tdm_com::ParseCardInfo(data);
    } catch (const CardXmlError &) {
        return {};
    }
}

// The one rule of the local library: no operation throws. A failure (the library cannot be read
// or written, a card text that is not XML) is logged and gives the operation's failure result.
template <class T, class Work> T guarded(const char *operation, T failed, const Work &work)
{
    // Only std::exception is caught; on success, work's return value passes through unchanged.
    try {
        return work();
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("%1: %2").arg(QLatin1StringView(operation),
                                              QString::fromUtf8(e.what())));
        return failed;
    }
}

} // namespace

Tdm_com::Tdm_com(QObject *owner) : QObject(owner)
{
    // An error from opening the library is stored in openError_.
    ADOConnection1.open(DataDir + QStringLiteral("mp.mdb"), kLibraryTables, &openError_);
}

Tdm_com::~Tdm_com()
{
    if (dm_com == this)
        dm_com = nullptr;
}

QString NewGuidText()
{
    // Gives an uppercase GUID without braces, in the form XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

int CountCompanyUsers(const QString &departId)
{
    return guarded("CountCompanyUsers", 0, [&] {
        // Counts the matching rows; both no rows and a failure give 0.
        return library().countRows(
            QStringLiteral("select * from tblcompanyuser where fsDepartID=?"), {departId});
    });
}

int UpdateCompanyUserName(const QString &departId, const QString &name)
{
    return guarded("UpdateCompanyUserName", 0, [&] {
        return library().execute(
            QStringLiteral("update tblcompanyuser set fsName=? where fsDepartID=?"),
            {name, departId});
    });
}

int SaveLocalDepartment(const QString &parentId, const QString &departId, const QString &name)
{
    return guarded("SaveLocalDepartment", 0, [&] {
        // A new department row uses departId for both fsID and fsDepartID and the session user for
        // fsUserID; an existing row only gets the new name.
        if (CountCompanyUsers(departId) < 1)
            library().execute(QStringLiteral("insert into tblcompanyuser(fsID,fsUserID,fsDepartID,"
                                             "fsName)values(?,?,?,?)"),
                              {departId, sessionUserId(), departId, name});
        else
            UpdateCompanyUserName(departId, name);
        // The parent link is added in both cases, and its result is what this call returns.
        return InsertOrgLink(parentId, departId);
    });
}

int CountOrgLinks(const QString &parentId, const QString &childId)
{
    return guarded("CountOrgLinks", 0, [&] {
        return library().countRows(
            QStringLiteral("select * from tblcompanyorg where fsDepartID=? and fsCDepartID=?"),
            {parentId, childId});
    });
}

int InsertOrgLink(const QString &parentId, const QString &childId)
{
    return guarded("InsertOrgLink", 0, [&] {
        // An existing link is not duplicated: the call returns 0 and inserts nothing.
        if (CountOrgLinks(parentId, childId) >= 1)
            return 0;
        return library().execute(
            QStringLiteral("insert into tblcompanyorg(fsID,fsUserID,fsDepartID,"
                           "fsCDepartID,fnSort,fnType)values(?,?,?,?,0,0)"),
            {NewGuidText(), sessionUserId(), parentId, childId});
    });
}

int CountChildLinks(const QString &departId)
{
    return guarded("CountChildLinks", 0, [&] {
        return library().countRows(QStringLiteral("select * from tblcompanyorg where fsDepartID=?"),
                                   {departId});
    });
}

std::optional<QStringList> ListChildDepartments(const QString &departId)
{
    // Gives nullopt both when the query fails and when the department has no children.
    return guarded(
        "ListChildDepartments", std::optional<QStringList>(), [&]() -> std::optional<QStringList> {
            auto rows = library().query(
                QStringLiteral("select * from tblcompanyorg where fsDepartID=?"), {departId});
            const int child = rows.columnIndex(QStringLiteral("fsCDepartID"));
            QStringList children;
            while (rows.next())
                children << rows.text(child);
            if (children.isEmpty())
                return std::nullopt;
            return children;
        });
}

int DeleteOrgLinks(const QString &departId)
{
    return guarded("DeleteOrgLinks", 0, [&] {
        // Removes the department's links both as parent and as child.
        return library().execute(
            QStringLiteral("delete from tblcompanyorg where fsDepartID=? or fsCDepartID=?"),
            {departId, departId});
    });
}

int DeleteCompanyUsers(const QString &departId)
{
    return guarded("DeleteCompanyUsers", 0, [&] {
        return library().execute(QStringLiteral("delete from tblcompanyuser where fsDepartID=?"),
                                 {departId});
    });
}

// This function is not wrapped itself, but each step it calls is, so it always returns 0. Cards in
// tblcardlib are left as they are.
int DeleteDepartmentTree(const QString &departId)
{
    // The department's own links go before its children are visited, so links that loop back
    // to it end the walk.
    if (CountChildLinks(departId) > 0) {
        const std::optional<QStringList> children = ListChildDepartments(departId);
        DeleteOrgLinks(departId);
        // value_or treats a failed listing as having no children.
        for (const QString &child : children.value_or(QStringList()))
            DeleteDepartmentTree(child);
    }
    // This also runs for leaves, which skip the branch above.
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
    return guarded("InsertLocalCard", QString(), [&] {
        QString id = NewGuidText();
        // A card text that does not parse aborts the insert, and the call returns an empty id.
        const tagCARDINFO summary = Tdm_com::ParseCardInfo(data);
        // New cards start unsigned: fnSignTime is 0, signature and certificate are empty, and the
        // status is CardStatusAwaitingReview.
        library().execute(
            QStringLiteral("insert into tblcardlib(fsCardID,fsUserID,fsAlias,fsData,fsSignData,"
                           "fnSignTime,fsCert,fsName,fsDepart,fsTel,fsMobile,fsEmail,fnStatus) "
                           "values (?,?,?,?,?,0,?,?,?,?,?,?,?)"),
            {id, departId, alias, data, QString(), QString(), summary.name, summary.depart,
             summary.tel, summary.mobile, summary.email, int(CardStatusAwaitingReview)});
        return id;
    });
}

QString GetLocalCardData(const QString &cardId)
{
    return guarded("GetLocalCardData", QString(), [&] {
        auto rows =
            library().query(QStringLiteral("select * from tblcardlib where fsCardID=?"), {cardId});
        // Only the first matching row is read; no matching row gives an empty text.
        return rows.next() ? rows.text(rows.columnIndex(QStringLiteral("fsData"))) : QString();
    });
}

int UpdateLocalCard(const QString &cardId, const QString &data)
{
    // -1 marks a failure, as distinct from 0 rows changed; every update also resets the status to
    // awaiting review.
    return guarded("UpdateLocalCard", -1, [&] {
        const tagCARDINFO summary = Tdm_com::ParseCardInfo(data);
        return library().execute(
            QStringLiteral("update tblcardlib set fsData=?,fsName=?,fsDepart=?,fsTel=?,fsMobile=?,"
                           "fsEmail=?,fnStatus=? where fsCardID=?"),
            {data, summary.name, summary.depart, summary.tel, summary.mobile, summary.email,
             int(CardStatusAwaitingReview), cardId});
    });
}

std::optional<std::vector<tagCARDINFO>> ListLocalCards(const QString &departId)
{
    using Cards = std::optional<std::vector<tagCARDINFO>>;
    // Gives nullopt only on failure; a department with no cards gives an empty list.
    return guarded("ListLocalCards", Cards(), [&]() -> Cards {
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
            // ScanCardInfo reads plain card XML straight from the bytes. When it cannot, the full
            // parse runs, and a card that still fails keeps empty texts.
            if (!ScanCardInfo(bytes, card))
                card = summaryOf(rows.text(dataColumn));
            card.cardid = rows.text(idColumn);
            card.status = static_cast<int>(rows.integer(statusColumn));
            card.data = rows.text(dataColumn);
            // Every listed card gets a sort value of -1.
            card.sort = -1;
            cards.push_back(std::move(card));
        }
        return cards;
    });
}

int DeleteLocalCard(const QString &cardId)
{
    return guarded("DeleteLocalCard", 0, [&] {
        return library().execute(QStringLiteral("delete from tblcardlib where fsCardID=?"),
                                 {cardId});
    });
}

int DeleteLocalCards(const QStringList &cardIds)
{
    // An empty list returns before the library is touched, so it gives 0 without an error even
    // when no dm_com exists.
    if (cardIds.isEmpty())
        return 0;
    return guarded("DeleteLocalCards", 0, [&] {
        // The whole list travels as one bound value, however many ids it holds.
        const QByteArray ids =
            QJsonDocument(QJsonArray::fromStringList(cardIds)).toJson(QJsonDocument::Compact);
        // The ids ["A","B"] become the JSON text ["A","B"]; json_each yields one row per element,
        // which the in clause matches.
        return library().execute(QStringLiteral("delete from tblcardlib where fsCardID in "
                                                "(select value from json_each(?))"),
                                 {QString::fromUtf8(ids)});
    });
}

bool SetLocalCardStatus(const QString &cardId, int status)
{
    return guarded("SetLocalCardStatus", false, [&] {
        // True only when a row was changed, so an unknown id gives false.
        return library().execute(
                   QStringLiteral("update tblcardlib set fnStatus=? where fsCardID=?"),
                   {status, cardId}) > 0;
    });
}

bool MoveLocalCards(const QString &fromDepartId, const QString &toDepartId)
{
    return guarded("MoveLocalCards", false, [&] {
        library().execute(QStringLiteral("update tblcardlib set fsUserID=? where fsUserID=?"),
                          {toDepartId, fromDepartId});
        // True even when the source department had no cards.
        return true;
    });
}

bool MoveLocalCard(const QString &cardId, const QString &toDepartId)
{
    return guarded("MoveLocalCard", false, [&] {
        return library().execute(
                   QStringLiteral("update tblcardlib set fsUserID=? where fsCardID=?"),
                   {toDepartId, cardId}) > 0;
    });
}

// Begin, commit and rollback each run through guarded, so none of them throws.
bool RunInLocalTransaction(const std::function<void()> &work)
{
    auto run = [](const char *operation, const char *sql) {
        return guarded(operation, false, [&] {
            library().execute(QString::fromLatin1(sql));
            return true;
        });
    };
    const bool began = run("RunInLocalTransaction", "begin");
    try {
        work();
    } catch (...) {
        // An exception from work is rethrown after a rollback, provided a transaction was begun.
        if (began)
            run("RunInLocalTransaction", "rollback");
        throw;
    }
    // When begin failed, work has already run outside a transaction and the result is true.
    // Otherwise the commit decides: a failed commit is rolled back and reported as false.
    if (!began || run("RunInLocalTransaction", "commit"))
        return true;
    run("RunInLocalTransaction", "rollback");
    return false;
}
