// Qt's values in a failure read as values, not as the bytes they are made of.
#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace
{

TEST(QtValuesInFailures, ReadAsTheyAre)
{
    using ::testing::PrintToString;
    const struct {
        std::string printed;
        std::string expected;
    } cases[] = {
        {PrintToString(QPoint(2, -3)), "2,-3"},
        {PrintToString(QPointF(2.5, 0)), "2.5,0"},
        {PrintToString(QSize(474, 92)), "474x92"},
        {PrintToString(QRect(10, 20, 300, 40)), "10,20 300x40"},
        {PrintToString(QRectF(0.5, 1, 2, 3.25)), "0.5,1 2x3.25"},
        {PrintToString(QMarginsF(1, 20, 1, 1)), "left 1 top 20 right 1 bottom 1"},
        {PrintToString(QStringLiteral("安装完成")), "\"安装完成\""},
        {PrintToString(QStringList{QStringLiteral("a"), QStringLiteral("b")}), "{ \"a\", \"b\" }"},
        // Code page 936 bytes of "中" and a quote.
        {PrintToString(QByteArray("\xD6\xD0\"x")), "\"\\xD6\\xD0\\\"x\""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.printed, c.expected);
}

} // namespace
