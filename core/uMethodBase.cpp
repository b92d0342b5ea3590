/*
 * Runs one server call end to end. GetParamsText rebuilds Request through the derived BuildParams,
 * Send logs it with secrets masked, posts it through the current transfer, parses the reply into
 * Reply, and WalkReply splits that into entries of code, tip and items made by ParseItem. Execute
 * holds the transfer's lock around Send and around at most one resend after a silent re-login. The
 * accessors read the first entry. The json helpers read values by type so that odd shapes give
 * defaults, and StyledText lays out JSON for the log.
 */
#include "core/uMethodBase.h"

#include "core/Ulog.h"
#include "core/udm_transfer.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <json/reader.h>
#include <json/writer.h>
#include <limits>
#include <optional>
#include <sstream>

std::atomic<int> LastResultCode{0};

namespace quillet::json
{

// Returning a reference to a static null lets callers chain member(member(v, a), b) without copies
// or checks.
const Json::Value &member(const Json::Value &v, const char *key)
{
    static const Json::Value null;
    if (!v.isObject())
        return null;
    const Json::Value *found = v.find(key, key + std::strlen(key));
    return found ? *found : null;
}

namespace
{

// The value as a whole number when it is a JSON integer within [lo, hi].
template <class T> bool exactInteger(const Json::Value &v, T &out)
{
    // For int, an integer such as 3000000000 fails here, so toNumber returns 0 for it.
    if (v.type() == Json::intValue) {
        const Json::LargestInt x = v.asLargestInt();
        if (x < std::numeric_limits<T>::min() || x > std::numeric_limits<T>::max())
            return false;
        out = static_cast<T>(x);
        return true;
    }
    if (v.type() == Json::uintValue) {
        const Json::LargestUInt x = v.asLargestUInt();
        if (x > static_cast<Json::LargestUInt>(std::numeric_limits<T>::max()))
            return false;
        out = static_cast<T>(x);
        return true;
    }
    return false;
}

template <class T> T toNumber(const Json::Value &v)
{
    T out = 0;
    if (exactInteger(v, out))
        return out;
    // A real is cut toward zero and kept only within [min, -min): for int that is [-2147483648,
    // 2147483648), so 2147483647.9 gives 2147483647 and 2147483648.0 gives 0.
    if (v.type() == Json::realValue) {
        const double d = std::trunc(v.asDouble());
        if (std::isfinite(d) && d >= static_cast<double>(std::numeric_limits<T>::min()) &&
            d < -static_cast<double>(std::numeric_limits<T>::min()))
            return static_cast<T>(d);
        return 0;
    }
    // Strings, null, arrays and objects fall through to 0.
    if (v.type() == Json::booleanValue)
        return v.asBool() ? 1 : 0;
    return 0;
}

} // namespace

int toInt(const Json::Value &v)
{
    return toNumber<int>(v);
}

qint64 toInt64(const Json::Value &v)
{
    return toNumber<qint64>(v);
}

QString toText(const Json::Value &v)
{
    switch (v.type()) {
    case Json::stringValue: {
        const char *b = nullptr;
        const char *e = nullptr;
        v.getString(&b, &e);
        // getString gives the raw byte range, so a zero byte inside the text survives.
        return QString::fromUtf8(b, e - b);
    }
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
    case Json::booleanValue:
        return QString::fromStdString(v.asString());
    default:
        return QString();
    }
}

bool readInt(const Json::Value &obj, const char *key, int &out)
{
    const Json::Value &v = member(obj, key);
    if (v.isNull())
        return false;
    out = toInt(v);
    return true;
}

bool readInt64(const Json::Value &obj, const char *key, qint64 &out)
{
    const Json::Value &v = member(obj, key);
    if (v.isNull())
        return false;
    out = toInt64(v);
    return true;
}

bool readText(const Json::Value &obj, const char *key, QString &out)
{
    const Json::Value &v = member(obj, key);
    if (v.isNull())
        return false;
    out = toText(v);
    return true;
}

Json::Value text(const QString &s)
{
    const QByteArray utf8 = s.toUtf8();
    return Json::Value(utf8.constData(), utf8.constData() + utf8.size());
}

std::string writeCompact(const Json::Value &v)
{
    if (v.isNull() || ((v.isObject() || v.isArray()) && v.empty()))
        return std::string();
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    std::string out = Json::writeString(builder, v);
    out += '\n';
    return out;
}

bool parse(const std::string &text, Json::Value &out)
{
    static const Json::CharReaderBuilder builder = [] {
        Json::CharReaderBuilder b;
        b["allowComments"] = true;
        b["collectComments"] = true;
        return b;
    }();
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    // On failure out is untouched; only a full parse replaces it, through the swap.
    if (!reader->parse(text.data(), text.data() + text.size(), &value, nullptr))
        return false;
    out.swap(value);
    return true;
}

} // namespace quillet::json

