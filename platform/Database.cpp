/*
 * Wraps one SQLite connection. Database::open probes the file, and prepare compiles SQL and binds
 * its parameters through bindAll. A Statement owns the compiled handle: it steps rows and reads
 * columns until its destructor finalises it. execute, query and countRows all go through prepare,
 * so any failure along the way throws DatabaseError with SQLite's own message. A Statement keeps
 * the connection pointer only to read that message.
 */
#include "platform/Database.h"

#include <QFile>
#include <sqlite3.h>
#include <utility>

namespace quillet::platform
{

namespace
{

// Reads the connection's most recent error, so it must run right after the failing call, before
// another call on the same connection replaces it.
[[noreturn]] void fail(sqlite3 *db, const QString &what)
{
    throw DatabaseError(what + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db)));
}

// SQLite numbers parameters from 1, hence index = i + 1. For example, params {42, "a"} binds 42 as
// int64 to the first "?" and "a" as text to the second. An index beyond the statement's parameters
// fails to bind and throws.
void bindAll(sqlite3 *db, sqlite3_stmt *stmt, const QVariantList &params)
{
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &v = params[i];
        const int index = i + 1;
        int rc = SQLITE_OK;
        switch (v.typeId()) {
        // An invalid (default-constructed) QVariant has no type id and binds as NULL.
        case QMetaType::UnknownType:
            rc = sqlite3_bind_null(stmt, index);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::Short:
        case QMetaType::Bool:
            // Bool binds as 0 or 1; UInt goes through toLongLong, so values above INT_MAX stay
            // positive.
            rc = sqlite3_bind_int64(stmt, index, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt, index, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, because bytes is destroyed when this
            // case ends.
            rc = sqlite3_bind_blob64(stmt, index, bytes.constData(),
                                     static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        // Any type not listed above binds as its toString() text in UTF-8.
        default: {
            const QByteArray utf8 = v.toString().toUtf8();
            rc = sqlite3_bind_text64(stmt, index, utf8.constData(),
                                     static_cast<sqlite3_uint64>(utf8.size()), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
            break;
        }
        }
        if (rc != SQLITE_OK)
            fail(db, QStringLiteral("bind"));
    }
}

} // namespace

DatabaseError::DatabaseError(const QString &message) : Error(message.toStdString()) {}

// The moved-from Statement is left with null pointers, so finalising in its destructor does
// nothing.
Statement::Statement(Statement &&other) noexcept
    : db_(std::exchange(other.db_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr))
{
}

Statement &Statement::operator=(Statement &&other) noexcept
{
    if (this != &other) {
        // Releases the statement this one held before taking over the other's.
        sqlite3_finalize(stmt_);
        db_ = std::exchange(other.db_, nullptr);
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

Statement::~Statement()
{
    sqlite3_finalize(stmt_);
}

bool Statement::next()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Any other code throws, such as SQLITE_BUSY after the timeout or a constraint failure. fail
    // never returns, so no return value is needed.
    fail(db_, QStringLiteral("step"));
}

int Statement::columnIndex(const QString &name) const
{
    const int n = sqlite3_column_count(stmt_);
    for (int i = 0; i < n; ++i) {
        // The first matching column wins when a result has duplicate names.
        if (name.compare(QString::fromUtf8(sqlite3_column_name(stmt_, i)), Qt::CaseInsensitive) ==
            0)
            return i;
    }
    return -1;
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

QString Statement::text(int column) const
{
    // The text is fetched before its length, so the byte count is that of the UTF-8 form.
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column));
    return data ? QString::fromUtf8(data, sqlite3_column_bytes(stmt_, column)) : QString();
}

QByteArrayView Statement::utf8(int column) const
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column));
    // The view points into SQLite's own buffer, which the next step or finalise invalidates.
    return data ? QByteArrayView(data, sqlite3_column_bytes(stmt_, column)) : QByteArrayView();
}

qint64 Statement::integer(int column) const
{
    return sqlite3_column_int64(stmt_, column);
}

QVariant Statement::value(int column) const
{
    // Chooses by the type stored in this row's value, not by the column's declared type.
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
        return integer(column);
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt_, column);
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(stmt_, column));
        return QByteArray(data, sqlite3_column_bytes(stmt_, column));
    }
    case SQLITE_NULL:
        return {};
    default:
        return text(column);
    }
}

Database::~Database()
{
    close();
}

bool Database::open(const QString &fileName, const QStringList &requiredTables, QString *error)
{
    // Closes any earlier connection first, so calling open again releases it.
    close();
    auto reject = [&](const QString &reason) {
        if (error)
            *error = reason;
        close();
        return false;
    };
    // Opens without the create flag, so a missing file fails instead of being created empty.
    // FULLMUTEX lets threads share the connection.
    const int rc = sqlite3_open_v2(QFile::encodeName(fileName).constData(), &db_,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite can hand back a handle even on failure; reject closes it. The handle is null only
        // when allocation failed.
        const QString reason =
            db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("out of memory");
        return reject(reason);
    }
    // Waits up to 2000 ms for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(db_, 2000);
    try {
        // Reading the schema fails on a file that is not a database or is damaged.
        countRows(QStringLiteral("select name from sqlite_master"));
        for (const QString &table : requiredTables) {
            // A name such as "Notes" also matches a table named notes.
            if (countRows(QStringLiteral("select name from sqlite_master where type='table' and "
                                         "name=? collate nocase"),
                          {table}) < 1)
                return reject(QStringLiteral("no table ") + table);
        }
    } catch (const DatabaseError &e) {
        return reject(e.message());
    }
    return true;
}

void Database::close()
{
    if (db_)
        sqlite3_close_v2(db_);
    db_ = nullptr;
}

sqlite3_stmt *Database::prepare(const QString &sql, const QVariantList &params)
{
    if (!db_)
        throw DatabaseError(QStringLiteral("database not open"));
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db_, utf8.constData(), static_cast<int>(utf8.size()), &stmt, nullptr) !=
        SQLITE_OK)
        fail(db_, QStringLiteral("prepare"));
    // SQL that holds only whitespace or comments prepares to a null statement.
    if (!stmt)
        throw DatabaseError(QStringLiteral("empty statement"));
    try {
        bindAll(db_, stmt, params);
    } catch (...) {
        // Finalises here, since no Statement owns the handle yet.
        sqlite3_finalize(stmt);
        throw;
    }
    return stmt;
}

int Database::execute(const QString &sql, const QVariantList &params)
{
    Statement statement(db_, prepare(sql, params));
    // Steps until done and discards any rows.
    while (statement.next()) {
    }
    // Counts the rows of the most recently completed INSERT, UPDATE or DELETE on this connection.
    // Other statements leave that earlier count in place.
    return sqlite3_changes(db_);
}

Statement Database::query(const QString &sql, const QVariantList &params)
{
    return Statement(db_, prepare(sql, params));
}

int Database::countRows(const QString &sql, const QVariantList &params)
{
    Statement statement = query(sql, params);
    int rows = 0;
    while (statement.next())
        ++rows;
    return rows;
}

} // namespace quillet::platform
