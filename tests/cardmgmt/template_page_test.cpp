// The "模板" page against the stand-in: the list and its two states, previews that download a
// template once, making a template in the designer (blank, from the selected one, from a file)
// and uploading it, and deleting.
#include "card/ufmCard.h"
#include "card/ufmViewCard.h"
#include "cardmgmt/uImageLabel.h"
#include "cardmgmt/uMouldList.h"
#include "cardmgmt/ufmTempManage.h"
#include "cardmgmt/ufrmMakeTemp.h"
#include "common/UiWait.h"
#include "template_test_support.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace quillet;
using namespace quillet::test;

namespace
{

class TemplatePageTest : public TemplateTest
{
  public:
    void TearDown() override
    {
        // The page is destroyed before the base teardown runs, not after it as member destruction
        // would do.
        page.reset();
        TemplateTest::TearDown();
    }

    // The page as the main window makes it, once its first tick has loaded the list.
    void open()
    {
        page = std::make_unique<TfmTempManage>(nullptr);
        page->show();
        // Showing the page starts its first tick. The list has loaded once Timer1 has stopped and
        // no wait form is up. This is an ASSERT in a void method, so callers wrap open in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(waitUntil([this] { return !page->Timer1->isActive() && !page->WaitForm; }));
    }

    QStringList names() const
    {
        QStringList out;
        for (int i = 0; i < page->ListView1->topLevelItemCount(); ++i)
            out << page->ListView1->topLevelItem(i)->text(0);
        return out;
    }
    int selectedRow() const
    {
        // The row of the selected item. indexOfTopLevelItem gives -1 when no item is selected.
        return page->ListView1->indexOfTopLevelItem(SelectedRow(page->ListView1));
    }
    void select(int row) { page->ListView1->setCurrentItem(page->ListView1->topLevelItem(row)); }
    // The tagMould kept with the row: its tempid, and its tempdata once downloaded.
    tagMould *mould(int row) const { return MouldOf(page->ListView1->topLevelItem(row)); }
    // QTest clicks the centre of the label with the left button.
    void click(TImage *label) { QTest::mouseClick(label, Qt::LeftButton); }

    // The state with templates (list, "已有模板" and "删除") or without (the hint).
    void expectState(bool withTemplates)
    {
        // With templates, panels 7, 4 and 25 show and the hint panel 8 is hidden, and the other
        // way round without templates. Panels 5 and 3 show in both states. isVisible only holds
        // because open showed the page.
        EXPECT_EQ(page->Panel7->isVisible(), withTemplates);
        EXPECT_EQ(page->Panel8->isVisible(), !withTemplates);
        EXPECT_EQ(page->Panel4->isVisible(), withTemplates);
        EXPECT_EQ(page->Panel25->isVisible(), withTemplates);
        EXPECT_TRUE(page->Panel5->isVisible());
        EXPECT_TRUE(page->Panel3->isVisible());
    }

    // Answers the designer: the name, then "提交".
    static void submitDesigner(const QString &name)
    {
        // The handler must be registered before the click that opens the designer. It waits for
        // the designer's timer, then names the template and submits it.
        whenModal<TfrmMakeTemp>([name](TfrmMakeTemp *d) {
            ASSERT_TRUE(waitUntil([d] { return !d->Timer1->isActive(); }));
            d->editTempName->setText(name);
            d->Button_submit->click();
        });
    }

