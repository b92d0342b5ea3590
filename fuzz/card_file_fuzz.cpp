// The card file container: any bytes read as a container (and a text found there loaded as a
// card), and any text written into one and read back unchanged.
#include "FuzzSupport.h"
#include "card/uCard.h"
#include "card/uCardFile.h"
#include "platform/CodePage.h"

#include <QBuffer>

using quillet::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = quillet::fuzz::bytesOf(data, size);
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    QByteArray text;
    if (ReadCardFile(file, text) == 0) {
        TECard card(nullptr, 1);
        card.LoadFromXml(quillet::platform::fromCodePage936(text), false);
    }

    // Texts end at their first zero byte.
    const QByteArray plain =
        bytes.left(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0'));
    QByteArray container;
    QBuffer out(&container);
    out.open(QIODevice::ReadWrite);
    require(WriteCardFile(out, plain));
    QByteArray back;
    require(ReadCardFile(out, back) == 0 && back == plain);
    return 0;
}