namespace
{

using quillet::json::member;

// Members whose values never reach the log.
bool isSecretKey(const char *name, const char *end)
{
    // Matching is on the whole name, exact and case-sensitive.
    static const char *const secrets[] = {"password", "oldpass", "newpass", "pwd", "sessionid"};
    const std::string key(name, end);
    for (const char *secret : secrets)
        if (key == secret)
            return true;
    return false;
}

void maskSecrets(Json::Value &v)
{
    if (v.isObject()) {
        for (auto it = v.begin(); it != v.end(); ++it) {
            const char *end = nullptr;
            const char *name = it.memberName(&end);
            if (isSecretKey(name, end))
                *it = "***";
            else
                maskSecrets(*it);
        }
    } else if (v.isArray()) {
        for (Json::Value &element : v)
            maskSecrets(element);
    }
}

// The styled layout of the log: one member per line, three blanks a level, " : " after a name,
// an array of scalars on one line while it stays short; texts keep their characters.
class StyledText
{
  public:
    std::string write(const Json::Value &root)
    {
        doc_.clear();
        value(root);
        doc_ += '\n';
        return doc_;
    }

  private:
    // Bounds the width of an array written on one line.
    static constexpr size_t kRightMargin = 74;

    // One writer for the whole document: a long reply holds many thousands of scalars.
    std::string scalar(const Json::Value &v)
    {
        // The writer is made on first use; out_ is emptied before each scalar so that only that
        // scalar is returned.
        if (!writer_) {
            Json::StreamWriterBuilder b;
            b["indentation"] = "";
            b["emitUTF8"] = true;
            writer_.reset(b.newStreamWriter());
        }
        out_.str(std::string());
        writer_->write(v, &out_);
        return out_.str();
    }
    static bool nested(const Json::Value &v) { return (v.isArray() || v.isObject()) && !v.empty(); }

    void newLine()
    {
        // After " : " the value opens on the same line, giving "name" : { rather than a break.
        if (!doc_.empty() && doc_.back() == ' ')
            return; // right after " : " or an indent
        if (!doc_.empty() && doc_.back() != '\n')
            doc_ += '\n';
        doc_ += indent_;
    }
    void open(const char *bracket)
    {
        newLine();
        doc_ += bracket;
        indent_ += "   ";
    }
    void close(const char *bracket)
    {
        // Undoes the three blanks added by open; open and close must pair or the indent goes
        // wrong.
        indent_.resize(indent_.size() - 3);
        newLine();
        doc_ += bracket;
    }

    void value(const Json::Value &v)
    {
        if (v.isObject() && !v.empty()) {
            open("{");
            const Json::Value::Members names = v.getMemberNames();
            for (size_t i = 0; i < names.size(); ++i) {
                newLine();
                doc_ += scalar(Json::Value(names[i])) + " : ";
                value(v[names[i]]);
                if (i + 1 < names.size())
                    doc_ += ',';
            }
            close("}");
        } else if (v.isArray() && !v.empty()) {
            array(v);
        } else {
            // Empty containers print as {} and [], and scalars go through the shared writer.
            doc_ += v.isObject() ? "{}" : v.isArray() ? "[]" : scalar(v);
        }
    }

    void array(const Json::Value &v)
    {
        // An array of 25 or more elements, or one holding a non-empty container, goes multi-line
        // without measuring: 25 * 3 = 75 >= 74.
        bool multiLine =
            size_t{v.size()} * 3 >= kRightMargin ||
            std::any_of(v.begin(), v.end(), [](const Json::Value &c) { return nested(c); });
        std::vector<std::string> parts;
        if (!multiLine) {
            // Safe because value() hands only non-empty arrays here. Example: 1, 22, 333 give 4 +
            // 2 * 2 = 8, plus 1 + 2 + 3, which is 14 < 74, so it prints "[ 1, 22, 333 ]".
            size_t length = 4 + (v.size() - 1) * 2; // "[ " ", "... " ]"
            for (const Json::Value &c : v) {
                parts.push_back(c.isObject() ? "{}" : c.isArray() ? "[]" : scalar(c));
                length += parts.back().size();
            }
            multiLine = length >= kRightMargin;
        }
        if (!multiLine) {
            doc_ += "[ ";
            for (size_t i = 0; i < parts.size(); ++i)
                doc_ += (i ? ", " : "") + parts[i];
            doc_ += " ]";
            return;
        }
        open("[");
        for (Json::Value::ArrayIndex i = 0; i < v.size(); ++i) {
            newLine();
            value(v[i]);
            if (i + 1 < v.size())
                doc_ += ',';
        }
        close("]");
    }

