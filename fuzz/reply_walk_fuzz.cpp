// The reply walk of the server-call core: any text as a reply to a method with typed reads of
// its items (with and without a list key) and to the login method; then the log form.
#include "FuzzSupport.h"
#include "core/uLoginMethod.h"
#include "core/uMethodBase.h"

#include <memory>

namespace
{

struct tagProbe {
    QString text;
    int number = 0;
    qint64 wide = 0;
};

class TProbeMethod : public TBaseMethod
{
  public:
    explicit TProbeMethod(const char *listKey)
    {
        Init();
        ListKey = listKey;
    }

  protected:
    void Init() override { MethodName = "probe"; }
    TItem ParseItem(const Json::Value &v) override
    {
        auto r = std::make_unique<tagProbe>();
        quillet::json::readText(v, "name", r->text);
        quillet::json::readInt(v, "count", r->number);
        quillet::json::readInt64(v, "currenttime", r->wide);
        r->text += quillet::json::toText(quillet::json::member(v, "tip"));
        return TItem(std::move(r));
    }
};

void walk(TBaseMethod &m, const QString &reply)
{
    if (!m.ParseReply(reply))
        return;
    m.WalkReply();
    m.GetCodeByName(QStringLiteral("probe"));
    m.GetTotalCount();
    for (int i = 0; i < m.GetCount(); ++i)
        m.GetItem(i);
    for (const auto &entry : m.Entries)
        TBaseMethod::GetEntryItem(entry.get(), TBaseMethod::GetEntryCount(entry.get()) - 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = quillet::fuzz::bytesOf(data, size);
    const QString reply = QString::fromUtf8(bytes);
    for (const char *listKey : {"", "list"}) {
        TProbeMethod m(listKey);
        walk(m, reply);
    }
    TLoginMethod login;
    walk(login, reply);
    FormatJson(bytes);
    return 0;
}
