#pragma once
// Server methods differ only in their data: a wire name, the service, a list key, the request keys
// with their JSON kinds and the reply keys with theirs. Each method is described once by a
// MethodDesc, and TableMethod<> serves every described method, in the core (login, font list),
// the shell (account, session check) and the server methods of api/ alike; the wrappers are
// one-liners over the call helpers at the end of this file, which also fix each wrapper's result
// kind. The names live in quillet::api, the namespace of the server interface.
//
//     const MethodDesc<tagFooParam> kFoo{
//         "foo", Base::Main, "items",
//         {{"id", &tagFooParam::id}, {"flag", Constant{1}}},
//         {{"name", &tagFooParam::name}, {"101", &tagFooParam::title, TextRead::FirstOfArray}},
//     };
//     class TFooMethod : public quillet::api::TableMethod<tagFooParam> {
//     public:
//         TFooMethod() : TableMethod(kFoo) {}
//     };
//     bool Foo(const QString &id) { return callFlag<TFooMethod>({.id = id}); }
//
// Records are plain aggregates whose every field has a default member initializer ({} for
// texts, = 0 for numbers), so wrappers build them with designated initializers. Wrappers hand
// out values: a list is std::optional<TRecordList<T>>, a record std::optional<T>. A method whose
// request or reply does not fit the kinds here uses a Writer or Reader entry, or a hand-written
// wrapper over runAndStore / Execute (per-entry verdicts, codes returned as they are).
#include "core/uMethodBase.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <json/value.h>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

// The records a list wrapper hands to its caller, in reply order.
template <class T> using TRecordList = std::vector<T>;

