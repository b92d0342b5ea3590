#pragma once
// The local database layer: one SQLite connection, statements with bound parameters only.
//
// Every call prepares its own statement, so a value never becomes part of the SQL text and two
// calls never share a cursor. Failures throw DatabaseError with SQLite's message.
#include "platform/Error.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

namespace quillet::platform
{

class DatabaseError : public Error
{
  public:
    explicit DatabaseError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

// One prepared statement with its parameters bound, stepped with next().
class Statement
{
  public:
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&other) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    ~Statement();

    // Moves to the next result row; false after the last one.
    bool next();
    // Index of a result column by name (case-insensitive); -1 when there is none.
    int columnIndex(const QString &name) const;
    bool isNull(int column) const;
    QString text(int column) const; // a null value reads as an empty text
    // The text as UTF-8 bytes, valid until the next step; a null value reads as empty.
    QByteArrayView utf8(int column) const;
    qint64 integer(int column) const;
    QVariant value(int column) const;

  private:
    friend class Database;
    Statement(sqlite3 *db, sqlite3_stmt *stmt) : db_(db), stmt_(stmt) {}
    sqlite3 *db_ = nullptr;
    sqlite3_stmt *stmt_ = nullptr;
};

class Database
{
  public:
    Database() = default;
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens an existing database file and probes it: the file must be a readable database that
    // holds every table of requiredTables. A missing, damaged or foreign file fails, with the
    // reason in *error, and leaves the connection closed.
    bool open(const QString &fileName, const QStringList &requiredTables = {},
              QString *error = nullptr);
    void close();
    bool isOpen() const { return db_ != nullptr; }

    // Runs one statement that returns no rows; the result is the number of rows it changed.
    // Parameters bind in order to "?": QString as text (a null QString as the empty text),
    // integers, doubles, QByteArray as a blob, an invalid QVariant as NULL.
    int execute(const QString &sql, const QVariantList &params = {});
    // Prepares a statement that returns rows; step through them with Statement::next().
    Statement query(const QString &sql, const QVariantList &params = {});
    // Number of rows a select returns.
    int countRows(const QString &sql, const QVariantList &params = {});

  private:
    sqlite3_stmt *prepare(const QString &sql, const QVariantList &params);
    sqlite3 *db_ = nullptr;
};

} // namespace quillet::platform
