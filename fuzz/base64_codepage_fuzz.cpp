// Base64, the URL escape and the code page 936 conversions over any bytes: decoding never runs
// past its buffers, encoding round-trips, and every text comes back from code page 936 as it
// went in.
#include "FuzzSupport.h"
#include "core/Ubase64.h"
#include "platform/CodePage.h"

using quillet::fuzz::require;
using namespace quillet::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = quillet::fuzz::bytesOf(data, size);
    Base64Decode(bytes);
    require(Base64Decode(Base64Encode(bytes)) == bytes);

    const QString text = QString::fromUtf8(bytes);
    EscapeUri(text);
    require(fromCodePage936(toCodePage936(text)) == text);
    fromCodePage936(bytes);
    toGbkLossy(text);
    return 0;
}
