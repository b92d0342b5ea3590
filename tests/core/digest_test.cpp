/*
 * Checks that Md5Hex gives upper-case hex digests for the empty input and two short strings, and
 * that BinToHexUpper writes two digits per byte, ends them with a zero and returns the digit
 * count.
 */
#include "core/uDigest.h"

#include <QByteArray>
#include <gtest/gtest.h>

TEST(Digest, Md5HexIsUpperCase)
{
    EXPECT_EQ(Md5Hex("", 0), QByteArray("D41D8CD98F00B204E9800998ECF8427E"));
    EXPECT_EQ(Md5Hex("abc", 3), QByteArray("900150983CD24FB0D6963F7D28E17F72"));
    EXPECT_EQ(Md5Hex("message digest", 14), QByteArray("F96B697D7CB7938D525A2F31AAF161D0"));
}

TEST(Digest, BinToHexUpper)
{
    const unsigned char bytes[] = {0x0A, 0xFF, 0x00, 0x9C};
    char out[9];
    std::fill(std::begin(out), std::end(out), 'x');
    EXPECT_EQ(BinToHexUpper(out, bytes, 2), 4);
    EXPECT_STREQ(out, "0AFF");
    EXPECT_EQ(BinToHexUpper(out, bytes, 4), 8);
    EXPECT_STREQ(out, "0AFF009C");
    EXPECT_EQ(BinToHexUpper(out, bytes, 0), 0);
    EXPECT_STREQ(out, "");
}
