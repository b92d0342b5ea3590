#pragma once
// The card job thread: one card, department or company job off the user-interface thread. The
// caller fills a parameter record, starts the job under its wait dialog and, after completion,
// reads the success flag and the record. The job shows nothing and decides no message.
#include "api/uctrlCard.h"
#include "api/uctrlCompany.h"
#include "api/uctrlDepart.h"
#include "core/uThreadBaseP.h"

#include <QString>
#include <QStringList>
#include <any>
#include <optional>
#include <vector>

// Parameter record of the card and group job threads; the caller makes it empty, owns it and
// frees it after completion.
struct tagQucardParam {
    // What the command reads: a list by value, or a pointer to a record of the caller that the
    // job reads or changes (see each command), or an int.
    std::any Input;
    // What the command made (a list or a record); empty when it made nothing.
    std::any Output;
    int Flag = 0; // a selector in; group jobs also return a count or a card type
    QString Text; // an id in; a new id, a description or a card text out
};

// One 64-bit time, ms since 1970.
struct tagLongTimeParam {
    qint64 Time = 0;
};

// What loading a department node brings: its sub-departments and its cards (each none when
// that list failed).
struct tagDeptNodeLoad {
    std::optional<TRecordList<tagDEPARTMENT>> Departments;
    std::optional<TRecordList<tagCARDINFO>> Cards;
};

// What uploading a department's local cards did.
struct tagUploadCounts {
    int Uploaded = 0;  // on the server and out of the local library
    int Failed = 0;    // refused by the server; still local
    int Unchecked = 0; // uploaded, but the check that follows failed (counted in Uploaded too)
};

// Job codes. Input types are given as "Input: T"; a pointer is the caller's object.
enum TQuCardCommand : int {
    qcListDepartments = 0,        // Text: department id -> Output: TRecordList<tagDEPARTMENT>
    qcListCards = 1,              // Text: department id -> Output: TRecordList<tagCARDINFO>
    qcLoadDepartmentNode = 2,     // Text: department id -> Output: tagDeptNodeLoad
    qcAddDepartment = 3,          // Input: QStringList {parent id, name, desc} -> Text: new id
    qcDeleteDepartment = 4,       // Text: department id -> Success
    qcGetDepartmentDesc = 5,      // Text: department id -> Output: QStringList {desc}
    qcUpdateDepartmentDesc = 6,   // Param is a QStringList* {department id, desc} -> Success
    qcGetCompanyInfo = 7,         // Text: org id; Input: QStringList* gets the profile text
    qcSaveCompanyInfo = 8,        // Input: tagCOMPANY; Text: profile text -> Success
    qcDeleteCard = 9,             // Text: card id -> Success (local row, else the server)
    qcUpdateCard = 10,            // Param is a QStringList* {card id, card XML} -> Success
    qcAssignCard = 11,            // Input: tagCARDINFO*; Text: dept id; Flag 1: upload first
    qcAssignDepartmentCards = 12, // Input: int (1 with sub-departments); Text; Flag as above
    qcCancelAssign = 13,          // Text: card id -> Success
    qcUploadDepartmentCards = 14, // Text: dept id; Flag 1 with sub-departments -> tagUploadCounts
    qcUploadCard = 15,            // Input: tagCARDINFO*; Text: dept id; Flag: sort -> Success
    qcGetSignString = 16,         // Input: tagCARDINFO* -> Text: the text to sign
    qcGetServerTime = 17,         // Param is a tagLongTimeParam* -> its Time
    qcUploadSignature = 18,       // Param is a tagUploadSignParam* -> Success
    qcVerifySignature = 19,       // Text: card id -> Output: tagVertifySignParam
    qcCancelSignature = 20,       // Text: card id -> Success
    qcMoveCards = 21,             // Input: QStringList of card ids; Text: target dept -> Success
    qcGetCardData = 22,           // Input: tagCARDINFO* -> Text: the card XML
    qcDeleteCards = 23,           // Input: QStringList of card ids -> Success
    qcUploadGroupCards = 24,      // Input: QStringList, one card XML each; Text: group id
                                  // -> Output: tagUploadCounts (Unchecked unused)
    qcAssignGroupCards = 25,      // Text: group id -> Success
    qcListAllCards = 26,          // Text: dept id ("" whole organisation) -> Output: card list
};

// Jobs 11 and 15 change the card record that Input points to (id and status after an upload).
// The page's list paints that record while the job runs, so callers hand the job a copy and
// put it back on completion. An uploaded card leaves the local library even when the check
// after the upload fails: job 15 then ends with Success 0 and the server's id in the record,
// job 14 counts it in Unchecked, so the caller can say that the step after the upload failed.
class TThreadQuCard : public TThreadBaseP
{
  public:
    explicit TThreadQuCard(bool CreateSuspended = true);

  protected:
    void Execute() override;
};

// One "id=sort" line of an ordering request, kept as a pair until it goes on the wire.
struct TSortLine {
    QString id;
    int sort = 0;
};

// The wire form of the lines: "id=sort" each, in order.
QStringList SortLinesText(const std::vector<TSortLine> &lines);

// Renumbering of a list in server order: when the first sort value is 0 or two neighbours
// share one, every record gets index * 100 + 1 (1, 101, 201, ...); otherwise no line.
template <class Record>
std::vector<TSortLine> RenumberLines(const TRecordList<Record> &list, QString Record::*id)
{
    bool needed = false;
    int previous = 0;
    for (const Record &r : list) {
        if (r.sort == previous) {
            needed = true;
            break;
        }
        previous = r.sort;
    }
    std::vector<TSortLine> lines;
    if (!needed)
        return lines;
    lines.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i)
        lines.push_back({list[i].*id, static_cast<int>(i) * 100 + 1});
    return lines;
}
