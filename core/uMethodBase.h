#pragma once
// The server-call core: every server method is a class derived from TBaseMethod. The derived
// class names the method (Init), writes its request members (BuildParams) and turns each reply
// object into a record of its own (ParseItem); building, posting, logging, walking the reply,
// the silent re-login and the accessors live here, once for all methods.
//
// Methods are described as data and served by the method table (core/uMethodTable.h); only a
// method whose request or reply fits none of its kinds is written by hand, as a class like:
//
//     class TFooMethod : public TBaseMethod {
//     public:
//         TFooMethod() { Init(); }  // virtual calls do not reach the derived class from the base
//     protected:
//         void Init() override { MethodName = "foo"; ListKey = "foolist"; }
//         void BuildParams() override {
//             auto *p = ParamAs<tagFooParam>();
//             Request["id"] = quillet::json::text(p->id);
//             Request["pageno"] = p->pageno;
//         }
//         TItem ParseItem(const Json::Value &v) override {
//             auto r = std::make_unique<tagFooParam>();
//             quillet::json::readText(v, "name", r->name);
//             return TItem(std::move(r));
//         }
//     };
//
// A wrapper:
//
//     TFooMethod m;
//     m.Param = &param;
//     if (RunMethod(m) == 0)
//         for (int i = 0; i < m.GetCount(); ++i) out.push_back(m.TakeItem<tagFooParam>(i));
//
// Items are owned: the entries own the records ParseItem made, and a caller that keeps a record
// takes it out (TakeItem); whatever is left untaken is released with the method object.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <json/value.h>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <vector>

// Outcome of the last server call, written by every wrapper: 0 success, -404505 nothing usable
// came back, -903 / -5001 the session is no longer valid. Safe to write from a job thread.
extern std::atomic<int> LastResultCode;

// The code a wrapper stores when the round trip brought nothing usable back.
constexpr int kNoReplyCode = -404505;
// What the accessors answer when the method object holds no entry, and the code of an entry
// whose "returnCode" is missing or unreadable.
constexpr int kNoEntryCode = -10000;
// The server's "session timed out" code, which triggers one silent re-login.
constexpr int kSessionTimeoutCode = -903;

// One owned item record of any type (null when ParseItem made none). The record type is the
// method's own; get<T>() and take<T>() answer null when asked for another type.
class TItem
{
  public:
    TItem() = default;
    template <class T>
    explicit TItem(std::unique_ptr<T> record)
        : ptr_(record.release(), &deleteAs<T>), type_(typeid(T))
    {
    }
    TItem(TItem &&) noexcept = default;
    TItem &operator=(TItem &&) noexcept = default;

    explicit operator bool() const { return ptr_ != nullptr; }
    void *get() const { return ptr_.get(); }
    template <class T> T *get() const
    {
        return ptr_ && type_ == std::type_index(typeid(T)) ? static_cast<T *>(ptr_.get()) : nullptr;
    }
    // Moves the record out; the slot stays in place, now null.
    template <class T> std::unique_ptr<T> take()
    {
        if (!get<T>())
            return nullptr;
        return std::unique_ptr<T>(static_cast<T *>(ptr_.release()));
    }
    void reset() { ptr_.reset(); }

  private:
    template <class T> static void deleteAs(void *p) { delete static_cast<T *>(p); }
    std::unique_ptr<void, void (*)(void *)> ptr_{nullptr, &noDelete};
    static void noDelete(void *) {}
    std::type_index type_ = typeid(void);
};

// One result entry of a reply.
struct tagSingleJOSN {
    QString name;             // member name inside a "returns" element; empty without "returns"
    int code = kNoEntryCode;  // result code; kNoEntryCode when "returnCode" was unreadable
    QString tip;              // "tip" of an object-form "returnCode"
    std::vector<TItem> items; // records made by ParseItem, in reply order (null ones included)
    int tcount = 0;           // "tcount" of a list reply
    qint64 currenttime = 0;   // "currenttime" of a list reply, ms since 1970
};

