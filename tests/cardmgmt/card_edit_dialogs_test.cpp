// The card making and editing dialogs, opened from the card page on 研发部: making cards from a
// chosen template (or a blank card) into the local library, editing a local card and a server
// card, and the card files both dialogs open and save.
#include "card/uCardFile.h"
#include "card/uCardSideView.h"
#include "card/ufmCard.h"
#include "card_page_fixture.h"
#include "cardmgmt/ufrmMakeCard.h"
#include "cardmgmt/ufrmMakeTemp.h"
#include "cardmgmt/ufrmTempate.h"
#include "cardmgmt/ufrmUpdateCard.h"
#include "common/FaultInjection.h"
#include "core/udm_com.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace
{

const QString kAlias = QStringLiteral("示例科技有限公司的Tessel");

class CardEditDialogsTest : public CardPageTest
{
  public:
    void openRd()
    {
        ASSERT_NO_FATAL_FAILURE(open());
        rd = child(page->RootNode(), QStringLiteral("研发部"));
        select(rd);
        forgetRequests();
    }

    // The chooser: picks its first template, or closes without a choice.
    static void answerChooser(bool pick)
    {
        whenModal<TfrmTempate>([pick](TfrmTempate *d) {
            ASSERT_TRUE(waitUntil([d] { return !d->Timer1->isActive() && !d->WaitForm; }));
            if (pick)
                d->BitBtn1->click();
            else
                d->close();
        });
    }

    static void waitForCard(TCardEditDialog *d)
    {
        ASSERT_TRUE(waitUntil([d] { return !d->Timer1->isActive() && d->fmCard1->Card(); }));
    }

    static QString editorXml(TCardEditDialog *d)
    {
        QString xml;
        EXPECT_EQ(d->fmCard1->GetCardXml(true, xml), 0);
        return xml;
    }

    // (name, status, alias, department) of the local card rows, by name.
    QStringList localRows()
    {
        QStringList out;
        auto q = library->ADOConnection1.query(QStringLiteral(
            "select fsName, fnStatus, fsAlias, fsUserID from tblcardlib order by fsName"));
        while (q.next())
            out << q.text(0) + QLatin1Char('|') + q.text(1) + QLatin1Char('|') + q.text(2) +
                       QLatin1Char('|') + q.text(3);
        return out;
    }

    QString filePath(const QString &name) { return env().temp() + QLatin1Char('/') + name; }

    static QString readCardFileText(const QString &path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray bytes;
        EXPECT_GE(ReadCardFile(f, bytes), 0);
        return QString::fromUtf8(bytes);
    }

    TCardTreeNode *rd = nullptr;
};

TEST_F(CardEditDialogsTest, CardsAreMadeFromTheChosenTemplateIntoTheLocalLibrary)
{
    ASSERT_NO_FATAL_FAILURE(openRd());
    answerChooser(true);
    bool closed = false;
    whenModal<TfrmMakeCard>([this, &closed](TfrmMakeCard *d) {
        ASSERT_NO_FATAL_FAILURE(waitForCard(d));
        EXPECT_EQ(d->windowTitle(), QStringLiteral("制作Tessel"));
        EXPECT_EQ(Tdm_com::ParseCardInfo(d->TemplateXml).name, QStringLiteral("姓名"));
        EXPECT_EQ(methodsSent(), (std::vector<std::string>{"browmytemp", "downloadtemp"}));

        // The template as it stands, then a card of its own, answered Yes and then No.
        ui.boxes.answer(ui::MsgAnswer::Yes);
        d->Button_submit->click();
        EXPECT_EQ(ui.boxes.last().text, QStringLiteral("保存Tessel成功！是否继续制作？"));
        EXPECT_EQ(ui.boxes.last().caption, QStringLiteral("提示"));
        EXPECT_EQ(ui.boxes.last().icon, ui::MsgIcon::Question);
        EXPECT_EQ(ui.boxes.last().buttons, ui::MsgButtons::YesNo);
        EXPECT_TRUE(d->CardsMade);
        EXPECT_EQ(Tdm_com::ParseCardInfo(editorXml(d)).name, QStringLiteral("姓名"));

        d->fmCard1->LoadCard(cardXml(QStringLiteral("孙八")));
        ui.boxes.answer(ui::MsgAnswer::No);
        d->Button_submit->click();
        closed = !d->isVisible();
    });
    page->menu_e_newcardClick();

    EXPECT_TRUE(closed);
    EXPECT_EQ(NewCardDeptNode, nullptr);
    EXPECT_EQ(localRows(),
              (QStringList{QStringLiteral("姓名|3|") + kAlias + QStringLiteral("|d-rd"),
                           QStringLiteral("孙八|3|") + kAlias + QStringLiteral("|d-rd")}));
    // The department was loaded again and shows the new cards.
    EXPECT_EQ(page->TreeView1->currentItem(), rd);
    EXPECT_NE(child(rd, QStringLiteral("孙八")), nullptr);
    EXPECT_NE(child(rd, QStringLiteral("姓名")), nullptr);
}

TEST_F(CardEditDialogsTest, WithoutATemplateABlankCardIsCheckedAndAFailedStoreStillCounts)
{
    ASSERT_NO_FATAL_FAILURE(openRd());
    const int cardsBefore = rd->childCount();
    answerChooser(false);
    whenModal<TfrmMakeCard>([this](TfrmMakeCard *d) {
        ASSERT_NO_FATAL_FAILURE(waitForCard(d));
        EXPECT_TRUE(d->TemplateXml.isEmpty());
        EXPECT_EQ(d->fmCard1->Card()->GetSideCount(), 1);
        // Shortened to the work area, the editor keeps its height and the box scrolls.
        EXPECT_LE(d->height(), d->screen()->availableGeometry().height());
        EXPECT_GE(d->fmCard1->height(), 560);

        d->Button_createSide->click();
        d->Button_createSide->click();
        EXPECT_EQ(d->fmCard1->Card()->GetSideCount(), 2);
        d->Button_reset->click();
        EXPECT_EQ(d->fmCard1->Card()->GetSideCount(), 1);

        // A blank card does not pass; nothing is stored and the dialog stays.
        d->Button_submit->click();
        ASSERT_EQ(ui.boxes.shown.size(), 1u);
        EXPECT_EQ(ui.boxes.last().caption, QStringLiteral("提示"));
        EXPECT_EQ(ui.boxes.last().icon, ui::MsgIcon::Warning);
        EXPECT_FALSE(d->CardsMade);
        EXPECT_TRUE(d->isVisible());

        // A name longer than the library's column cannot be stored.
        d->fmCard1->LoadCard(cardXml(QString(256, QLatin1Char('x'))));
        ui.boxes.answer(ui::MsgAnswer::No);
        d->Button_submit->click();
        EXPECT_EQ(ui.boxes.last().text, QStringLiteral("保存Tessel失败！是否继续制作？"));
        EXPECT_EQ(ui.boxes.last().icon, ui::MsgIcon::Warning);
        EXPECT_TRUE(d->CardsMade);
    });
    page->menu_e_newcardClick();
    EXPECT_TRUE(localRows().isEmpty());
    EXPECT_EQ(rd->childCount(), cardsBefore);
}

TEST_F(CardEditDialogsTest, ALocalCardIsEditedLocallyAndWaitsForReviewAgain)
{
    const QString id =
        addLocalCard(QStringLiteral("赵敏"), CardStatusAwaitingUpload, QStringLiteral("d-rd"));
    ASSERT_NO_FATAL_FAILURE(openRd());
    TCardTreeNode *node = child(rd, QStringLiteral("赵敏"));
    select(node);
    forgetRequests();

    whenModal<TfrmUpdateCard>([this](TfrmUpdateCard *d) {
        ASSERT_NO_FATAL_FAILURE(waitForCard(d));
        EXPECT_EQ(d->windowTitle(), QStringLiteral("修改Tessel"));
        EXPECT_EQ(d->LoadedXml, cardXml(QStringLiteral("赵敏")));
        EXPECT_TRUE(methodsSent().empty()); // the record held the card
        d->fmCard1->LoadCard(cardXml(QStringLiteral("赵敏改"), QStringLiteral("13900000000")));
        d->Button_submit->click();
        EXPECT_TRUE(d->Submitted);
    });
    page->menu_e_updatecardClick();

    EXPECT_TRUE(methodsSent().empty());
    EXPECT_EQ(ui.boxes.texts(), QStringList{QStringLiteral("修改成功")});
    EXPECT_EQ(ui.boxes.last().caption, QStringLiteral("成功"));
    EXPECT_EQ(node->text(0), QStringLiteral("赵敏改"));
    // The library puts a changed card back to review; the row says the same, so it cannot be
    // uploaded unreviewed.
    EXPECT_EQ(localRows(), QStringList{QStringLiteral("赵敏改|3|赵敏|d-rd")});
    EXPECT_EQ(node->Card()->status, CardStatusAwaitingReview);
    EXPECT_EQ(node->Card()->cardid, id);
    EXPECT_EQ(node->Card()->mobile, QStringLiteral("13900000000"));
    EXPECT_EQ(UpdateCardNode, nullptr);
}

// Closing these dialogs throws the card being drawn away: Escape clears the card's selection and
// closes nothing, wherever the focus is; the close button still closes.
TEST_F(CardEditDialogsTest, EscapeNeverClosesADialogHoldingACardBeingDrawn)
{
    addLocalCard(QStringLiteral("赵敏"), CardStatusAwaitingUpload, QStringLiteral("d-rd"));
    ASSERT_NO_FATAL_FAILURE(openRd());
    select(child(rd, QStringLiteral("赵敏")));
    const QStringList before = localRows();

    int tried = 0;
    const auto pressEscape = [&](TCardEditDialog *d, QWidget *field) {
        ASSERT_NO_FATAL_FAILURE(waitForCard(d));
        d->fmCard1->LoadCard(cardXml(QStringLiteral("钱七"), QStringLiteral("13800000000")));
        const QString drawn = editorXml(d);
        TCardSideView *side = nullptr;
        for (QWidget *w : d->findChildren<QWidget *>())
            if (auto *view = dynamic_cast<TCardSideView *>(w); view && view->isVisible())
                side = view;
        ASSERT_NE(side, nullptr);
        QTest::keyClick(side, Qt::Key_A, Qt::ControlModifier);
        ASSERT_FALSE(d->fmCard1->Card()->Selection.isEmpty());

        QTest::keyClick(side, Qt::Key_Escape);
        EXPECT_TRUE(d->fmCard1->Card()->Selection.isEmpty());
        QTest::keyClick(side, Qt::Key_Escape); // nothing selected now
        for (QWidget *w :
             {static_cast<QWidget *>(d), static_cast<QWidget *>(d->Button_submit), field}) {
            if (!w)
                continue;
            w->setFocus();
            QTest::keyClick(w, Qt::Key_Escape);
        }
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(editorXml(d), drawn);
        ++tried;
        const QPoint close = d->CloseBtnImage->rect().center();
        QTest::mouseClick(d->CloseBtnImage, Qt::LeftButton, Qt::NoModifier, close);
        EXPECT_FALSE(d->isVisible());
        if (d->isVisible())
            d->reject(); // a failure above ends the test rather than its wait
    };

    whenModal<TfrmUpdateCard>([&](TfrmUpdateCard *d) { pressEscape(d, nullptr); });
    page->menu_e_updatecardClick();
    select(rd);
    answerChooser(true);
    whenModal<TfrmMakeCard>([&](TfrmMakeCard *d) { pressEscape(d, nullptr); });
    page->menu_e_newcardClick();
    TemplateText.clear();
    whenModal<TfrmMakeTemp>([&](TfrmMakeTemp *d) { pressEscape(d, d->editTempName); });
    const TDesignedTemplate designed = RunTemplateDesigner(page.get());

    EXPECT_EQ(tried, 3);
    EXPECT_FALSE(designed.Submitted);
    EXPECT_TRUE(ui.boxes.texts().isEmpty());
    EXPECT_EQ(localRows(), before);
}

TEST_F(CardEditDialogsTest, AServerCardIsFetchedOnceAndSentBack)
{
    ASSERT_NO_FATAL_FAILURE(openRd());
    TCardTreeNode *node = child(rd, QStringLiteral("张三"));
    select(node);
    ASSERT_TRUE(node->Card()->data.isEmpty());
    forgetRequests();

    QString sent;
    whenModal<TfrmUpdateCard>([this, &sent](TfrmUpdateCard *d) {
        ASSERT_NO_FATAL_FAILURE(waitForCard(d));
        EXPECT_EQ(methodsSent(), std::vector<std::string>{"downcard_g"});
        EXPECT_EQ(bodiesOf("downcard_g").at(0)["cardid"].asString(), "c-zhang");
        EXPECT_EQ(bodiesOf("downcard_g").at(0)["type"].asInt(), 0);
        EXPECT_FALSE(UpdateCardNode->Card()->data.isEmpty());
        forgetRequests();
        sent = editorXml(d);
        d->Button_submit->click();
    });
    page->menu_e_updatecardClick();

    EXPECT_EQ(methodsSent(), (std::vector<std::string>{"updatecard_g", "checkcard_g"}));
    const Json::Value update = bodiesOf("updatecard_g").at(0);
    EXPECT_EQ(update["cardid"].asString(), "c-zhang");
    EXPECT_EQ(QString::fromStdString(update["carddata"].asString()), sent);
    EXPECT_EQ(update["type"].asInt(), 0);
    EXPECT_EQ(ui.boxes.texts(), QStringList{QStringLiteral("修改成功")});
    EXPECT_EQ(node->Card()->status, 0); // a server card keeps its status
    EXPECT_EQ(node->Card()->data, sent);
    EXPECT_TRUE(localRows().isEmpty());
}

TEST_F(CardEditDialogsTest, EditingRefusalsAndFailures)
{
    reseed([](Json::Value &s) {
        s["cards"][1]["status"] = 21;
        s["cards"][1]["departid"] = "d-rd";
    });
    ASSERT_NO_FATAL_FAILURE(openRd());

    // A withdrawn card is not opened.
    select(child(rd, QStringLiteral("李四")));
    page->menu_e_updatecardClick();
    EXPECT_EQ(ui.boxes.texts(), QStringList{QStringLiteral("名片已经撤销分发，不可修改")});

    // A refused change says so and leaves the card as it was.
    TCardTreeNode *zhang = child(rd, QStringLiteral("张三"));
    select(zhang);
    organisation->failNext("updatecard_g", 1);
    whenModal<TfrmUpdateCard>([](TfrmUpdateCard *d) {
        ASSERT_NO_FATAL_FAILURE(waitForCard(d));
        d->fmCard1->LoadCard(cardXml(QStringLiteral("张三丰")));
        d->Button_submit->click();
    });
    ui.boxes.shown.clear();
    page->menu_e_updatecardClick();
    EXPECT_EQ(ui.boxes.texts(), QStringList{QStringLiteral("修改名片失败")});
    EXPECT_EQ(ui.boxes.last().caption, QStringLiteral("失败"));
    EXPECT_EQ(zhang->text(0), QStringLiteral("张三"));

    // A card that is neither local nor on the server leaves the editor empty; "重新制作" then
    // gives a blank card, and closing sends nothing.
    zhang->Card()->data.clear();
    reseed([](Json::Value &s) { s["cards"] = Json::Value(Json::arrayValue); });
    forgetRequests();
    whenModal<TfrmUpdateCard>([this](TfrmUpdateCard *d) {
        ASSERT_TRUE(waitUntil([d] { return !d->Timer1->isActive(); }));
        EXPECT_EQ(ui.boxes.texts(), QStringList{QStringLiteral("获取Tessel数据失败")});
        EXPECT_EQ(ui.boxes.last().caption, QStringLiteral("失败"));
        EXPECT_EQ(d->fmCard1->Card(), nullptr);
        d->Button_reset->click();
        ASSERT_NE(d->fmCard1->Card(), nullptr);
        EXPECT_EQ(d->fmCard1->Card()->GetSideCount(), 1);
        d->close();
    });
    ui.boxes.shown.clear();
    page->menu_e_updatecardClick();
    EXPECT_EQ(methodsSent(), std::vector<std::string>{"downcard_g"});
}

TEST_F(CardEditDialogsTest, CardFilesAreOpenedAndSavedWithoutLosingTheOldFile)
{
    ASSERT_NO_FATAL_FAILURE(openRd());
    const QString target = filePath(QStringLiteral("card.QUC"));
    const QString old = cardXml(QStringLiteral("旧卡"));
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(WriteCardFile(f, old.toUtf8()));
    }
    const QString bad = filePath(QStringLiteral("bad.QUC"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a card file");
    }

    answerChooser(true);
    whenModal<TfrmMakeCard>([&](TfrmMakeCard *d) {
        ASSERT_NO_FATAL_FAILURE(waitForCard(d));
        d->fmCard1->LoadCard(cardXml(QStringLiteral("孙八")));
        const QString drawn = editorXml(d);

        // Replacing asks first; Cancel keeps the file.
        ui.files.choosePath(target);
        ui.boxes.answer(ui::MsgAnswer::Cancel);
        d->Button_save->click();
        EXPECT_EQ(ui.boxes.last().text, QStringLiteral("文件已经存在！是否覆盖？"));
        EXPECT_EQ(ui.boxes.last().caption, QString());
        EXPECT_EQ(ui.boxes.last().buttons, ui::MsgButtons::OkCancel);
        EXPECT_EQ(ui.files.shown.back().filter, QStringLiteral("QUC|*.QUC"));
        EXPECT_EQ(readCardFileText(target), old);

        // A write that falls short keeps the old file whole.
        ui.files.choosePath(target);
        ui.boxes.answer(ui::MsgAnswer::Ok);
        {
            ScopedFileSizeLimit full(64);
            d->Button_save->click();
        }
        EXPECT_EQ(ui.boxes.last().text, QStringLiteral("保存文件失败"));
        EXPECT_EQ(readCardFileText(target), old);

        ui.files.choosePath(target);
        ui.boxes.answer(ui::MsgAnswer::Ok);
        d->Button_save->click();
        EXPECT_EQ(readCardFileText(target), drawn);

        // A file that is no container changes nothing; a card file opens into the editor, and
        // "重新制作" still goes back to the template.
        ui.boxes.shown.clear();
        d->fmCard1->LoadCard(cardXml(QStringLiteral("周九")));
        ui.files.choosePath(bad);
        d->Button_open->click();
        EXPECT_EQ(ui.boxes.texts(), QStringList{QStringLiteral("无效的Tessel文件")});
        EXPECT_EQ(Tdm_com::ParseCardInfo(editorXml(d)).name, QStringLiteral("周九"));
        ui.files.choosePath(target);
        d->Button_open->click();
        EXPECT_EQ(Tdm_com::ParseCardInfo(editorXml(d)).name, QStringLiteral("孙八"));
        d->Button_reset->click();
        EXPECT_EQ(Tdm_com::ParseCardInfo(editorXml(d)).name, QStringLiteral("姓名"));

        // Without a card there is nothing to save; the box has no icon.
        d->fmCard1->ClearCard();
        ui.boxes.shown.clear();
        const size_t dialogs = ui.files.shown.size();
        d->Button_save->click();
        ASSERT_EQ(ui.boxes.shown.size(), 1u);
        EXPECT_EQ(ui.boxes.last().icon, ui::MsgIcon::None);
        EXPECT_EQ(ui.files.shown.size(), dialogs);
        d->close();
    });
    page->menu_e_newcardClick();
    EXPECT_TRUE(localRows().isEmpty());
}

} // namespace
