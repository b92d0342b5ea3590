// The whole reply path: the input is what the service sends, byte for byte, to two calls in a
// row on one component (split at the first "\0\xFF\0\xFF", or the same bytes twice): HTTP
// framing, headers and cookies, the size limit, the JSON reply and its walk.
#include "FuzzSupport.h"
#include "ServiceRig.h"
#include "core/uLoginMethod.h"

#include <string_view>

using quillet::standin::Reply;
using quillet::standin::Service;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Limits small enough that the fuzzer reaches them, and no input waits long.
    static quillet::fuzz::ServiceRig rig({.jsonTotalMs = 2000, .maxJsonReplyBytes = 4096});
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    constexpr std::string_view separator("\0\xFF\0\xFF", 4);
    const size_t cut = input.find(separator);
    const std::string_view first = input.substr(0, cut);
    const std::string_view second = cut == std::string_view::npos ? first : input.substr(cut + 4);
    for (const std::string_view raw : {first, second}) {
        // An empty raw reply would be an ordinary one: close without a word instead.
        Reply r{.dropConnection = raw.empty(), .raw = std::string(raw)};
        rig.stand.enqueue(Service::Main, "/qu/login", r);
    }
    for (int call = 0; call < 2; ++call) {
        TLoginMethod login;
        RunMethod(login);
    }
    rig.stand.reset();
    return 0;
}
