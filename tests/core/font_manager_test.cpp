// Font synchronisation against a scripted font service: tblfont, the downloads, the font folder
// and the registration with the font database.
#include "common/TestEnv.h"
#include "core/uFontManager.h"
#include "core/udm_transfer.h"
#include "platform/Database.h"
#include "platform/Resources.h"
#include "standin/StandIn.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <gtest/gtest.h>
#include <json/reader.h>

using quillet::standin::Reply;
using quillet::standin::Request;
using quillet::standin::Service;
using quillet::standin::StandIn;

namespace
{

// The bytes of the fixture font with its family renamed to "Quillet Test " + four characters;
// each test uses families of its own, since registrations last for the whole process.
QByteArray fontBytes(const char four[5])
{
    QFile f(quillet::test::fixturePath("QuilletTestFace.ttf"));
    f.open(QIODevice::ReadOnly);
    QByteArray bytes = f.readAll();
    // Renaming works on the UTF-16 big-endian form of the family name, a zero byte before each
    // ASCII character; four letters replace four letters, so the file's length and offsets stay
    // unchanged.
    const auto utf16 = [](const char *s) {
        QByteArray out;
        for (; *s; ++s)
            out.append('\0').append(*s);
        return out;
    };
    bytes.replace(utf16("Face"), utf16(four));
    return bytes;
}

QString family(const char four[5])
{
    return QStringLiteral("Quillet Test ") + QLatin1String(four);
}

// Builds a getfontlist reply. {{"A","",1}} gives a fontlist of
// [{"fontname":"A","localname":"","type":1}] with returnCode 0. Names are inserted unescaped, so a
// test that wants a quote writes the JSON escape itself.
std::string fontList(const std::vector<std::tuple<std::string, std::string, int>> &fonts)
{
    std::string list;
    for (const auto &[name, local, type] : fonts) {
        if (!list.empty())
            list += ",";
        list += "{\"fontname\":\"" + name + "\",\"localname\":\"" + local +
                "\",\"type\":" + std::to_string(type) + "}";
    }
    return "{\"returns\":[{\"getfontlist\":{\"returnCode\":0,\"returnValue\":{\"fontlist\":[" +
           list + "],\"tcount\":99}}}]}";
}

// Each test gets a fresh font.mdb, a font store pointed at it, a transfer aimed at the scripted
// main service, and a download handler that serves bytes from files.
class FontTest : public quillet::test::QuilletTest
{
  protected:
    void SetUp() override
    {
        QuilletTest::SetUp();
        dataDir = env().dataHome() + "/data/";
        QDir().mkpath(dataDir);
        QFile db(dataDir + "font.mdb");
        ASSERT_TRUE(db.open(QIODevice::WriteOnly));
        // The bundled database starts with tblfont empty, as the refused-list test's count of zero
        // rows shows.
        db.write(*quillet::platform::loadResource("QLTDATA", 107));
        db.close();
        ASSERT_TRUE(fontDb.open(dataDir + "font.mdb", {"tblfont"}));
        SetFontStore(&fontDb, dataDir);
        // The font base URL on the main service's port; the requests append getfontlist and
        // download to it.
        fontUrl = QByteArray::fromStdString(
            "http://127.0.0.1:" + std::to_string(stand.port(Service::Main)) + "/fonts/");
        transfer.SetServiceUrls(QByteArray::fromStdString(stand.baseUrl(Service::Main)), "");
        // The key is made from the body's fontname and type: {"fontname":"Quillet Test
        // Fiv5","type":4} looks up "Quillet Test Fiv5_4". Any key not found is answered with 404.
        stand.setHandler(Service::Main, "/fonts/download", [this](const Request &r) {
            Json::Value body;
            Json::Reader().parse(r.body, body);
            const std::string key =
                body["fontname"].asString() + "_" + std::to_string(body["type"].asInt());
            const auto it = files.find(key);
            if (it == files.end())
                return Reply{404, "no such file"};
            return Reply{.body = it->second.toStdString(),
                         .contentType = "application/octet-stream"};
        });
    }
    // Clearing the font store keeps later calls away from this test's database, which goes with
    // the fixture.
    void TearDown() override
    {
        SetFontStore(nullptr, QString());
        QuilletTest::TearDown();
    }
    // A queued reply answers one request, so each synchronisation in a test needs its own
    // serveList.
    void serveList(const std::vector<std::tuple<std::string, std::string, int>> &fonts)
    {
        stand.enqueue(Service::Main, "/fonts/getfontlist", Reply::json(fontList(fonts)));
    }
    // Returns the bodies in the order they were sent, refused requests included.
    std::vector<std::string> downloadBodies() const
    {
        std::vector<std::string> out;
        for (const auto &r : stand.requests(Service::Main, "/fonts/download"))
            out.push_back(r.body);
        return out;
    }
    // This asks Qt's font database, where registrations last for the whole process.
    bool installed(const QString &name) const { return QFontDatabase::families().contains(name); }