    std::unique_ptr<TfmTempManage> page;
};

TEST_F(TemplatePageTest, ListsTheTemplatesAndDownloadsEachOnlyOnce)
{
    seedTemplates({{"t-a", "甲模板"}, {"t-b", "乙模板"}});
    ASSERT_NO_FATAL_FAILURE(open());

    EXPECT_EQ(names(), (QStringList{QStringLiteral("甲模板"), QStringLiteral("乙模板")}));
    // The first row is selected on load, and so it is downloaded and previewed at once.
    EXPECT_EQ(selectedRow(), 0);
    expectState(true);
    EXPECT_EQ(methodsSent(), (std::vector<std::string>{"browmytemp", "downloadtemp"}));
    // The list request asks for every name on page 0 with temptype 2. The body is compared byte
    // for byte, trailing newline included.
    EXPECT_EQ(standIn->requests(standin::Service::Main, "/qu/browmytemp").at(0).body,
              "{\"name\":\"\",\"pageno\":0,\"temptype\":2}\n");
    EXPECT_EQ(bodiesOf("downloadtemp").at(0)["tempid"].asString(), "t-a");
    ASSERT_NE(page->fmViewCard1->Card(), nullptr);
    EXPECT_EQ(page->GetSelectedTemplate(), cardXml(QStringLiteral("甲模板")));

    forgetRequests();
    select(1);
    select(0);
    select(1);
    // Three selection changes send a single download, for t-b. Returning to row 0 and then row 1
    // again uses the tempdata already held in each row's mould.
    EXPECT_EQ(methodsSent(), std::vector<std::string>{"downloadtemp"});
    EXPECT_EQ(bodiesOf("downloadtemp").at(0)["tempid"].asString(), "t-b");
}

TEST_F(TemplatePageTest, AFailedDownloadShowsNothingAndIsTriedAgain)
{
    seedTemplates({{"t-a", "甲模板"}, {"t-b", "乙模板"}});
    dropNext("downloadtemp");
    ASSERT_NO_FATAL_FAILURE(open());
    // The dropped download leaves the row's tempdata empty, and no box reports it.
    EXPECT_TRUE(mould(0)->tempdata.isEmpty());
    EXPECT_TRUE(ui.boxes.shown.empty());

    // Nothing previewed: a template cannot be made from it.
    page->mnutempnewexsitsClick();
    // The menu handler is called directly and refuses with a warning, since row 0 has no data.
    EXPECT_EQ(ui.boxes.texts(), QStringList{QStringLiteral("请在模板列表选择一个模板")});
    EXPECT_EQ(ui.boxes.last().caption, QStringLiteral("提示"));
    EXPECT_EQ(ui.boxes.last().icon, ui::MsgIcon::Warning);

    select(1);
    forgetRequests();
    select(0);
    // Moving back to row 0 retries its failed download exactly once, and this time the preview
    // shows.
    EXPECT_EQ(bodiesOf("downloadtemp").size(), 1u);
    EXPECT_NE(page->fmViewCard1->Card(), nullptr);
}

TEST_F(TemplatePageTest, WithoutTemplatesTheHintShowsAndAFailedLoadKeepsTheState)
{
    seedTemplates({});
    ASSERT_NO_FATAL_FAILURE(open());
    expectState(false);
    EXPECT_EQ(page->Label5->Caption(), QStringLiteral("新建模板"));
    EXPECT_EQ(page->Label4->text(),
              QStringLiteral("你可以在这里制作公司名片模板,添加员工名片时直接调用此模板就可以了"));

    seedTemplates({{"t-a", "甲模板"}});
    click(page->Image7);
    expectState(true);
    EXPECT_EQ(names(), QStringList{QStringLiteral("甲模板")});

    // A load that brings nothing back empties the list but keeps the panels.
    dropNext("browmytemp");
    // The refresh's request is dropped.
    page->mnu_frushtempClick();
    EXPECT_TRUE(names().isEmpty());
    EXPECT_EQ(page->fmViewCard1->Card(), nullptr);
    expectState(true);
}

TEST_F(TemplatePageTest, ATemplateFromTheSelectedOneIsUploadedAddedAndSelected)
{
    seedTemplates({{"t-a", "甲模板"}});
    ASSERT_NO_FATAL_FAILURE(open());
    forgetRequests();

    QString started;
    // The designer records the XML it started from, to show it began with the selected template.
    whenModal<TfrmMakeTemp>([&started](TfrmMakeTemp *d) {
        ASSERT_TRUE(waitUntil([d] { return !d->Timer1->isActive(); }));
        started = d->TemplateXml;
        d->editTempName->setText(QStringLiteral("新模板"));
        d->Button_submit->click();
    });
    // "已有模板" starts the designer with the selected template's XML.
    click(page->Label2); // "已有模板"

    EXPECT_EQ(started, cardXml(QStringLiteral("甲模板")));
    EXPECT_EQ(methodsSent(), std::vector<std::string>{"addtemp"}); // no download of the new one
    const Json::Value add = bodiesOf("addtemp").at(0);
    EXPECT_EQ(add["name"].asString(), "新模板");
    // An uploaded template is sent with temptype 0 and tempclass 0, unlike the seeded ones with
    // temptype 2.
    EXPECT_EQ(add["temptype"].asInt(), 0);
    EXPECT_EQ(add["tempclass"].asInt(), 0);
    ASSERT_EQ(page->ListView1->topLevelItemCount(), 2);
    // The new row is appended at the end. It holds the uploaded XML and a tempid from the reply,
    // and is selected and previewed without any download.
    EXPECT_EQ(QString::fromStdString(add["tempdata"].asString()), mould(1)->tempdata);
    EXPECT_FALSE(mould(1)->tempid.isEmpty());
    EXPECT_EQ(names().last(), QStringLiteral("新模板"));
    EXPECT_EQ(selectedRow(), 1);
    EXPECT_NE(page->fmViewCard1->Card(), nullptr);
    EXPECT_TRUE(ui.boxes.shown.empty());
}

TEST_F(TemplatePageTest, AnUploadThatFailsChangesNothing)
{
    seedTemplates({});
    ASSERT_NO_FATAL_FAILURE(open());
    const QString file = cardFile(QStringLiteral("card.QUC"), cardXml(QStringLiteral("王五")));
    ui.files.choosePath(file);
    // The upload after "导入模板" is refused with code -1.
    refuseNext("addtemp");
    // The designer is answered before the import click opens it.
    submitDesigner(QStringLiteral("导入的"));
    click(page->Label1); // "导入模板"

    EXPECT_EQ(ui.boxes.texts(), QStringList{QStringLiteral("上载模板失败")});
    EXPECT_EQ(ui.boxes.last().caption, QStringLiteral("失败"));
    EXPECT_EQ(ui.boxes.last().icon, ui::MsgIcon::Warning);
    // The refused upload adds no row, and the page stays in the hint state.
    EXPECT_TRUE(names().isEmpty());
    expectState(false);
}

TEST_F(TemplatePageTest, ImportingACardFileStartsTheDesignerWithItsCard)
{
    seedTemplates({});
    ASSERT_NO_FATAL_FAILURE(open());
    const QString xml = cardXml(QStringLiteral("王五"));
    ui.files.choosePath(cardFile(QStringLiteral("wang.QUC"), xml));
    QString started;
    whenModal<TfrmMakeTemp>([&started](TfrmMakeTemp *d) {
        ASSERT_TRUE(waitUntil([d] { return !d->Timer1->isActive(); }));
        started = d->TemplateXml;
        d->editTempName->setText(QStringLiteral("王五的模板"));
        d->Button_submit->click();
    });
    page->mnutempinportClick();

    EXPECT_EQ(started, xml);
    // The import dialog offers .QUC, .QUT and all files, in that order.
    EXPECT_EQ(ui.files.shown.at(0).filter, QStringLiteral("QUC|*.QUC|QUT|*.QUT|ALL|*.*"));
    EXPECT_EQ(names(), QStringList{QStringLiteral("王五的模板")});
    expectState(true);
}

TEST_F(TemplatePageTest, FilesThatAreNoValidContainerAreRefused)
{
    seedTemplates({});
    ASSERT_NO_FATAL_FAILURE(open());
    forgetRequests();
    const QString good = cardFile(QStringLiteral("good.QUC"), cardXml(QStringLiteral("王五")));
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QByteArray flipped = bytes;
    // One byte near the end is flipped, so the container's content no longer matches its digest.
    flipped[flipped.size() - 3] = char(flipped[flipped.size() - 3] ^ 0x55);
    QByteArray wrongMagic = bytes;
    // The first byte is replaced, breaking the magic.
    wrongMagic[0] = 'X';

    struct Case {
        const char *what;
        QString path;
        const char *message;
    };
    const Case cases[] = {
        {"wrong magic", rawFile(QStringLiteral("magic.QUT"), wrongMagic), "无效的Tessel模板文件"},
        {"digest mismatch", rawFile(QStringLiteral("flip.QUT"), flipped), "无效的Tessel模板文件"},
        {"cut short", rawFile(QStringLiteral("short.QUT"), bytes.left(49)), "无效的Tessel模板文件"},
        {"missing", env().temp() + QStringLiteral("/none.QUT"), "无效的Tessel模板文件"},
        {"empty text", cardFile(QStringLiteral("empty.QUT"), QString()), "读取Tessel模板文件失败"},
    };
    for (const Case &c : cases) {
        ui.boxes.shown.clear();
        ui.files.choosePath(c.path);
        page->mnutempinportClick(); // no designer comes up: whenModal is not armed
        EXPECT_EQ(ui.boxes.texts(), QStringList{QString::fromUtf8(c.message)}) << c.what;
        EXPECT_EQ(ui.boxes.last().caption, QStringLiteral("提示")) << c.what;
    }
    // None of the refused files led to a request.
    EXPECT_TRUE(methodsSent().empty());
}

TEST_F(TemplatePageTest, DeletingAsksAndKeepsTheItemWhenRefused)
{
    seedTemplates({{"t-a", "甲模板"}, {"t-b", "乙模板"}});
    ASSERT_NO_FATAL_FAILURE(open());
    select(1);
    forgetRequests();

    // Answering No to the confirmation sends no delete.
    ui.boxes.answer(ui::MsgAnswer::No);
    click(page->Label7);
    EXPECT_EQ(ui.boxes.last().text, QStringLiteral("您确定要删除模板[ 乙模板 ]吗？"));
    EXPECT_EQ(ui.boxes.last().icon, ui::MsgIcon::Warning);
    EXPECT_TRUE(methodsSent().empty());

    // A refused delete shows "删除失败" and keeps both rows.
    refuseNext("deletetemp");
    ui.boxes.answer(ui::MsgAnswer::Yes);
    click(page->Label7);
    EXPECT_EQ(ui.boxes.last().text, QStringLiteral("删除失败"));
    EXPECT_EQ(names().size(), 2);
    EXPECT_EQ(selectedRow(), 0); // the first is selected after either outcome

    select(1);
    ui.boxes.answer(ui::MsgAnswer::Yes);
    click(page->Label7);
    // The delete is sent with the selected row's tempid.
    EXPECT_EQ(bodiesOf("deletetemp").back()["tempid"].asString(), "t-b");
    EXPECT_EQ(names(), QStringList{QStringLiteral("甲模板")});
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_NE(page->fmViewCard1->Card(), nullptr); // item 0 previewed again
    expectState(true);

    ui.boxes.answer(ui::MsgAnswer::Yes);
    // Deleting the last template empties the list and preview and switches to the hint state.
    click(page->Label7);
    EXPECT_TRUE(names().isEmpty());
    EXPECT_EQ(page->fmViewCard1->Card(), nullptr);
    expectState(false);

    ui.boxes.shown.clear();
    // With no row left, the menu item shows its hint instead of asking.
    page->mnutempdeleteClick();
    EXPECT_EQ(ui.boxes.texts(), QStringList{QStringLiteral("请再模板列表选择一个要删除的模板")});
}

} // namespace
