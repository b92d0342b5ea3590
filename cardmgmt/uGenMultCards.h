#pragma once
// The row loop of batch card making: one card per usable spreadsheet row, generated from the
// templates and stored in the local card library (status "待审核") under one department.
// Problems of single rows are logged with the row number and never stop the loop.
#include <QString>
#include <functional>

class TGendefXML;
class TGenCard;

struct tagGenMultResult {
    int Made = 0;    // cards stored
    int Skipped = 0; // rows without a name, or without both mobile and e-mail, or empty
    int Failed = 0;  // rows that could not be read, generated or stored
};

// Rows 2 .. the reader's row count (row 1 is the heading). `progress`, when given, is called
// after each row with its number.
tagGenMultResult GenMultCards(const TGendefXML &rows, TGenCard &generator, const QString &alias,
                              const QString &departId,
                              const std::function<void(int row)> &progress = {});

// What the user is told when the import ends.
QString GenMultDoneText(const tagGenMultResult &result);
