// Names the service proposes for files, as local file names: a plain base name that neither
// leaves its folder, nor hides itself, nor shows another extension than it has, and that fits a
// file system's 255 bytes.
#include "core/uFileNames.h"

#include <QChar>
#include <gtest/gtest.h>

namespace
{

// A piece of UTF-8 text repeated.
QString times(const char *utf8, qsizetype count)
{
    return QString::fromUtf8(utf8).repeated(count);
}

TEST(PlainFileName, KeepsOnlyAPlainVisibleName)
{
    const QString lone = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b.txt");
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("报告.docx"), QStringLiteral("报告.docx")},
        {QStringLiteral("../../.bashrc"), QStringLiteral("bashrc")},
        {QStringLiteral("a/b\\c.txt"), QStringLiteral("c.txt")},
        {QStringLiteral("/etc/passwd"), QStringLiteral("passwd")},
        {QStringLiteral("bad\nname\t.txt"), QStringLiteral("badname.txt")},
        {QStringLiteral(".."), QString()},
        {QStringLiteral("dir/.."), QString()},
        {QStringLiteral("."), QString()},
        {QStringLiteral("..."), QString()},
        {QString(), QString()},
        {QStringLiteral("...x.pdf"), QStringLiteral("x.pdf")},
        {QStringLiteral("a.tar.gz"), QStringLiteral("a.tar.gz")},
        // Format characters: bidi overrides, isolates and marks, zero widths, tags.
        {QStringLiteral("evil\u202Etxt.exe"), QStringLiteral("eviltxt.exe")},
        {QStringLiteral("\u2066a\u2069\u200Eb\u200B\uFEFF.pdf"), QStringLiteral("ab.pdf")},
        {QStringLiteral("\u202E.hidden"), QStringLiteral("hidden")},
        {QStringLiteral("a") + QString::fromUcs4(U"\U000E0041") + QStringLiteral("b.doc"),
         QStringLiteral("ab.doc")},
        {lone, QStringLiteral("ab.txt")},
    };
    for (const auto &[given, expected] : cases)
        EXPECT_EQ(PlainFileName(given), expected) << given.toStdString();
}

TEST(PlainFileName, LongNamesAreCutTo255BytesKeepingTheExtension)
{
    struct Case {
        const char *what;
        QString given;
        QString expected;
    };
    const Case cases[] = {
        {"exactly 255 bytes", times("a", 251) + ".txt", times("a", 251) + ".txt"},
        {"ASCII", times("a", 300) + ".txt", times("a", 251) + ".txt"},
        // Three bytes a character: 250 bytes leave room for 83 of them.
        {"Chinese", times("字", 100) + ".docx", times("字", 83) + ".docx"},
        // Four bytes and two UTF-16 units a character: 251 bytes take 62 of them.
        {"outside the BMP", times("\U0001F600", 70) + ".png", times("\U0001F600", 62) + ".png"},
        {"no extension", times("b", 300), times("b", 255)},
        {"the extension alone too long", "a." + times("x", 300), "a." + times("x", 253)},
        {"cut after the dots are gone", times(".", 10) + times("c", 260), times("c", 255)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = PlainFileName(c.given);
        EXPECT_EQ(name, c.expected);
        EXPECT_LE(name.toUtf8().size(), 255);
    }
}

} // namespace
