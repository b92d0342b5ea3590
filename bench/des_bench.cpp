// DES on independent 8-byte blocks: our cipher against OpenSSL's DES-ECB on the same data.
#include "core/uDes.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <random>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

// Runs our DES and OpenSSL's DES-ECB back to back in each iteration, timing each with its own
// clock span so the counters compare the two on the same input; the benchmark's own time covers
// both together.
void BM_DesEcbAgainstOpenSsl(benchmark::State &state)
{
    // Both registered sizes are multiples of 8, so the block loop covers every byte: 64 gives 8
    // blocks and 65536 gives 8192.
    const size_t size = static_cast<size_t>(state.range(0));
    // A fixed seed gives the same data on every run.
    std::mt19937 random(7);
    std::vector<unsigned char> data(size);
    for (unsigned char &b : data)
        b = static_cast<unsigned char>(random());
    const unsigned char key[8] = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};
    std::vector<unsigned char> out(size);

    OSSL_PROVIDER *defaultProvider = OSSL_PROVIDER_load(nullptr, "default");
    // Loading one provider explicitly stops the default one from loading on its own, so both are
    // loaded here.
    OSSL_PROVIDER *legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    EVP_CIPHER *cipher = legacy ? EVP_CIPHER_fetch(nullptr, "DES-ECB", nullptr) : nullptr;
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    // With padding off and whole-block input, one update writes exactly size bytes and no final
    // call is needed.
    if (!cipher || EVP_CipherInit_ex2(ctx, cipher, key, nullptr, 1, nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx, 0) != 1) {
        // When skipped before the loop, the loop runs no iterations, so both durations stay zero
        // and the guard below leaves the counters unset.
        state.SkipWithError("OpenSSL's DES-ECB (legacy provider) is not available");
    }
    TDesContext context;
    // The key is scheduled once, outside the loop, so only block encryption is timed.
    DesSetKey(key, 8, 0, context);

    Clock::duration ours{};
    Clock::duration theirs{};
    for (auto _ : state) {
        const auto start = Clock::now();
        for (size_t i = 0; i < size; i += 8)
            DesEncryptBlock(data.data() + i, out.data() + i, context);
        benchmark::DoNotOptimize(out.data());
        const auto middle = Clock::now();
        int length = 0;
        // A single call over the whole buffer, while our side makes one call per block. Both sides
        // write into the same out buffer.
        EVP_CipherUpdate(ctx, out.data(), &length, data.data(), static_cast<int>(size));
        benchmark::DoNotOptimize(out.data());
        theirs += Clock::now() - middle;
        ours += middle - start;
    }
    // For example, 65536 bytes over 1000 iterations gives 65.536e6 bytes.
    const double bytes = static_cast<double>(size) * static_cast<double>(state.iterations());
    const double oursSeconds = std::chrono::duration<double>(ours).count();
    const double theirsSeconds = std::chrono::duration<double>(theirs).count();
    if (oursSeconds > 0 && theirsSeconds > 0) {
        state.counters["ours_MBps"] = bytes / oursSeconds / 1e6;
        state.counters["openssl_MBps"] = bytes / theirsSeconds / 1e6;
        // For example, 0.5 s for ours and 1.0 s for OpenSSL gives 2.0.
        state.counters["ours_vs_openssl"] = theirsSeconds / oursSeconds; // >1: ours is faster
    }

    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(cipher);
    if (legacy)
        OSSL_PROVIDER_unload(legacy);
    if (defaultProvider)
        OSSL_PROVIDER_unload(defaultProvider);
}

// Times only the key schedule. key[0] changes on every pass, wrapping at 256, so successive calls
// get different keys.
void BM_DesSetKey(benchmark::State &state)
{
    unsigned char key[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    TDesContext context;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DesSetKey(key, 8, 0, context));
        ++key[0];
    }
}

} // namespace

BENCHMARK(BM_DesEcbAgainstOpenSsl)->Arg(64)->Arg(64 * 1024);
BENCHMARK(BM_DesSetKey);
