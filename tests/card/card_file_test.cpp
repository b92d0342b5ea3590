/*
 * Checks the card container that WriteCardFile writes and ReadCardFile reads. The container is a
 * header made of "QUC1.0", the 16-byte Md5 of the text and 26 zero bytes, followed by a body of
 * 8-byte blocks in which the text does not appear in the clear. Two helpers pass both calls
 * through in-memory buffers, and the tests feed the reader damaged bytes, devices that stop
 * partway and a real file holding a card's XML. ReadCardFile returns 0 when it accepts a file and
 * -1 when it refuses one, and every refusal tried here must leave the caller's output as it was.
 */
#include "CardTestUtil.h"
#include "card/uCarImage.h"
#include "card/uCardFile.h"
#include "card/uCardText.h"
#include "common/FaultInjection.h"
#include "common/TestEnv.h"
#include "core/uDigest.h"

#include <QBuffer>
#include <QFile>
#include <gtest/gtest.h>

namespace
{

// Writing must succeed, and the whole container is returned as bytes so that tests can cut or
// change it.
QByteArray containerOf(const QByteArray &text)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    EXPECT_TRUE(WriteCardFile(buf, text));
    return bytes;
}

// The bytes are taken by value because QBuffer needs a non-const array to open, even for reading.
int readBack(QByteArray bytes, QByteArray &out)
{
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    return ReadCardFile(buf, out);
}

} // namespace

TEST(CardFile, SizesFollowTheBlockCount)
{
    // The size is 48 header bytes plus the body rounded up to whole 8-byte blocks, so 8 bytes fill
    // one block (56) and 9 bytes need two (64).
    EXPECT_EQ(containerOf(QByteArray(8, 'a')).size(), 56);
    EXPECT_EQ(containerOf(QByteArray(9, 'a')).size(), 64);
    // Empty text still gets one block, so the smallest file is 56 bytes, and reading it back
    // replaces the output with an empty array and returns 0.
    const QByteArray empty = containerOf({});
    EXPECT_EQ(empty.size(), 56);
    QByteArray out = "untouched";
    EXPECT_EQ(readBack(empty, out), 0);
    EXPECT_TRUE(out.isEmpty());
}

TEST(CardFile, LayoutAndDeterminism)
{
    const QByteArray text = QStringLiteral("<C>名片</C>").toUtf8();
    const QByteArray file = containerOf(text);
    EXPECT_TRUE(file.startsWith("QUC1.0"));
    // Bytes 6 to 21 are the Md5 of the plain text, bytes 22 to 47 are zero, and the body from byte
    // 48 holds no copy of the text.
    EXPECT_EQ(file.mid(6, 16), QByteArray(reinterpret_cast<const char *>(Md5(text).data()), 16));
    EXPECT_EQ(file.mid(22, 26), QByteArray(26, '\0'));
    EXPECT_FALSE(file.contains(text));
    // Writing the same text twice gives the same bytes.
    EXPECT_EQ(containerOf(text), file);
    QByteArray out;
    EXPECT_EQ(readBack(file, out), 0);
    EXPECT_EQ(out, text);
}

TEST(CardFile, DamagedFilesAreRefusedAndLeaveTheResultAlone)
{
    // These 36 bytes of text give five body blocks and 88 bytes in all, so offset 50 lies in the
    // body and keeping 55 or 50 bytes cuts the file short.
    const QByteArray file = containerOf(QByteArray("hello card file, more than one block"));
    struct Case {
        const char *what;
        QByteArray bytes;
        int result;
    } cases[] = {
        {"other version", QByteArray(file).replace(3, 3, "9.9"), 0},
        {"lower-case magic", QByteArray(file).replace(0, 3, "quc"), -1},
        {"reserved byte changed", QByteArray(file).replace(30, 1, "x"), 0},
        {"digest byte changed", QByteArray(file).replace(10, 1, "x"), -1},
        {"body byte changed", QByteArray(file).replace(50, 1, "x"), -1},
        {"55 bytes", file.left(55), -1},
        {"50 bytes", file.left(50), -1},
        {"nothing", QByteArray(), -1},
    };
    // Lower-case "quc" is refused, while another version string or a changed reserved byte is
    // still read (0), and any change to the digest or the body is refused.
    for (const Case &c : cases) {
        QByteArray out = "untouched";
        EXPECT_EQ(readBack(c.bytes, out), c.result) << c.what;
        // Only refusals must leave the output as it was; the output of accepted cases is not
        // compared.
        if (c.result != 0) {
            EXPECT_EQ(out, "untouched") << c.what;
        }
    }
}

TEST(CardFile, DevicesThatFailPartwayAreReported)
{
    const QByteArray text("8 bytes!");
    const QByteArray whole = containerOf(text);
    ASSERT_EQ(whole.size(), 56);
    // A budget of 0 fails at once, 47 stops one byte short of the 48-byte header and 55 stops one
    // byte short of the 56-byte file, and each must fail for both writing and reading.
    for (const qint64 budget : {0, 47, 55}) {
        quillet::test::FailingDevice out(budget);
        EXPECT_FALSE(WriteCardFile(out, text)) << budget;
        quillet::test::FailingDevice in(budget, whole);
        QByteArray read = "untouched";
        EXPECT_EQ(ReadCardFile(in, read), -1) << budget;
        EXPECT_EQ(read, "untouched") << budget;
    }
    // A budget of exactly the file's size is enough to read it back.
    quillet::test::FailingDevice in(56, whole);
    QByteArray read;
    EXPECT_EQ(ReadCardFile(in, read), 0);
    EXPECT_EQ(read, text);
}

// QuilletTest provides env(), whose documents() folder receives the file.
class CardFileOnDisk : public quillet::test::QuilletTest
{
};

TEST_F(CardFileOnDisk, CardsRoundTripThroughQucFiles)
{
    // Kind 1 makes a detached card with two sides: a name text set through gbk goes on the front
    // and a 50 x 20 picture, refitted on load, goes on the back.
    TECard card(nullptr, 1);
    cardtest::addSides(card, 2);
    auto *name = card.Sides[0]->AddItem(std::make_unique<TCardText>());
    name->SetText(cardtest::gbk(QStringLiteral("张三")));
    auto *logo = card.Sides[1]->AddItem(std::make_unique<TCarImage>());
    logo->LoadPicture(cardtest::pictureBytes(50, 20), true);
    const QString xml = card.SaveToXml(false);
    ASSERT_FALSE(xml.isEmpty());

    const QString path = env().documents() + "/card.QUC";
    {
        // The inner scope closes this file before it is opened again for reading.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(WriteCardFile(f, xml.toUtf8()));
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text;
    ASSERT_EQ(ReadCardFile(f, text), 0);
    TECard back(nullptr, 1);
    ASSERT_TRUE(back.LoadFromXml(QString::fromUtf8(text), false));
    // The reloaded card must save to the same XML string, so nothing of the text or the picture is
    // lost through the container.
    EXPECT_EQ(back.SaveToXml(false), xml);
}
