#pragma once
// The DES block cipher (FIPS 46-3) on single 8-byte blocks. Chaining and padding belong to the
// containers that use it.
#include <cstdint>

struct TDesContext {
    // Round keys, two words per round in the form the round function indexes its tables with:
    // first the enciphering schedule, then the deciphering one (the same keys reversed).
    std::uint32_t encipher[32];
    std::uint32_t decipher[32];
};

// Builds both schedules from an 8-byte key (parity bits ignored). mode must be 0 or 16; both
// build the same schedules. Returns 0, 4 for a wrong mode or 3 for a key length other than 8
// (the mode is checked first); on failure the context is left as it was.
int DesSetKey(const unsigned char *key, int keyLength, int mode, TDesContext &context);

// One block through the cipher; in and out may be the same buffer. The context must come from a
// successful DesSetKey.
void DesEncryptBlock(const unsigned char *in, unsigned char *out, const TDesContext &context);
void DesDecryptBlock(const unsigned char *in, unsigned char *out, const TDesContext &context);
