#pragma once
// Item kinds of card items (names, prompts, label prefixes, categories), the messages of the card
// validation codes, and the pinyin spelling of Chinese text.
//
// Texts here are 8-bit code page 936 (GBK) texts, as card item texts are.
#include <QByteArray>
#include <QString>
#include <vector>

// One row of an item-kind table. Each table ends with a row whose code is 0 (not a kind).
struct tagItemDefault {
    int code;        // item kind
    QByteArray text; // code page 936
    int stringId;    // string-table id of the text; 0 in the English table
};

// The tables, built on first use and never changed afterwards.
const std::vector<tagItemDefault> &ItemTypeNameTable(); // 31 kinds
const std::vector<tagItemDefault> &ItemPromptTable();   // 25 kinds
const std::vector<tagItemDefault> &ItemPrefixTableCn(); // 18 kinds
const std::vector<tagItemDefault> &ItemPrefixTableEn(); // the same 18 kinds

// Display name of a kind; empty for an unknown kind.
QByteArray GetItemTypeName(int kind);
// Text that asks the user for a kind's value; empty when the kind has none.
QByteArray GetItemPrompt(int kind);
// Label written before the value of a two-part item: language 1 gives the Chinese label (front
// side), any other value the English one (back side). Empty when the kind has none.
QByteArray GetItemPrefix(int kind, int language);
// 0 text (100..199), 1 line (201), 2 logo (202), 3 picture (203..205), -1 anything else.
int GetItemCategory(int kind);
// Message of a card validation code.
QByteArray GetCardCheckMessage(int code);

// Pinyin of the text: each Chinese character becomes its syllable (GetPinyin) or the syllable's
// first letter (GetPinyinInitials); other characters are kept. The text is read as GBK, so a
// character outside GBK counts as "?". Returns a null array when the result would be empty.
QByteArray GetPinyin(const QString &text);
QByteArray GetPinyinInitials(const QString &text);