    std::string doc_;
    std::string indent_;
    std::unique_ptr<Json::StreamWriter> writer_;
    std::ostringstream out_;
};

std::string writeStyled(const Json::Value &v)
{
    return StyledText().write(v);
}

// The styled layout of a JSON text in code page 936, secrets masked on request; nothing when
// the text is not JSON.
std::optional<QByteArray> styledAnsi(const QString &text, bool mask)
{
    Json::Value value;
    if (!quillet::json::parse(text.toStdString(), value))
        return std::nullopt;
    if (mask)
        maskSecrets(value);
    // The styled text is UTF-8 in a std::string; it is turned into a QString, then into code page
    // 936.
    return quillet::platform::toCodePage936(QString::fromStdString(writeStyled(value)));
}

// What the log gets of a request or reply: a text that is not JSON goes in as it came.
QByteArray logForm(const QString &text)
{
    return styledAnsi(text, true).value_or(quillet::platform::toCodePage936(text));
}

// A result code stands only as a JSON integer within the int range.
bool readCode(const Json::Value &v, int &code)
{
    // Reals and texts are refused here; ParseEntry handles a real code on its own.
    if (v.type() != Json::intValue && v.type() != Json::uintValue)
        return false;
    if (v.type() == Json::intValue && (v.asLargestInt() < INT_MIN || v.asLargestInt() > INT_MAX))
        return false;
    if (v.type() == Json::uintValue && v.asLargestUInt() > static_cast<Json::LargestUInt>(INT_MAX))
        return false;
    code = static_cast<int>(v.asLargestInt());
    return true;
}

} // namespace

TBaseMethod::TBaseMethod()
{
    TBaseMethod::Init();
}

TBaseMethod::~TBaseMethod()
{
    // Passes false because a virtual FreeItem called from the base destructor would not reach the
    // derived class; the TItem deleters still release every record as the entries go.
    ClearResults(false);
}

TItem TBaseMethod::ParseItem(const Json::Value &)
{
    return TItem();
}

void TBaseMethod::BuildParams() {}

void TBaseMethod::FreeItem(TItem &item)
{
    item.reset();
}

void TBaseMethod::Init()
{
    MethodName.clear();
    ListKey.clear();
}

QString TBaseMethod::GetExtraText()
{
    return QString();
}

QString TBaseMethod::GetParamsText()
{
    // Reset first, so that a resend after re-login builds the members afresh rather than adding to
    // the old ones.
    Request = Json::Value();
    BuildParams();
    return QString::fromStdString(quillet::json::writeCompact(Request));
}

bool TBaseMethod::Send()
{
    const QString params = GetParamsText();
    // PrintLog is read once, so both log lines of one call follow the same setting.
    const bool logging = PrintLog != 0;
    if (logging) {
        WriteLog(QByteArray("method:") + MethodName);
        WriteLog(QByteArray("param:\n") + logForm(params));
    }
    TdmTransfer *transfer = CurrentTransfer();
    if (!transfer)
        return false;
    const QString reply = transfer->PostJson(MethodName, params, BaseUrl);
    // An empty reply counts as failure, and Reply and Entries keep what the previous call left.
    if (reply.isEmpty())
        return false;
    if (logging)
        WriteLog(QByteArray("result:\n") + logForm(reply));
    if (!ParseReply(reply))
        return false;
    WalkReply();
    return true;
}