    StandIn stand;
    TdmTransfer transfer;
    quillet::platform::Database fontDb;
    QString dataDir;
    QByteArray fontUrl;
    std::map<std::string, QByteArray> files; // "<name>_<bit>" -> bytes the service sends
};

} // namespace

// "ALPHA" matches the stored "Alpha" without regard to case, so its new local name and style 15
// are ignored. Only Gamma is added, which leaves three rows.
TEST_F(FontTest, SyncAddsNewFontsAndNeverUpdatesKnownOnes)
{
    // The C++ literal Be\\\"ta is the JSON text Be\"ta, which decodes to the name Be"ta.
    serveList({{"Alpha", "甲", 1}, {"Be\\\"ta", "乙", 3}});
    SyncFontTable(fontUrl);
    EXPECT_EQ(stand.requests(Service::Main, "/fonts/getfontlist").at(0).body, "{\"pageno\":0}\n");
    EXPECT_EQ(GetFontStyle("Alpha"), 1);
    EXPECT_EQ(GetFontStyle("Be\"ta"), 3) << "a quote in a name is data, not SQL";

    serveList({{"ALPHA", "变了", 15}, {"Gamma", "丙", 4}});
    SyncFontTable(fontUrl);
    EXPECT_EQ(GetFontStyle("Alpha"), 1);
    EXPECT_EQ(GetFontStyle("Gamma"), 4);

    LoadKnownFontTable();
    ASSERT_EQ(KnownFontMap.size(), 3u);
    EXPECT_EQ(KnownFontMap[0].LocalName, QString::fromUtf8("甲"));
}

// A returnCode of -1, an HTTP 500 and an empty list each leave tblfont with no rows.
TEST_F(FontTest, RefusedOrFailedListLeavesTheTableAsItWas)
{
    stand.enqueue(
        Service::Main, "/fonts/getfontlist",
        Reply::json(
            R"({"returns":[{"getfontlist":{"returnCode":-1,"returnValue":{"fontlist":[{"fontname":"X","type":1}]}}}]})"));
    SyncFontTable(fontUrl);
    stand.enqueue(Service::Main, "/fonts/getfontlist", Reply{500, fontList({{"Y", "", 1}})});
    SyncFontTable(fontUrl);
    serveList({});
    SyncFontTable(fontUrl);
    EXPECT_EQ(fontDb.countRows("select * from tblfont"), 0);
}

// IsKnownFont trims whitespace, ignores case and accepts the local name, but a leading part of a
// name ("Foo") is not enough.
TEST_F(FontTest, KnownAndMissingFonts)
{
    InsertFontIfMissing("Foo Sans", QString::fromUtf8("福体"), 1);
    InsertFontIfMissing("Bar", "bar local", 1);
    InsertFontIfMissing("Baz", "", 1);
    LoadKnownFontTable();
    EXPECT_TRUE(IsKnownFont("  foo sans\t"));
    EXPECT_TRUE(IsKnownFont(QString::fromUtf8("福体")));
    EXPECT_FALSE(IsKnownFont("Foo"));

    QStringList missing;
    // Foo Sans matches by name and Bar by local name, both case-blind; Baz matches neither, so it
    // alone is missing.
    FindMissingFonts({"FOO SANS", "BAR LOCAL"}, missing);
    EXPECT_EQ(missing, QStringList{"Baz"});
}

TEST_F(FontTest, EmptyTableKnowsNoInstalledFontAndDownloadsNothing)
{
    serveList({});
    SynchroniseFonts(fontUrl);
    EXPECT_TRUE(KnownFonts.isEmpty());
    EXPECT_TRUE(downloadBodies().empty());
}

TEST_F(FontTest, InstalledFamiliesMatchByNameOrLocalName)
{
    // The CJK font of the test machine is known here by its local name only.
    InsertFontIfMissing("Other Name", "WenQuanYi Micro Hei", 1);
    QStringList list;
    ListInstalledFonts(list);
    EXPECT_TRUE(list.contains("WenQuanYi Micro Hei"));
    QStringList missing;
    // The row is matched through its local name against the installed families.
    FindMissingFonts(list, missing);
    EXPECT_FALSE(missing.contains("Other Name")) << "installed under its local name";
}

