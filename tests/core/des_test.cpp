/*
 * Tests a DES block cipher: known answers in both directions, the key setup's return codes by mode
 * and length, in-place use and ignored parity bits, and agreement with OpenSSL's DES-ECB over
 * random keys and blocks. blockOf turns hex into 8-byte blocks, and encipher runs one block
 * through a fresh context. OpenSslDes is the reference: it loads OpenSSL's default and legacy
 * providers and enciphers or deciphers whole blocks with padding off.
 */
#include "core/uDes.h"

#include <QByteArray>
#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <random>
#include <vector>

namespace
{

using Block = std::array<unsigned char, 8>;

// Callers pass exactly 16 hex digits, which yield the 8 bytes copied into the block.
Block blockOf(const char *hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    Block b{};
    std::memcpy(b.data(), bytes.constData(), b.size());
    return b;
}

// Key length 8 with mode 0 is the pair the other tests show returning 0.
Block encipher(const Block &key, const Block &plain)
{
    TDesContext context;
    EXPECT_EQ(DesSetKey(key.data(), 8, 0, context), 0);
    Block out{};
    DesEncryptBlock(plain.data(), out.data(), context);
    return out;
}

// DES-ECB of whole blocks through OpenSSL; DES lives in its legacy provider.
class OpenSslDes
{
  public:
    OpenSslDes()
    {
        // Loading one provider by hand stops the default one loading by itself.
        default_ = OSSL_PROVIDER_load(nullptr, "default");
        // The legacy provider holds DES; if it fails to load, cipher_ stays null and ok() reports
        // false.
        legacy_ = OSSL_PROVIDER_load(nullptr, "legacy");
        cipher_ = legacy_ ? EVP_CIPHER_fetch(nullptr, "DES-ECB", nullptr) : nullptr;
    }
    // The cipher is freed before the providers that supplied it are unloaded.
    ~OpenSslDes()
    {
        EVP_CIPHER_free(cipher_);
        if (legacy_)
            OSSL_PROVIDER_unload(legacy_);
        if (default_)
            OSSL_PROVIDER_unload(default_);
    }
    // Copying is barred because the destructor releases the providers and the cipher, so a copy
    // would release them twice.
    OpenSslDes(const OpenSslDes &) = delete;
    OpenSslDes &operator=(const OpenSslDes &) = delete;

    bool ok() const { return cipher_ != nullptr; }

    // ECB takes no IV, and padding is off, so the output is exactly as long as the input; the
    // input must be whole 8-byte blocks.
    std::vector<unsigned char> run(const Block &key, const std::vector<unsigned char> &in,
                                   bool encrypt) const
    {
        std::vector<unsigned char> out(in.size());
        EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
        int len = 0;
        // The chain stops at the first failing call; len receives the bytes the update wrote,
        // which the checks below compare with the input size.
        const bool done =
            EVP_CipherInit_ex2(ctx, cipher_, key.data(), nullptr, encrypt ? 1 : 0, nullptr) == 1 &&
            EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 &&
            EVP_CipherUpdate(ctx, out.data(), &len, in.data(), static_cast<int>(in.size())) == 1;
        EVP_CIPHER_CTX_free(ctx);
        EXPECT_TRUE(done);
        EXPECT_EQ(static_cast<size_t>(len), in.size());
        return out;
    }

  private:
    OSSL_PROVIDER *default_ = nullptr;
    OSSL_PROVIDER *legacy_ = nullptr;
    EVP_CIPHER *cipher_ = nullptr;
};

} // namespace

