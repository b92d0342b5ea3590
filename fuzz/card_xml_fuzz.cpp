// The card XML reader: any text loaded into a read-only card stacked below and into an editable
// one side by side on a panel; a card that loads is written out and read back.
#include "FuzzSupport.h"
#include "card/uCard.h"

#include <QWidget>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QWidget panel;
    const QString xml = QString::fromUtf8(quillet::fuzz::bytesOf(data, size));
    TECard viewed(nullptr, 1);
    if (viewed.LoadFromXml(xml, false)) {
        const QString saved = viewed.SaveToXml(false);
        if (!saved.isEmpty()) {
            TECard again(nullptr, 1);
            again.LoadFromXml(saved, false);
        }
    }
    TECard edited(nullptr, 0);
    edited.SetHostPanel(&panel);
    edited.LoadFromXml(xml, true);
    return 0;
}