// Style 5 is binary 101, so bits 1 and 4 are fetched, in ascending order and each by its own
// request, then saved as "<name>_<bit>.ttf".
TEST_F(FontTest, StyleFiveDownloadsBitsOneAndFourInOrder)
{
    InsertFontIfMissing(family("Fiv5"), "", 5);
    files[family("Fiv5").toStdString() + "_1"] = fontBytes("Fiv5");
    files[family("Fiv5").toStdString() + "_4"] = fontBytes("Fiv5");
    DownloadFont(family("Fiv5"), fontUrl);
    EXPECT_EQ(downloadBodies(),
              (std::vector<std::string>{"{\"fontname\":\"Quillet Test Fiv5\",\"type\":1}",
                                        "{\"fontname\":\"Quillet Test Fiv5\",\"type\":4}"}));
    const auto req = stand.requests(Service::Main, "/fonts/download").at(0);
    EXPECT_EQ(req.header("Content-Type"), "text/plain");
    EXPECT_TRUE(QFile::exists(FontFolder() + "Quillet Test Fiv5_1.ttf"));
    EXPECT_TRUE(QFile::exists(FontFolder() + "Quillet Test Fiv5_4.ttf"));
    EXPECT_TRUE(installed(family("Fiv5")));
}

// Style 3 needs bits 1 and 2; bit 2 has no entry in files, so its request gets 404.
TEST_F(FontTest, AFontIsInstalledOnlyWhenAllItsFilesArrived)
{
    InsertFontIfMissing(family("Part"), "", 3);
    files[family("Part").toStdString() + "_1"] = fontBytes("Part");
    DownloadFont(family("Part"), fontUrl); // bit 2 is refused with 404
    EXPECT_TRUE(QFile::exists(FontFolder() + "Quillet Test Part_1.ttf"));
    EXPECT_FALSE(QFile::exists(FontFolder() + "Quillet Test Part_2.ttf"));
    RegisterLocalFonts();
    EXPECT_FALSE(installed(family("Part"))) << "fetched again at the next synchronisation";

    // Next run: both files come, and the font counts.
    files[family("Part").toStdString() + "_2"] = fontBytes("Part");
    serveList({});
    // The next synchronisation fetches only the missing bit 2; with both files present, the family
    // is registered and listed.
    SynchroniseFonts(fontUrl);
    EXPECT_TRUE(KnownFonts.contains(family("Part")));
}

// An existing file survives an HTML reply, an empty reply, a dropped connection and a reply over
// the size limit.
TEST_F(FontTest, OnlyFontBytesReplaceAFile)
{
    InsertFontIfMissing(family("Keep"), "", 1);
    QDir().mkpath(FontFolder());
    const QString path = FontFolder() + "Quillet Test Keep_1.ttf";
    {
        QFile old(path);
        old.open(QIODevice::WriteOnly);
        old.write(fontBytes("Keep"));
    }
    for (const QByteArray &bad : {QByteArray("<html>maintenance</html>"), QByteArray()}) {
        files[family("Keep").toStdString() + "_1"] = bad;
        EXPECT_FALSE(DownloadFontFile(family("Keep"), FontFolder(), 1, fontUrl));
    }
    stand.enqueue(Service::Main, "/fonts/download", Reply{.dropConnection = true});
    EXPECT_FALSE(DownloadFontFile(family("Keep"), FontFolder(), 1, fontUrl));
    // A file over the limit, which would be held in memory whole.
    files[family("Keep").toStdString() + "_1"] = fontBytes("Keep");
    TTransferLimits small;
    // One byte below the font's size, so this exact file is over the limit.
    small.maxFileBytes = fontBytes("Keep").size() - 1;
    transfer.SetLimits(small);
    EXPECT_FALSE(DownloadFontFile(family("Keep"), FontFolder(), 1, fontUrl));
    QFile kept(path);
    kept.open(QIODevice::ReadOnly);
    EXPECT_EQ(kept.readAll(), fontBytes("Keep"));
    EXPECT_EQ(QDir(FontFolder()).entryList(QDir::Files).size(), 1) << "no temporary left over";
}