// Known answers from the FIPS validation tests (variable plaintext, variable key, permutation
// and S-box tests) and the worked example of the standard's companion.
TEST(Des, KnownAnswers)
{
    struct Case {
        const char *key, *plain, *cipher;
    };
    const Case cases[] = {
        {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
        {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
        {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
        {"0101010101010101", "4000000000000000", "DD7F121CA5015619"},
        {"0101010101010101", "2000000000000000", "2E8653104F3834EA"},
        {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
        {"4001010101010101", "0000000000000000", "0EEC1487DD8C26D5"},
        {"1046913489980131", "0000000000000000", "88D55E54F54C97B4"},
        {"7CA110454A1A6E57", "01A1D6D039776742", "690F5B0D9A26939B"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        const Block plain = blockOf(c.plain);
        const Block expected = blockOf(c.cipher);
        EXPECT_EQ(encipher(blockOf(c.key), plain), expected);

        // The block is deciphered with a fresh context from the same key, showing that a mode-0
        // context serves both directions.
        TDesContext context;
        ASSERT_EQ(DesSetKey(blockOf(c.key).data(), 8, 0, context), 0);
        Block back{};
        DesDecryptBlock(expected.data(), back.data(), context);
        EXPECT_EQ(back, plain);
    }
}

// Mode 1 gives 4 at lengths 7 and 8, so the mode is judged before the length; length 16 with mode
// 0, and length 7 with mode 16, give 3.
TEST(Des, SetKeyChecksModeBeforeLength)
{
    const Block key = blockOf("0123456789ABCDEF");
    TDesContext context;
    // The 0xA5 fill makes any write by a failing call show up in the memcmp below.
    std::memset(&context, 0xA5, sizeof context);
    const TDesContext untouched = context;

    EXPECT_EQ(DesSetKey(key.data(), 7, 1, context), 4);
    EXPECT_EQ(DesSetKey(key.data(), 8, 1, context), 4);
    EXPECT_EQ(DesSetKey(key.data(), 16, 0, context), 3);
    EXPECT_EQ(DesSetKey(key.data(), 7, 16, context), 3);
    EXPECT_EQ(std::memcmp(&context, &untouched, sizeof context), 0);

    TDesContext mode0;
    TDesContext mode16;
    EXPECT_EQ(DesSetKey(key.data(), 8, 0, mode0), 0);
    EXPECT_EQ(DesSetKey(key.data(), 8, 16, mode16), 0);
    // Modes 0 and 16 build byte-identical contexts.
    EXPECT_EQ(std::memcmp(&mode0, &mode16, sizeof mode0), 0);
}

TEST(Des, InPlaceRoundTripAndParityBitsIgnored)
{
    const Block key = blockOf("133457799BBCDFF1");
    Block flippedParity = key;
    // XOR with 0x01 flips only the lowest bit of each key byte, which is the DES parity bit and
    // plays no part in the cipher.
    for (unsigned char &b : flippedParity)
        b ^= 0x01;
    Block block = blockOf("0123456789ABCDEF");
    const Block original = block;

    TDesContext context;
    ASSERT_EQ(DesSetKey(key.data(), 8, 0, context), 0);
    // The same pointer serves as input and output here.
    DesEncryptBlock(block.data(), block.data(), context);
    EXPECT_EQ(block, blockOf("85E813540F0AB405"));
    EXPECT_EQ(encipher(flippedParity, original), block);
    DesDecryptBlock(block.data(), block.data(), context);
    EXPECT_EQ(block, original);
}

TEST(Des, AgreesWithOpenSslOnRandomKeysAndBlocks)
{
    const OpenSslDes openssl;
    ASSERT_TRUE(openssl.ok()) << "OpenSSL's legacy provider (DES) did not load";

    // A fixed seed keeps the run repeatable: 200 keys of 25 blocks each, so 5000 blocks are
    // checked in each direction.
    std::mt19937_64 random(20261212);
    constexpr int kKeys = 200;
    constexpr int kBlocksPerKey = 25;
    for (int k = 0; k < kKeys; ++k) {
        Block key;
        for (unsigned char &b : key)
            b = static_cast<unsigned char>(random());
        std::vector<unsigned char> plain(8 * kBlocksPerKey);
        for (unsigned char &b : plain)
            b = static_cast<unsigned char>(random());

        TDesContext context;
        ASSERT_EQ(DesSetKey(key.data(), 8, 0, context), 0);
        std::vector<unsigned char> ours(plain.size());
        for (size_t i = 0; i < plain.size(); i += 8)
            DesEncryptBlock(plain.data() + i, ours.data() + i, context);
        // ASSERT stops at the first key that disagrees and reports its index.
        ASSERT_EQ(ours, openssl.run(key, plain, true)) << "key " << k;

        std::vector<unsigned char> back(ours.size());
        for (size_t i = 0; i < ours.size(); i += 8)
            DesDecryptBlock(ours.data() + i, back.data() + i, context);
        ASSERT_EQ(back, plain);
        // Deciphering data that was never enciphered must agree too.
        std::vector<unsigned char> decipheredPlain(plain.size());
        for (size_t i = 0; i < plain.size(); i += 8)
            DesDecryptBlock(plain.data() + i, decipheredPlain.data() + i, context);
        ASSERT_EQ(decipheredPlain, openssl.run(key, plain, false));
    }
}