namespace quillet::api
{

// Which service a method talks to.
enum class Base { Main, Exhibition };

// How a reply value becomes a text field.
enum class TextRead {
    Plain,        // the member's text (true/false as "true"/"false")
    FirstOfArray, // the first element, when the member is an array with at least one element
    UnlessZero,   // the member's text unless it is the integer 0
    OnlyString,   // only when the member is a JSON string; any other kind leaves the field
};

// An integer that the request always carries, whatever the record holds.
struct Constant {
    int value;
};
// A key that the request always carries as an empty array.
struct EmptyArray {
};
// The parameter itself is the string list (methods that take a list of ids instead of a record).
struct WholeList {
};

// One request key: its name and where its value comes from. The JSON kind follows from the
// source: a text field is a string, an int field an integer, a 64-bit field a 64-bit integer, a
// string list an array of strings (empty when there is no list), a line list an array of objects
// {idKey: text before the last "=", valueKey: the integer after it}.
template <class Param> struct RequestKey {
    using Writer = void (*)(const Param &, Json::Value &value);
    using Condition = bool (*)(const Param &, const char *key);
    struct Lines {
        const QStringList *Param::*list;
        const char *idKey;
        const char *valueKey;
    };
    using Source =
        std::variant<QString Param::*, int Param::*, qint64 Param::*, const QStringList * Param::*,
                     Lines, Constant, EmptyArray, WholeList, Writer>;

    RequestKey(const char *k, QString Param::*f) : key(k), source(f) {}
    RequestKey(const char *k, int Param::*f) : key(k), source(f) {}
    RequestKey(const char *k, qint64 Param::*f) : key(k), source(f) {}
    RequestKey(const char *k, const QStringList *Param::*f) : key(k), source(f) {}
    RequestKey(const char *k, const QStringList *Param::*f, const char *idKey, const char *valueKey)
        : key(k), source(Lines{f, idKey, valueKey})
    {
    }
    RequestKey(const char *k, Constant c) : key(k), source(c) {}
    RequestKey(const char *k, EmptyArray e) : key(k), source(e) {}
    RequestKey(const char *k, WholeList w) : key(k), source(w) {}
    // Hand-written value, for element shapes the kinds above do not cover.
    RequestKey(const char *k, Writer w) : key(k), source(w) {}

    // The key is sent only when the condition holds for the record.
    RequestKey onlyWhen(Condition c) const
    {
        RequestKey copy = *this;
        copy.when = c;
        return copy;
    }

    const char *key;
    Source source;
    Condition when = nullptr;
};

// One reply key read from an item into a field of the item record. A missing or null member
// leaves the field as it was; a value of an unexpected kind never throws: it is read by the
// core's lenient readers (a number as its text, a text as 0), so the call keeps its code.
template <class Item> struct ItemKey {
    using Reader = void (*)(Item &, const Json::Value &item);
    using Target = std::variant<QString Item::*, int Item::*, qint64 Item::*, Reader>;

    ItemKey(const char *k, QString Item::*f, TextRead how = TextRead::Plain)
        : key(k), target(f), textRead(how)
    {
    }
    ItemKey(const char *k, int Item::*f) : key(k), target(f) {}
    ItemKey(const char *k, qint64 Item::*f) : key(k), target(f) {}
    // Hand-written reading of the whole item (nested lists, fixed values).
    ItemKey(Reader r) : key(nullptr), target(r) {}

    const char *key;
    Target target;
    TextRead textRead = TextRead::Plain;
};

// A server method described as data. Without reply keys the method reads nothing but codes.
template <class Param, class Item = Param> struct MethodDesc {
    const char *name;
    Base base;
    const char *listKey; // "" when "returnValue" itself is the item
    std::vector<RequestKey<Param>> request;
    std::vector<ItemKey<Item>> reply;
};

// Reads one text field as TextRead says; true when the field was set.
bool readTextAs(const Json::Value &item, const char *key, TextRead how, QString &out);
// Appends the lines "id=value" as objects {idKey: id, valueKey: value}.
void writeLines(const QStringList *lines, const char *idKey, const char *valueKey,
                Json::Value &array);
// A JSON array of the texts of the list (empty for no list).
Json::Value stringArray(const QStringList *list);
// The base URL a method of that service posts to ("" for the main service).
QByteArray baseUrlOf(Base base);

// The one method class behind every described method.
template <class P, class I = P> class TableMethod : public TBaseMethod
{
  public:
    using ParamType = P;
    using ItemType = I;
    using Desc = MethodDesc<P, I>;

    explicit TableMethod(const Desc &desc) : desc_(desc) { Init(); }
    const Desc &desc() const { return desc_; }

  protected:
    void Init() override
    {
        BaseUrl = baseUrlOf(desc_.base);
        ListKey = desc_.listKey;
        MethodName = desc_.name;
    }

    void BuildParams() override
    {
        const P *p = ParamAs<const P>();
        if (!p)
            return;
        for (const RequestKey<P> &k : desc_.request) {
            if (k.when && !k.when(*p, k.key))
                continue;
            Request[k.key] = valueOf(*p, k.source);
        }
    }

    TItem ParseItem(const Json::Value &value) override
    {
        if (desc_.reply.empty())
            return TItem();
        auto record = std::make_unique<I>();
        for (const ItemKey<I> &k : desc_.reply)
            readInto(*record, value, k);
        return TItem(std::move(record));
    }

  private:
    static Json::Value valueOf(const P &p, const typename RequestKey<P>::Source &source)
    {
        using Key = RequestKey<P>;
        if (auto f = std::get_if<QString P::*>(&source))
            return quillet::json::text(p.**f);
        if (auto f = std::get_if<int P::*>(&source))
            return Json::Value(p.**f);
        if (auto f = std::get_if<qint64 P::*>(&source))
            return Json::Value(Json::Int64(p.**f));
        if (auto f = std::get_if<const QStringList * P::*>(&source))
            return stringArray(p.**f);
        if (auto lines = std::get_if<typename Key::Lines>(&source)) {
            Json::Value array(Json::arrayValue);
            writeLines(p.*lines->list, lines->idKey, lines->valueKey, array);
            return array;
        }
        if (auto c = std::get_if<Constant>(&source))
            return Json::Value(c->value);
        if (std::holds_alternative<WholeList>(source)) {
            if constexpr (std::is_same_v<P, QStringList>)
                return stringArray(&p);
            return Json::Value(Json::arrayValue);
        }
        if (auto w = std::get_if<typename Key::Writer>(&source)) {
            Json::Value v;
            (*w)(p, v);
            return v;
        }
        return Json::Value(Json::arrayValue); // EmptyArray
    }

    static void readInto(I &r, const Json::Value &item, const ItemKey<I> &k)
    {
        if (auto text = std::get_if<QString I::*>(&k.target))
            readTextAs(item, k.key, k.textRead, r.**text);
        else if (auto number = std::get_if<int I::*>(&k.target))
            quillet::json::readInt(item, k.key, r.**number);
        else if (auto big = std::get_if<qint64 I::*>(&k.target))
            quillet::json::readInt64(item, k.key, r.**big);
        else if (auto read = std::get_if<typename ItemKey<I>::Reader>(&k.target))
            (*read)(r, item);
    }

    const Desc &desc_;
};

// --- The wrapper steps, one helper per result kind -------------------------------------------
// Each creates the method, attaches the record, runs it (LastResultCode := the first entry's
// code, or -404505 when nothing usable came back) and takes its result; the method object and
// whatever it still holds are released on return. A refusal is never a success.

// Runs the method as a wrapper does: Execute, then LastResultCode := the first entry's code
// (returned), or -404505 and nullopt when nothing usable came back.
std::optional<int> runAndStore(TBaseMethod &method);

// Flag: true when the code is 0.
template <class M> bool callFlag(typename M::ParamType param)
{
    M method;
    method.Param = &param;
    return runAndStore(method) == 0;
}

// Text: a field of the first item when the code is 0; "" otherwise or without an item.
template <class M> QString callText(typename M::ParamType param, QString M::ItemType::*field)
{
    M method;
    method.Param = &param;
    if (runAndStore(method) != 0)
        return QString();
    const auto *item = method.template GetItemAs<typename M::ItemType>(0);
    return item ? item->*field : QString();
}

// Record: the first item, handed to the caller, when the code is 0; none otherwise.
template <class M> std::optional<typename M::ItemType> callRecord(typename M::ParamType param)
{
    M method;
    method.Param = &param;
    if (runAndStore(method) != 0)
        return std::nullopt;
    if (auto item = method.template TakeItem<typename M::ItemType>(0))
        return std::move(*item);
    return std::nullopt;
}

// What a list wrapper answers when the call went through but brought no list.
enum class EmptyList {
    None,  // no list for a refusal and for an empty list alike
    Empty, // an empty list for both; no list only when nothing usable came back
};

// List: every item of the first entry, in reply order. total (optional) receives "tcount", and
// only when the code is 0.
template <class M>
std::optional<TRecordList<typename M::ItemType>> callList(typename M::ParamType param,
                                                          EmptyList rule, int *total = nullptr)
{
    using Item = typename M::ItemType;
    M method;
    method.Param = &param;
    const std::optional<int> code = runAndStore(method);
    if (!code)
        return std::nullopt;
    TRecordList<Item> list;
    if (*code == 0) {
        if (total)
            *total = method.GetTotalCount();
        for (int i = 0; i < method.GetCount(); ++i)
            if (auto item = method.template TakeItem<Item>(i))
                list.push_back(std::move(*item));
    }
    if (list.empty() && rule == EmptyList::None)
        return std::nullopt;
    return list;
}

} // namespace quillet::api
