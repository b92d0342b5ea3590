// The options and about dialogs and the merchant page.
#include "shell_test_support.h"

#include "shell/uPageFactory.h"
#include "shell/ufmShangjia.h"
#include "shell/ufrmAbout.h"
#include "shell/ufrmSettings.h"

#include <QCheckBox>
#include <QTest>
#include <QTextBrowser>

using namespace quillet::test;

namespace
{

// The tests below reach writeConfig, configText and the recorded ui.urls.opened through the
// ShellTest base.
class DialogTest : public ShellTest
{
  protected:
    // Presses at the fixed point (5, 10) rather than QTest's default of the widget centre, so
    // every check box is hit at the same spot near its left edge, whatever its width.
    void click(QCheckBox *box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 10)); }
};

} // namespace

// With no config at all, both options show ticked and constructing the dialog writes nothing. One
// click then writes only the key it changed, in a [SETTINGS] section with CR LF line ends.
TEST_F(DialogTest, OptionsWithoutSettingsShowTickedAndWriteNothingUntilClicked)
{
    TfrmSettings dlg(nullptr);
    EXPECT_EQ(dlg.windowTitle(), "选项");
    EXPECT_TRUE(dlg.CheckBox1->isChecked());
    EXPECT_TRUE(dlg.CheckBox2->isChecked());
    // isVisibleTo(&dlg) judges Panel1 against its dialog, so the check holds even before the
    // dialog is shown.
    EXPECT_FALSE(dlg.Panel1->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.Imageusual->pixmap().isNull());
    EXPECT_TRUE(configText().isEmpty());

    dlg.show();
    EXPECT_EQ(dlg.Body()->size(), QSize(560, 260));
    click(dlg.CheckBox2);
    // OPENPRIMARYFUNC was never clicked, so it does not appear; only the changed switch lands in
    // the file.
    EXPECT_EQ(configText(), "[SETTINGS]\r\nSHOWTIPSONSTART=0\r\n");
}

// OPENPRIMARYFUNC=2 still ticks box 1, so any value but 0 reads as ticked. Clicks then store it as
// "0" and back as "1", never as the 2 it was read as.
TEST_F(DialogTest, OptionsTickAnyValueButZeroAndStoreOneOrZero)
{
    writeConfig("[SETTINGS]\r\nOPENPRIMARYFUNC=2\r\nSHOWTIPSONSTART=0\r\n");
    TfrmSettings dlg(nullptr);
    dlg.show();
    EXPECT_TRUE(dlg.CheckBox1->isChecked());
    EXPECT_FALSE(dlg.CheckBox2->isChecked());
    click(dlg.CheckBox1);
    EXPECT_TRUE(configText().contains("OPENPRIMARYFUNC=0"));
    click(dlg.CheckBox1);
    EXPECT_TRUE(configText().contains("OPENPRIMARYFUNC=1"));
    click(dlg.CheckBox2);
    EXPECT_TRUE(configText().contains("SHOWTIPSONSTART=1"));
}

TEST(AboutVersion, ShowsTheVersionWithoutItsLastPart)
{
    const struct {
        const char *version, *caption;
    } cases[] = {{"2.0.2.0.12", "v2.0.2.0"}, {"3.1", "v3"}, {"7", "v"}, {"", "v"}};
    for (const auto &c : cases)
        EXPECT_EQ(TfrmAbout::VersionCaption(QString::fromLatin1(c.version)),
                  QString::fromLatin1(c.caption));
}

TEST_F(DialogTest, AboutShowsTheVersionOpensTheSiteAndChecksForANewVersion)
{
    TfrmAbout dlg(nullptr);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "关于");
    EXPECT_EQ(dlg.Label5->text(), "v2.0.2.0");
    EXPECT_EQ(dlg.Image3->PictureName, "IDP_PNG_IMGBTN_USUALBTN");
    // The button picture follows the mouse: enter gives the DOWN picture, a press the ON picture,
    // and leaving returns to the plain one.
    dlg.Label1MouseEnter();
    EXPECT_EQ(dlg.Image3->PictureName, "IDP_PNG_IMGBTN_USUALBTNDOWN");
    dlg.Label1MouseDown();
    EXPECT_EQ(dlg.Image3->PictureName, "IDP_PNG_IMGBTN_USUALBTNON");
    dlg.Label1MouseLeave();
    EXPECT_EQ(dlg.Image3->PictureName, "IDP_PNG_IMGBTN_USUALBTN");

    // Clicking Label3 opens the maker's site exactly once through the recorded URL service.
    QTest::mouseClick(dlg.Label3, Qt::LeftButton);
    ASSERT_EQ(ui.urls.opened.size(), 1u);
    EXPECT_EQ(ui.urls.opened[0], QUrl(QString::fromLatin1(kMakerSite)));
}