// Each of these names is refused before any request goes out, so nothing is written under dataDir.
TEST_F(FontTest, NamesThatAreNotPlainNeverBecomePaths)
{
    for (const char *name :
         {"../escape", "a/b", "a\\b", "..", "tab\tname", ".hidden", "rtl\u202Eftt.exe"}) {
        InsertFontIfMissing(QString::fromUtf8(name), QString(), 1);
        files[std::string(name) + "_1"] = fontBytes("Evil");
        DownloadFont(QString::fromUtf8(name), fontUrl);
    }
    EXPECT_TRUE(downloadBodies().empty());
    EXPECT_FALSE(QFile::exists(dataDir + "escape_1.ttf"));
}

// Fonts copied from Windows often end in ".TTF": font files are taken whatever the case of
// their extension, folders and other files are not.
TEST_F(FontTest, RegisterLocalFontsTakesTtfFilesWhateverTheCaseOfTheirExtension)
{
    // A folder named like a font file must not be taken as one.
    QDir().mkpath(FontFolder() + "Quillet Test Dirr_1.ttf");
    InsertFontIfMissing(family("Mixd"), "", 3); // both style files there, in either case
    InsertFontIfMissing(family("Half"), "", 3); // bit 2 only as another kind of file
    for (const auto &[file, four] :
         std::vector<std::pair<QString, const char *>>{{"Quillet Test Upcs_1.TTF", "Upcs"},
                                                       {"Quillet Test Loca_1.ttf", "Loca"},
                                                       {"Quillet Test Mixd_1.ttf", "Mixd"},
                                                       {"Quillet Test Mixd_2.Ttf", "Mixd"},
                                                       {"Quillet Test Half_1.TTF", "Half"},
                                                       {"Quillet Test Half_2.TTF.bak", "Half"},
                                                       {"Quillet Test Othr_1.otf", "Othr"}}) {
        QFile f(FontFolder() + file);
        f.open(QIODevice::WriteOnly);
        f.write(fontBytes(four));
    }
    // Loca and Upcs have no rows yet are registered. Mixd has both of its files, whatever their
    // case; Half's bit 2 exists only as .bak, and Othr is .otf.
    RegisterLocalFonts();
    for (const char *four : {"Loca", "Upcs", "Mixd"})
        EXPECT_TRUE(installed(family(four))) << four;
    for (const char *four : {"Half", "Othr"})
        EXPECT_FALSE(installed(family(four))) << four;
}

// The first callback gets the maximum and the second gets positions; the test stores the maximum
// negated so the two can be told apart. {-1, 1} means one font to fetch and one step done, because
// the installed CJK family is not counted.
TEST_F(FontTest, SynchronisationDownloadsRegistersAndListsNewFonts)
{
    serveList({{family("Sync").toStdString(), "同步体", 1}, {"WenQuanYi Micro Hei", "", 1}});
    files[family("Sync").toStdString() + "_1"] = fontBytes("Sync");
    std::vector<int> progress;
    SynchroniseFonts(
        fontUrl, [&](int max) { progress.push_back(-max); },
        [&](int pos) { progress.push_back(pos); });
    EXPECT_TRUE(KnownFonts.contains(family("Sync")));
    EXPECT_TRUE(KnownFonts.contains("WenQuanYi Micro Hei"));
    EXPECT_EQ(progress, (std::vector<int>{-1, 1})) << "the CJK font is installed already";
    EXPECT_EQ(downloadBodies().size(), 1u);

    serveList({});
    // The Sync file is already present and registered, so nothing is downloaded again.
    SynchroniseFonts(fontUrl);
    EXPECT_EQ(downloadBodies().size(), 1u) << "nothing fetched twice";
}

TEST_F(FontTest, ACreationFailureOfTheFontFolderEndsTheSynchronisation)
{
    // dataDir + "font" is where the font folder would go; a file there makes its creation fail.
    // The Nodr row gives the synchronisation something to fetch.
    QFile blocker(dataDir + "font");
    blocker.open(QIODevice::WriteOnly); // a file where the folder should be
    blocker.close();
    InsertFontIfMissing(family("Nodr"), "", 1);
    serveList({});
    EXPECT_THROW(SynchroniseFonts(fontUrl), FontError);
}

// No file is served for this name, so the call fails, but the one request it sends shows the quote
// escaped as a JSON string.
TEST_F(FontTest, AQuoteInANameGoesOutAsAJsonString)
{
    EXPECT_FALSE(DownloadFontFile(QString::fromUtf8("Q\"体"), FontFolder(), 2, fontUrl));
    EXPECT_EQ(downloadBodies(), std::vector<std::string>{"{\"fontname\":\"Q\\\"体\",\"type\":2}"});
}