class TBaseMethod
{
  public:
    TBaseMethod();
    virtual ~TBaseMethod();
    TBaseMethod(const TBaseMethod &) = delete;
    TBaseMethod &operator=(const TBaseMethod &) = delete;

    QByteArray MethodName; // appended to the base URL
    QByteArray BaseUrl;    // empty: the main service
    Json::Value Reply;     // root of the last parsed reply
    bool NoReturns = false;
    std::vector<std::unique_ptr<tagSingleJOSN>> Entries;
    void *Param = nullptr; // the caller's parameter record; never owned
    QByteArray ListKey;    // array inside "returnValue" that holds a list reply's items
    Json::Value Request;   // filled by BuildParams

    template <class T> T *ParamAs() const { return static_cast<T *>(Param); }

    // One call with the silent re-login; true when the last round trip brought back JSON.
    bool Execute();
    // One round trip: build, log, post, log, parse, walk.
    bool Send();
    // Logs in again with the remembered account; true when that login's code is 0 or more.
    bool Relogin();
    QString GetParamsText();
    bool ParseReply(const QString &reply);
    void WalkReply();
    void ParseEntry(const Json::Value &value, const QString &name);
    static bool HasKey(const Json::Value &value, const char *name);
    void ClearResults(bool freeItems);

    int GetCode() const;
    int GetCodeByName(const QString &name) const;
    int GetCount() const;
    void *GetItem(int index) const;
    int GetTotalCount() const;
    static int GetEntryCount(const tagSingleJOSN *entry);
    static void *GetEntryItem(const tagSingleJOSN *entry, int index);

    // Typed access to the items of the first entry: null for another type or a bad index.
    template <class T> T *GetItemAs(int index) const
    {
        const TItem *item = itemSlot(index);
        return item ? item->get<T>() : nullptr;
    }
    // Takes ownership of an item of the first entry; the slot keeps its place, now null.
    template <class T> std::unique_ptr<T> TakeItem(int index)
    {
        TItem *item = itemSlot(index);
        return item ? item->take<T>() : nullptr;
    }

  protected:
    virtual TItem ParseItem(const Json::Value &value);
    virtual void BuildParams();
    virtual void FreeItem(TItem &item);
    virtual void Init();
    virtual QString GetExtraText();

  private:
    TItem *itemSlot(int index) const;
};

// Runs a method as every wrapper does: Execute, then LastResultCode = the first entry's code,
// or kNoReplyCode when nothing usable came back. Returns the code stored.
int RunMethod(TBaseMethod &method);

// The text re-written in the styled JSON layout for the log; unchanged when it is not JSON.
QByteArray FormatJson(const QByteArray &text);

// Type-checked reading and writing of JSON values, so that a reply of an unexpected shape
// gives defaults instead of throwing.
namespace quillet::json
{

// The member of an object; a null value when v is not an object or has no such member.
const Json::Value &member(const Json::Value &v, const char *key);
// An integer value as int; a number beyond 32 bits, a text, null, an array or object give 0;
// a fraction is cut toward zero; true is 1.
int toInt(const Json::Value &v);
qint64 toInt64(const Json::Value &v);
// A text value decoded from UTF-8; numbers and booleans as their JSON text; else empty.
QString toText(const Json::Value &v);
// When obj has the member and it is not null: out = the value read as above; returns whether
// out was set (absent members leave the field at its start value).
bool readInt(const Json::Value &obj, const char *key, int &out);
bool readInt64(const Json::Value &obj, const char *key, qint64 &out);
bool readText(const Json::Value &obj, const char *key, QString &out);
// A JSON string holding the text as UTF-8.
Json::Value text(const QString &s);
// Compact form of the request body: members in byte order of their names, UTF-8 kept,
// followed by a line feed; empty for null or an empty object/array.
std::string writeCompact(const Json::Value &v);
// Parses with comments allowed; false when the text is not JSON.
bool parse(const std::string &text, Json::Value &out);

} // namespace quillet::json