// No web view module lies beside the test program, so the page falls back to the link.
TEST_F(DialogTest, MerchantPageWithoutItsWebViewOffersTheStartPageInTheDefaultBrowser)
{
    std::unique_ptr<TfmBaseP> page(CreatePage(TabMerchant, nullptr));
    auto *shangjia = qobject_cast<TfmShangjia *>(page.get());
    ASSERT_NE(shangjia, nullptr);
    auto *link = qobject_cast<QTextBrowser *>(shangjia->WebBrowser1);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->objectName(), "WebBrowser1");
    // Without the web view the page still reports the start page as its location, but with no
    // title.
    EXPECT_EQ(shangjia->LocationURL(), QString::fromLatin1(kShangjiaStartPage));
    EXPECT_EQ(shangjia->LocationName(), QString());
    EXPECT_FALSE(shangjia->WebViewError().isEmpty());
    EXPECT_TRUE(link->toPlainText().contains(kShangjiaStartPage));
    EXPECT_TRUE(link->toPlainText().contains("无法加载网页组件：" + shangjia->WebViewError()));

    // Two anchor clicks, but only the start page address is passed to the browser; the file:
    // address is not opened, so exactly one URL is recorded.
    emit link->anchorClicked(QUrl(QString::fromLatin1(kShangjiaStartPage)));
    emit link->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
    ASSERT_EQ(ui.urls.opened.size(), 1u);
    EXPECT_EQ(ui.urls.opened[0].toString(), QString::fromLatin1(kShangjiaStartPage));
}

// An empty file or an empty value keeps the built-in page. Spaces around a configured value are
// trimmed, and the key counts only under [SETTINGS], not [SERVER].
TEST_F(DialogTest, MerchantStartPageIsTheConfiguredOneElseTheBuiltInOne)
{
    const struct {
        const char *config;
        const char *startPage;
    } cases[] = {
        {"", kShangjiaStartPage},
        {"[SETTINGS]\r\nSHANGJIASTARTPAGE=\r\n", kShangjiaStartPage},
        {"[SETTINGS]\r\nSHANGJIASTARTPAGE= http://127.0.0.1:8080/shop/ \r\n",
         "http://127.0.0.1:8080/shop/"},
        {"[SERVER]\r\nSHANGJIASTARTPAGE=http://127.0.0.1:8080/\r\n", kShangjiaStartPage},
    };
    for (const auto &c : cases) {
        writeConfig(c.config);
        EXPECT_EQ(TfmShangjia::StartPage(), QString::fromLatin1(c.startPage)) << c.config;
    }
    writeConfig("[SETTINGS]\r\nSHANGJIASTARTPAGE=http://127.0.0.1:8080/\r\n");
    // A page built after the config is written starts at the configured address.
    TfmShangjia page(nullptr);
    EXPECT_EQ(page.LocationURL(), "http://127.0.0.1:8080/");
}

TEST_F(DialogTest, FactoryGivesPlaceholdersOfThePageClassesUntilPagesAreRegistered)
{
    const char *names[] = {"TfmTempManage", "TfmQuilletMain", "TfmGroup",
                           "TfmShangjia",   "TfmExhibitions", "TfmJoinExhibition"};
    // Tags 1 to 6 map in order onto the six class names. Tags 0 and 7, just outside that range,
    // yield nullptr.
    for (int tag = 1; tag <= 6; ++tag) {
        EXPECT_EQ(PageClassName(tag), QLatin1StringView(names[tag - 1]));
        std::unique_ptr<TfmBaseP> page(CreatePage(tag, nullptr));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->objectName(), QLatin1StringView(names[tag - 1]));
    }
    EXPECT_EQ(CreatePage(0, nullptr), nullptr);
    EXPECT_EQ(CreatePage(7, nullptr), nullptr);
}
