#pragma once
// The row loop of batch card making: one card per usable spreadsheet row, generated from the
// templates and handed to a store (the local card library on the card page, an upload list for
// a group). Problems of single rows are logged with the row number and never stop the loop.
#include <QString>
#include <QStringList>
#include <functional>

class TGendefXML;
class TGenCard;

struct tagGenMultResult {
    int Made = 0;    // cards stored
    int Skipped = 0; // rows the caller's rule leaves out, or empty
    int Failed = 0;  // rows that could not be read, generated or stored
    // Why the first failed row failed, and how many failed rows share that reason (the log
    // keeps every row's reason).
    QString FirstReason;
    int FirstReasonRows = 0;

    // Counts `rows` failed rows for the reason.
    void AddFailed(const QString &reason, int rows = 1);
};

// What a row loop is told per row.
struct tagGenMultRules {
    // Whether a row's code=value lines are worth a card; the others are skipped silently.
    std::function<bool(const QStringList &fields)> usable;
    // Keeps a generated card; false counts the row as failed, for the reason below.
    std::function<bool(const QString &card)> store;
    QString storeFailure = QStringLiteral("名片未能保存");
    // Called after each row with its number, when given.
    std::function<void(int row)> progress;
};

// Rows 2 .. the reader's row count (row 1 is the heading).
tagGenMultResult GenCardsFromRows(const TGendefXML &rows, TGenCard &generator,
                                  const tagGenMultRules &rules);

// The card page's batch: rows with a name and a mobile number or an e-mail address become local
// cards (status "待审核") under one department, all in one transaction.
tagGenMultResult GenMultCards(const TGendefXML &rows, TGenCard &generator, const QString &alias,
                              const QString &departId,
                              const std::function<void(int row)> &progress = {});

// What the user is told when the import ends: the counts, and the first reason of a failure.
QString GenMultDoneText(const tagGenMultResult &result);
