// The compact-layout normaliser and the item-text search over any text.
#include "FuzzSupport.h"
#include "card/udmOther.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Without a data folder the capture database is missing: the warning answers itself.
    static TdmOther module;
    const QString xml = QString::fromUtf8(quillet::fuzz::bytesOf(data, size));
    const QString normal = module.NormalizeCardXml(xml);
    TdmOther::GetItemText(xml, "101");
    if (!normal.isEmpty())
        TdmOther::GetItemText(normal, "203");
    return 0;
}
