/*
 * Tests what constructing Tdm does to the user's data folder: the folder under the XDG data home,
 * its default files and their permissions. It also covers the ServerUrl, ExhibitionUrl and
 * PrintLog globals read from config.ini. Each test starts from an environment set up by
 * QuilletTest. The tests check that a missing file is restored without touching present ones, that
 * bad settings fall back to defaults in the code, and that a failed write throws TdmCreateError
 * without leaving partial files.
 */
#include "common/FaultInjection.h"
#include "common/ScriptedServices.h"
#include "common/TestEnv.h"
#include "core/Ulog.h"
#include "core/udm.h"
#include "platform/Database.h"
#include "platform/Resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <freexl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{

// Returns only the permission bits, so 0700 compares directly. A path that cannot be stat'ed gives
// 0.
unsigned modeOf(const QString &path)
{
    struct stat st {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// An unreadable or missing file reads as empty bytes.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The ASSERT only ends this helper on failure. The calling test carries on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Every file of a folder, hidden ones too, sorted by their bytes.
std::string filesIn(const QString &folder)
{
    // Hidden and system entries are listed so a leftover temporary or dot file would show up.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    // A case-sensitive sort puts "MemberList.xls" before the lower-case names, which is the order
    // the expected strings use.
    names.sort(Qt::CaseSensitive);
    return names.join(' ').toStdString();
}

const QStringList kDataFiles = {"config.ini", "font.mdb", "mp.mdb", "capturedb.mdb",
                                "MemberList.xls"};

class DataFolderTest : public quillet::test::QuilletTest
{
  protected:
    // The trailing slash matches DataDir exactly and lets file names be appended directly.
    QString dataDir() { return env().dataHome() + "/quilletData/vivedirov/"; }
    QString memberTemplate() { return env().documents() + "/Quillet/Files/MemberList.xls"; }
    // Kept for the whole test, so any box Tdm shows is answered by the script.
    quillet::test::ScriptedServices services; // a damaged font.mdb is reported in a message box
};

TEST_F(DataFolderTest, FirstStartWithEmptyHomeCreatesTheFolderChainAndEveryDefaultFile)
{
    // Nothing but an empty home folder.
    ASSERT_TRUE(QDir(env().home()).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(env().home()));

    Tdm tdm;
    EXPECT_EQ(DataDir, dataDir());
    // Both the parent and the data folder itself must be private to the user.
    EXPECT_EQ(modeOf(env().dataHome() + "/quilletData"), 0700u);
    EXPECT_EQ(modeOf(dataDir()), 0700u);
    EXPECT_EQ(filesIn(dataDir()), "MemberList.xls capturedb.mdb config.ini font.mdb mp.mdb");
    for (const QString &name : kDataFiles)
        EXPECT_EQ(modeOf(dataDir() + name), 0600u) << name.toStdString();

    // The default configuration exactly as shipped: 21 lines, CR LF, no final break.
    const QByteArray config = readFile(dataDir() + "config.ini");
    EXPECT_EQ(config, readFile(QDir::cleanPath(
                          quillet::test::fixturePath("../../resources/defaults/config.ini"))));
    // Twenty CR LF and twenty LF together mean every break is CR LF. With no final break, that is
    // 21 lines.
    EXPECT_EQ(config.count("\r\n"), 20);
    EXPECT_EQ(config.count('\n'), 20);
    EXPECT_FALSE(config.endsWith('\n'));
    EXPECT_TRUE(
        config.startsWith("[SERVER]\r\nURL=http://127.0.0.1:8090/qu/\r\n"
                          "URLZHANHUI=http://127.0.0.1/zhanhui/manage/\r\n[SETTINGS]\r\n"
                          "CANCHANGE=0\r\nPRINTLOG=1\r\n[IMPORTSTYLE]\r\nCOLUMN_1=102\r\n"));
    EXPECT_TRUE(config.endsWith("COLUMN_13=133\r\nCOLUMN_14=135"));

    // A fresh installation logs and talks to the file's URLs.
    EXPECT_EQ(ServerUrl, "http://127.0.0.1:8090/qu/");
    EXPECT_EQ(ExhibitionUrl, "http://127.0.0.1/zhanhui/manage/");
    EXPECT_EQ(PrintLog, 1);

    // The databases are real, empty, and hold their tables.
    const struct {
        const char *file;
        QStringList tables;
    } databases[] = {{"mp.mdb", {"tblcardlib", "tblcompanyuser", "tblcompanyorg", "tbltemplate"}},
                     {"font.mdb", {"tblfont"}},
                     {"capturedb.mdb", {"usercard", "tbcomuser"}}};
    for (const auto &d : databases) {
        quillet::platform::Database db;
        QString error;
        // A failure message from open is printed to show why a database did not open.
        ASSERT_TRUE(db.open(dataDir() + QLatin1StringView(d.file), d.tables, &error))
            << error.toStdString();
        for (const QString &table : d.tables)
            EXPECT_EQ(db.countRows(QStringLiteral("select * from ") + table), 0);
    }

    EXPECT_TRUE(QFileInfo::exists(memberTemplate()));
    // The template in Documents is a byte-for-byte copy of the one in the data folder.
    EXPECT_EQ(readFile(memberTemplate()), readFile(dataDir() + "MemberList.xls"));
}

TEST_F(DataFolderTest, MemberTemplateIsAnExcel97WorkbookWithTheTitles)
{
    Tdm tdm;
    const void *handle = nullptr;
    ASSERT_EQ(freexl_open(QFile::encodeName(memberTemplate()).constData(), &handle), FREEXL_OK);
    unsigned int biff = 0;
    EXPECT_EQ(freexl_get_info(handle, FREEXL_BIFF_VERSION, &biff), FREEXL_OK);
    // BIFF 8 is the Excel 97 workbook format.
    EXPECT_EQ(biff, unsigned(FREEXL_BIFF_VER_8));
    const char *sheet = nullptr;
    ASSERT_EQ(freexl_get_worksheet_name(handle, 0, &sheet), FREEXL_OK);
    EXPECT_EQ(QString::fromUtf8(sheet), QStringLiteral("名片导入模板"));
    ASSERT_EQ(freexl_select_active_worksheet(handle, 0), FREEXL_OK);
    unsigned int rows = 0;
    unsigned short columns = 0;
    ASSERT_EQ(freexl_worksheet_dimensions(handle, &rows, &columns), FREEXL_OK);
    // Two rows: the titles and one sample row.
    EXPECT_EQ(rows, 2u);
    EXPECT_EQ(columns, 14u);
    QStringList titles;
    for (unsigned short c = 0; c < columns; ++c) {
        FreeXL_CellValue cell{};
        ASSERT_EQ(freexl_get_cell_value(handle, 0, c, &cell), FREEXL_OK);
        // A cell that is not text reads as an empty string, so the title list comparison would
        // fail on it.
        titles << (cell.type == FREEXL_CELL_SST_TEXT || cell.type == FREEXL_CELL_TEXT
                       ? QString::fromUtf8(cell.value.text_value)
                       : QString());
    }
    EXPECT_EQ(titles, QStringList({"单位", "姓名", "部门", "头衔一", "头衔二", "头衔三", "地址",
                                   "邮编", "电话", "传真", "手机一", "手机二", "邮箱", "网址"}));
    FreeXL_CellValue name{};
    ASSERT_EQ(freexl_get_cell_value(handle, 1, 1, &name), FREEXL_OK);
    EXPECT_EQ(name.type, FREEXL_CELL_SST_TEXT);
    freexl_close(handle);
}

TEST_F(DataFolderTest, DeletingOneFileRestoresOnlyThatOne)
{
    {
        // The block destroys the first Tdm before its files are changed under it.
        Tdm first;
    }
    writeFile(dataDir() + "config.ini", "[SETTINGS]\r\nPRINTLOG=0\r\n");
    writeFile(dataDir() + "font.mdb", "not a database"); // a damaged file stays untouched
    ASSERT_TRUE(QFile::remove(dataDir() + "mp.mdb"));
    ASSERT_TRUE(QFile::remove(memberTemplate()));
    // The folder's permissions are loosened here so the second start can be seen to tighten them
    // back.
    ASSERT_EQ(::chmod(QFile::encodeName(dataDir()).constData(), 0755), 0);

    Tdm second;
    // The restored database equals the embedded resource.
    EXPECT_EQ(readFile(dataDir() + "mp.mdb"), quillet::platform::loadResource("QLTDATA", 108));
    EXPECT_EQ(readFile(dataDir() + "config.ini"), "[SETTINGS]\r\nPRINTLOG=0\r\n");
    EXPECT_EQ(readFile(dataDir() + "font.mdb"), "not a database");
    EXPECT_TRUE(QFileInfo::exists(memberTemplate()));
    EXPECT_EQ(modeOf(dataDir()), 0700u);
}

TEST_F(DataFolderTest, MissingOrDamagedSettingsReadTheCodeDefaults)
{
    ASSERT_TRUE(QDir().mkpath(dataDir()));
    // In every case [SERVER] has no URL and PRINTLOG is missing, unreadable or not a number. So
    // ServerUrl takes the code default and PrintLog reads as 0.
    const QByteArray configs[] = {
        "[SETTINGS]\r\nPRINTLOG=0\r\n",               // no [SERVER]
        "",                                           // empty
        QByteArray("\x00\xFF\x81[SERVER\r\nURL", 13), // garbage
        "[SERVER]\r\nURLZHANHUI=http://x/z/\r\n[SETTINGS]\r\nPRINTLOG=on\r\n"};
    for (const QByteArray &config : configs) {
        writeFile(dataDir() + "config.ini", config);
        Tdm tdm;
        EXPECT_EQ(readFile(dataDir() + "config.ini"), config); // never replaced while present
        EXPECT_EQ(ServerUrl, kDefaultServerUrl);
        EXPECT_EQ(PrintLog, 0);
    }
    // The last config in the loop does set URLZHANHUI, and that value is taken.
    EXPECT_EQ(ExhibitionUrl, "http://x/z/");
    writeFile(dataDir() + "config.ini", "[SETTINGS]\r\n");
    Tdm tdm;
    // The code default carries port 8080, unlike the shipped file's URL, which has no port.
    EXPECT_EQ(ExhibitionUrl, "http://127.0.0.1:8080/zhanhui/manage/");
}

TEST_F(DataFolderTest, FailedWritesStopCreationAndLeaveNoHalfWrittenFile)
{
    // Files larger than 1000 bytes cannot be written: config.ini fits, the databases do not.
    QString message;
    try {
        // The limit ends with this block, so the later starts run without it.
        quillet::test::ScopedFileSizeLimit limit(1000);
        Tdm tdm;
    } catch (const TdmCreateError &e) {
        message = e.message();
    }

    // The message names the first file that failed, font.mdb.
    EXPECT_TRUE(message.contains(dataDir() + "font.mdb")) << message.toStdString();
    EXPECT_EQ(filesIn(dataDir()), "config.ini"); // no cut-off file, no temporary file

    Tdm again; // the next start completes the folder
    quillet::platform::Database db;
    EXPECT_TRUE(db.open(dataDir() + "font.mdb", {"tblfont"}));

    // A data folder that cannot be made is reported too.
    ::setenv("XDG_DATA_HOME", QFile::encodeName(env().root() + "/file").constData(), 1);
    writeFile(env().root() + "/file", "x");
    EXPECT_THROW(Tdm(), TdmCreateError);
}

} // namespace