bool TBaseMethod::Execute()
{
    TdmTransfer *transfer = CurrentTransfer();
    if (!transfer)
        return false;
    // The whole call, re-login and resend included, holds the component.
    const TdmTransfer::CallLock lock = transfer->LockFor(BaseUrl);
    try {
        if (!Send())
            return false;
        // Only one re-login is tried; the resend's outcome is returned as is.
        if (GetCode() == kSessionTimeoutCode && MethodName != "login" && Relogin())
            return Send();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool TBaseMethod::ParseReply(const QString &reply)
{
    return quillet::json::parse(reply.toStdString(), Reply);
}

bool TBaseMethod::HasKey(const Json::Value &value, const char *name)
{
    return value.isObject() && value.isMember(name);
}

void TBaseMethod::ClearResults(bool freeItems)
{
    // With freeItems set, the derived FreeItem sees each record before its entry is destroyed.
    while (!Entries.empty()) {
        if (freeItems)
            for (TItem &item : Entries.back()->items)
                FreeItem(item);
        Entries.pop_back();
    }
}

void TBaseMethod::WalkReply()
{
    ClearResults(true);
    // Without "returns", the whole reply is one unnamed entry, and GetCodeByName falls back to
    // GetCode.
    NoReturns = !HasKey(Reply, "returns");
    if (NoReturns) {
        ParseEntry(Reply, QString());
        return;
    }
    const Json::Value &returns = Reply["returns"];
    // A "returns" that is not an array leaves no entries, so GetCode answers kNoEntryCode.
    if (!returns.isArray())
        return;
    for (const Json::Value &element : returns) {
        if (!element.isObject())
            continue;
        // Object members iterate in byte order of their names.
        for (auto it = element.begin(); it != element.end(); ++it) {
            const char *end = nullptr;
            const char *name = it.memberName(&end);
            // Each member of each element becomes an entry named after it, in element order, then
            // member order.
            ParseEntry(*it, QString::fromUtf8(name, end - name));
        }
    }
}

void TBaseMethod::ParseEntry(const Json::Value &value, const QString &name)
{
    auto entry = std::make_unique<tagSingleJOSN>();
    entry->name = name;

    const Json::Value &returnCode = member(value, "returnCode");
    if (returnCode.isObject()) {
        // Read as an int: a fraction is cut toward zero; what is no number keeps kNoEntryCode.
        const Json::Value &code = member(returnCode, "code");
        // Examples: -903 stays -903, 12.7 becomes 12, "5" or 3e9 leave kNoEntryCode.
        if (!readCode(code, entry->code) && code.type() == Json::realValue &&
            std::fabs(code.asDouble()) < 2147483648.0)
            entry->code = static_cast<int>(std::trunc(code.asDouble()));
        entry->tip = quillet::json::toText(member(returnCode, "tip"));
    } else {
        // A plain number is the code itself; when it is missing, readCode fails and the code stays
        // kNoEntryCode.
        readCode(returnCode, entry->code);
    }

    // A method's own parser that trips over an unexpected shape leaves a null item.
    auto parseOne = [&](const Json::Value &v) {
        try {
            entry->items.push_back(ParseItem(v));
        } catch (const std::exception &) {
            // The null item keeps later items at their reply index.
            entry->items.emplace_back();
        }
    };

    if (HasKey(value, "returnValue")) {
        const Json::Value &rv = value["returnValue"];
        if (rv.isArray()) {
            entry->items.reserve(rv.size());
            for (const Json::Value &v : rv)
                parseOne(v);
        } else if (rv.isNull()) {
            // nothing listed
        } else if (ListKey.isEmpty()) {
            // Without ListKey, a single object in "returnValue" becomes one item.
            parseOne(rv);
        } else {
            // member gives null for a non-object rv, so no items are added; tcount and currenttime
            // are still read beside the list when present.
            const Json::Value &list = member(rv, ListKey.constData());
            if (list.isArray()) {
                entry->items.reserve(list.size());
                for (const Json::Value &v : list)
                    parseOne(v);
            }
            quillet::json::readInt(rv, "tcount", entry->tcount);
            quillet::json::readInt64(rv, "currenttime", entry->currenttime);
        }
    }
    Entries.push_back(std::move(entry));
}

int TBaseMethod::GetCode() const
{
    // The accessors see only the first entry; other entries are reached through Entries with
    // GetEntryCount and GetEntryItem.
    return Entries.empty() ? kNoEntryCode : Entries.front()->code;
}

int TBaseMethod::GetCodeByName(const QString &name) const
{
    if (NoReturns)
        return GetCode();
    for (const auto &entry : Entries)
        if (entry->name == name)
            return entry->code;
    return kNoEntryCode;
}

int TBaseMethod::GetCount() const
{
    // Being negative, kNoEntryCode makes a loop of i < GetCount() run zero times.
    return Entries.empty() ? kNoEntryCode : static_cast<int>(Entries.front()->items.size());
}

TItem *TBaseMethod::itemSlot(int index) const
{
    if (Entries.empty() || index < 0 || index >= static_cast<int>(Entries.front()->items.size()))
        return nullptr;
    return &Entries.front()->items[index];
}

void *TBaseMethod::GetItem(int index) const
{
    const TItem *item = itemSlot(index);
    return item ? item->get() : nullptr;
}

int TBaseMethod::GetTotalCount() const
{
    return Entries.empty() ? kNoEntryCode : Entries.front()->tcount;
}

int TBaseMethod::GetEntryCount(const tagSingleJOSN *entry)
{
    return entry ? static_cast<int>(entry->items.size()) : 0;
}

void *TBaseMethod::GetEntryItem(const tagSingleJOSN *entry, int index)
{
    if (!entry || index < 0 || index >= static_cast<int>(entry->items.size()))
        return nullptr;
    return entry->items[index].get();
}

int RunMethod(TBaseMethod &method)
{
    // A failed Execute gives kNoReplyCode; a reply with no entry gives kNoEntryCode through
    // GetCode.
    const int code = method.Execute() ? method.GetCode() : kNoReplyCode;
    LastResultCode = code;
    return code;
}

QByteArray FormatJson(const QByteArray &text)
{
    // Nothing is masked here, and text that is not JSON comes back as the same bytes.
    return styledAnsi(quillet::platform::fromCodePage936(text), false).value_or(text);
}
