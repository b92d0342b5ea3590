// The card editor as the card dialogs host it and as its user works in it: a card made from the
// palette with the dialogs answered, edited in the property frames, given a back side, and turned
// into card XML.
#include "EditorTestUtil.h"
#include "card/mNumEdit.h"
#include "card/uCarImage.h"
#include "card/uCarLine.h"
#include "card/uCardScrollBox.h"
#include "card/ufmLine.h"
#include "card/ufmLogo.h"
#include "card/ufmSide.h"
#include "card/ufmText.h"
#include "common/Screenshots.h"
#include "core/Udefinedata.h"
#include "core/Uutil.h"
#include "core/uformBase.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace cardtest;

namespace
{

// Items store their text as code-page-936 bytes. This turns them back into a QString so they can
// be compared with the Chinese literals.
QString str(const QByteArray &gbkText)
{
    return quillet::platform::fromCodePage936(gbkText);
}

// A PNG of w x h padded with zero bytes to exactly `size` bytes (decoders stop at its end).
QByteArray pngOfSize(qint64 size, int w = 8, int h = 8)
{
    QByteArray bytes = pictureBytes(w, h);
    EXPECT_LE(bytes.size(), size);
    // Zero bytes fill the picture up to an exact length, so the 204800-byte limit can be reached
    // to the byte. For example, pngOfSize(104800) is 104800 bytes whatever the encoder produced.
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

// Unlike the document test, this helper goes through SetItemText and also places the item at a
// pixel position.
TCardText *addText(TCardSide *side, int kind, const QString &text, int left, int top)
{
    auto *t = side->AddItem(std::make_unique<TCardText>());
    t->Kind = kind;
    t->SetItemText(gbk(text));
    t->SetLeftPx(left);
    t->SetTopPx(top);
    return t;
}

// Position and size are set before the bytes are loaded, so the picture arrives in a box that is
// already fixed.
TCarImage *addPicture(TCardSide *side, int kind, const QByteArray &bytes, QRect px)
{
    auto *p = side->AddItem(std::make_unique<TCarImage>());
    p->Kind = kind;
    p->SetLeftPx(px.x());
    p->SetTopPx(px.y());
    p->SetWidthPx(px.width());
    p->SetHeightPx(px.height());
    p->LoadPicture(bytes, false);
    return p;
}

} // namespace

TEST(CardEditor, NewCardHasOneWhiteFrontSideShownInTheSideFrame)
{
    EditorHost host;
    TfmCard &e = host.editor;
    EXPECT_EQ(e.Card(), nullptr) << "no card before NewCard";
    EXPECT_EQ(e.Dpi, 115);

    // ClearCard is allowed with no card present. The zoom is set before NewCard so the new side is
    // built at 115 dpi.
    e.ClearCard();
    e.SetZoom(1.2);
    e.NewCard();
    ASSERT_EQ(host.card()->GetSideCount(), 1);
    TCardSide *front = host.side();
    EXPECT_EQ(front->SideNo, 1);
    EXPECT_EQ(front->BackColor, 0xFFFFFF);
    EXPECT_DOUBLE_EQ(front->WidthMm, 90);
    EXPECT_DOUBLE_EQ(front->HeightMm, 55);
    EXPECT_EQ(front->Dpi, 115);
    EXPECT_EQ(front->Window()->parentWidget(), e.Panel10);
    EXPECT_EQ(e.CurrentFrame, e.fmSide1);
    EXPECT_TRUE(e.fmSide1->isVisible());
    EXPECT_EQ(e.fmSide1->quNumberEdit1->text(), QStringLiteral("90.00"));
    EXPECT_EQ(e.fmSide1->quNumberEdit2->text(), QStringLiteral("55.00"));
    EXPECT_FALSE(e.fmSide1->Button1->isVisible()) << "no delete button on the front side";

    // Zoom changes reach both the editor and the card: 1.5 gives 144 dpi, and going back to 1.2
    // gives 115 again.
    e.SetZoom(1.5);
    EXPECT_EQ(e.Dpi, 144);
    EXPECT_EQ(host.card()->Dpi, 144);
    e.SetZoom(1.2);
    EXPECT_EQ(e.Dpi, 115) << "truncated, not rounded to 116";

    // After ClearCard, GetCardXml reports 100 and does not write to its output argument. The side
    // frame is hidden so it holds no pointer into the freed card.
    e.ClearCard();
    EXPECT_EQ(e.Card(), nullptr);
    EXPECT_FALSE(e.fmSide1->isVisible()) << "no frame stays bound to a freed card";
    QString xml = QStringLiteral("untouched");
    EXPECT_EQ(e.GetCardXml(true, xml), 100);
    EXPECT_EQ(xml, QStringLiteral("untouched"));
}

// AddBackSide adds at most one side, and only the call that adds it fires the editor's OnChange
// with code 1. The back keeps the 90 mm default even after the front was widened to 100 mm, and it
// sits 10 px below the front. The side frame then binds to it and shows the delete button.
TEST(CardEditor, BackSideIsAddedOnceAndDeletedFromItsFrame)
{
    EditorHost host;
    TfmCard &e = host.editor;
    int changes = 0;
    e.OnChange = [&](QObject *sender, int code) { changes += sender == &e && code == 1; };
    e.NewCard();
    host.card()->SetSideWidthMm(100);

    e.AddBackSide();
    ASSERT_EQ(host.card()->GetSideCount(), 2);
    EXPECT_EQ(changes, 1);
    TCardSide *back = host.side(1);
    EXPECT_EQ(back->SideNo, 2);
    EXPECT_DOUBLE_EQ(back->WidthMm, 90) << "a new side keeps its own default size";
    EXPECT_EQ(back->Top(), host.side(0)->Top() + host.side(0)->Height() + 10);
    EXPECT_EQ(e.fmSide1->BoundSide(), back);
    EXPECT_TRUE(e.fmSide1->Button1->isVisible());

    e.AddBackSide();
    EXPECT_EQ(host.card()->GetSideCount(), 2) << "two sides, not three";
    EXPECT_EQ(changes, 1) << "the second call fires nothing";

    // Deleting from the frame shrinks Panel10 to the front's height and rebinds the frame to the
    // front, where the delete button is hidden.
    QTest::mouseClick(e.fmSide1->Button1, Qt::LeftButton);
    ASSERT_EQ(host.card()->GetSideCount(), 1);
    EXPECT_EQ(e.Panel10->height(), host.side()->Height()) << "the host panel fits the front";
    EXPECT_EQ(e.fmSide1->BoundSide(), host.side()) << "the side frame moves to the front";
    EXPECT_FALSE(e.fmSide1->Button1->isVisible());

    e.DeleteBackSide();
    EXPECT_EQ(host.card()->GetSideCount(), 1) << "the last side is never deleted";
}

// Done when: a new card from the palette with scripted dialogs, edited in the property frames,
// with a back side added and deleted, and its card XML.
TEST(CardEditor, MakesATwoSidedCardFromThePaletteAndEditsIt)
{
    EditorHost host;
    TfmCard &e = host.editor;
    e.ClearCard();
    e.SetZoom(1.2);
    e.NewCard();

    // A name through the one-text dialog, at the name button's place.
    host.modals.answer([&](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("请输入姓名"));
        EXPECT_FALSE(e.Panel1->isEnabled()) << "the palette waits while the dialog is open";
        return typeText(QStringLiteral("张三"))(d);
    });
    host.press("suiImageButton4");
    EXPECT_TRUE(e.Panel1->isEnabled());
    TCardText *name = host.text(101);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(str(name->Text), QStringLiteral("张三"));
    // A new name is placed at (40, 140), becomes the only selected item, and brings up the text
    // frame labelled with its kind.
    EXPECT_EQ(name->LeftPx, 40);
    EXPECT_EQ(name->TopPx, 140);
    EXPECT_EQ(host.card()->Selection, QList<TCardItem *>{name});
    EXPECT_EQ(e.CurrentFrame, e.fmText1);
    EXPECT_EQ(e.fmText1->Label9->text(), QStringLiteral("姓名"));

    // An address with the offered Chinese label and a value typed with blanks around it.
    host.modals.answer([](QDialog &d) {
        EXPECT_EQ(d.objectName(), QStringLiteral("frm2Items"));
        // The prefix field offers the Chinese label; the value is typed with blanks around it.
        EXPECT_EQ(dynamic_cast<TPrefixValueDialog &>(d).Edit1->text(), QStringLiteral("地址:"));
        return typeValue(QStringLiteral("  北京市海淀区中关村大街1号 "))(d);
    });
    host.press("suiImageButton6");
    TCardText *label = host.text(100);
    TCardText *address = host.text(131);
    ASSERT_NE(label, nullptr);
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(str(label->Text), QStringLiteral("地址:"));
    // The label lands at (188, 106) and the value starts 5 px after the label's width on the same
    // row. The value is stored trimmed, and the two items point at each other through LabelItem
    // and ValueItem.
    EXPECT_EQ(label->LeftPx, 188);
    EXPECT_EQ(label->TopPx, 106);
    EXPECT_GT(label->WidthPx, 0);
    // The width edit shows the value item's width in millimetres with two decimals, so the frame
    // is bound to the address rather than the label.
    EXPECT_EQ(e.fmText1->quNumberEdit3->text(),
              TquNumberEdit::FormatWithMask(QStringLiteral("0.00"), address->WidthMm));
    EXPECT_EQ(address->LeftPx, 188 + label->Width() + 5);
    EXPECT_EQ(address->TopPx, 106);
    EXPECT_EQ(str(address->Text), QStringLiteral("北京市海淀区中关村大街1号"));
    EXPECT_EQ(label->ValueItem, address);
    EXPECT_EQ(address->LabelItem, label);
    EXPECT_EQ(host.card()->Selection.size(), 2);

    // The name's font and position through its property frame.
    host.click(name);
    ASSERT_EQ(e.CurrentFrame, e.fmText1);
    QComboBox *font = e.fmText1->ComboBox1;
    font->setFocus();
    SelectComboText(font, QStringLiteral("宋体"));
    // Down in the focused combo box moves to the next font, and the item's FontName follows the
    // combo's current text.
    QTest::keyClick(font, Qt::Key_Down); // the user picks the next font: 微软雅黑 -> 黑体
    EXPECT_EQ(str(name->FontName), font->currentText());
    TquNumberEdit *x = e.fmText1->quNumberEdit1;
    x->setFocus();
    x->selectAll();
    // The typed value is committed on Return: XMm becomes 12.5 and the edit reformats it as
    // "12.50".
    QTest::keyClicks(x, QStringLiteral("12.5"));
    QTest::keyClick(x, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(name->XMm, 12.5);
    EXPECT_EQ(x->text(), QStringLiteral("12.50"));

    // A back side, where the address label is English.
    e.AddBackSide();
    host.modals.answer(typeText(QStringLiteral("Zhang San")));
    host.press("suiImageButton4");
    host.modals.answer(typeValue(QStringLiteral("No. 1 Zhongguancun Street")));
    host.press("suiImageButton6");
    EXPECT_EQ(str(host.text(100, 1)->Text), QStringLiteral("Addr:"));
    EXPECT_EQ(host.items(131, 0).size(), 1u) << "the palette adds to the side that is current";

    QString xml;
    // Strict output fails with 104 while neither a mobile nor an e-mail exists. After
    // suiImageButton10 adds a value, the same call returns 0 and the XML holds both sides' names.
    EXPECT_EQ(e.GetCardXml(true, xml), 104) << "no mobile and no e-mail";
    host.modals.answer(typeValue(QStringLiteral("13800000000")));
    host.press("suiImageButton10");
    ASSERT_EQ(e.GetCardXml(true, xml), 0);
    EXPECT_TRUE(xml.contains(QStringLiteral("张三")));
    EXPECT_TRUE(xml.contains(QStringLiteral("Zhang San")));

    // The XML loads back as the same two-sided card.
    TfmCard reopened;
    // Loading the XML into a separate editor rebuilds both sides with the same item counts and
    // binds its side frame to the front.
    reopened.LoadCard(xml);
    ASSERT_EQ(reopened.Card()->GetSideCount(), 2);
    EXPECT_EQ(reopened.Card()->Sides[0]->GetItemCount(), host.side(0)->GetItemCount());
    EXPECT_EQ(reopened.Card()->Sides[1]->GetItemCount(), host.side(1)->GetItemCount());
    EXPECT_EQ(reopened.CurrentFrame, reopened.fmSide1);
    EXPECT_EQ(reopened.fmSide1->BoundSide(), reopened.Card()->Sides[0]);

    // Once the back is deleted through its frame, non-strict output loads as a one-sided card.
    e.ShowSideFrame(host.side(1));
    QTest::mouseClick(e.fmSide1->Button1, Qt::LeftButton);
    QString front;
    ASSERT_EQ(e.GetCardXml(false, front), 0);
    TfmCard oneSided;
    oneSided.LoadCard(front);
    EXPECT_EQ(oneSided.Card()->GetSideCount(), 1);
}

// GetCardXml returns the document's validation codes, 100 even when no card exists, and leaves its
// output argument untouched on any nonzero code. The picture sums are 100000 + 104801 = 204801,
// which fails, and 100000 + 104800 = 204800, which passes. The 50000-byte kind 205 picture is not
// counted.
TEST(CardEditor, GetCardXmlGivesTheValidationCodes)
{
    struct Case {
        const char *what;
        std::function<void(TfmCard &)> make;
        bool strict;
        int code;
    } cases[] = {
        {"no card", [](TfmCard &) {}, false, 100},
        {"an empty card writes nothing", [](TfmCard &e) { e.NewCard(); }, false, 100},
        {"no name",
         [](TfmCard &e) {
             e.NewCard();
             addText(e.Card()->Sides[0], 179, QStringLiteral("13800000000"), 10, 10);
         },
         false, 101},
        {"strict without mobile or e-mail",
         [](TfmCard &e) {
             e.NewCard();
             addText(e.Card()->Sides[0], 101, QStringLiteral("张三"), 10, 10);
         },
         true, 104},
        {"the same card, not strict",
         [](TfmCard &e) {
             e.NewCard();
             addText(e.Card()->Sides[0], 101, QStringLiteral("张三"), 10, 10);
         },
         false, 0},
        {"strict with an e-mail",
         [](TfmCard &e) {
             e.NewCard();
             addText(e.Card()->Sides[0], 101, QStringLiteral("张三"), 10, 10);
             addText(e.Card()->Sides[0], 133, QStringLiteral("z@example.com"), 10, 30);
         },
         true, 0},
        {"pictures of 204,801 bytes together",
         [&](TfmCard &e) {
             e.NewCard();
             e.AddBackSide();
             addText(e.Card()->Sides[0], 101, QStringLiteral("张三"), 10, 10);
             addPicture(e.Card()->Sides[0], 202, pngOfSize(100000), {10, 40, 30, 30});
             addPicture(e.Card()->Sides[1], 203, pngOfSize(104801), {0, 0, 50, 50});
         },
         false, -201},
        {"204,800 bytes pass; portraits do not count",
         [&](TfmCard &e) {
             e.NewCard();
             e.AddBackSide();
             addText(e.Card()->Sides[0], 101, QStringLiteral("张三"), 10, 10);
             addText(e.Card()->Sides[1], 179, QStringLiteral("13800000000"), 10, 10);
             addPicture(e.Card()->Sides[0], 202, pngOfSize(100000), {10, 40, 30, 30});
             addPicture(e.Card()->Sides[1], 204, pngOfSize(104800), {0, 0, 50, 50});
             addPicture(e.Card()->Sides[1], 205, pngOfSize(50000), {60, 0, 30, 30});
         },
         true, 0},
    };
    for (const Case &c : cases) {
        TfmCard e;
        c.make(e);
        QString xml = QStringLiteral("kept");
        EXPECT_EQ(e.GetCardXml(c.strict, xml), c.code) << c.what;
        if (c.code != 0)
            EXPECT_EQ(xml, QStringLiteral("kept")) << c.what;
        else
            EXPECT_TRUE(xml.startsWith(QLatin1Char('<'))) << c.what;
    }
}

TEST(CardEditor, PaletteEdgeCases)
{
    EditorHost host;
    TfmCard &e = host.editor;
    e.NewCard();

    // Cancelling adds nothing and leaves the selection cleared.
    TCardText *old = addText(host.side(), 102, QStringLiteral("示例科技"), 10, 10);
    host.side()->SelectItem(old);
    host.modals.answer(cancel);
    host.press("suiImageButton4");
    EXPECT_EQ(host.side()->GetItemCount(), 1);
    EXPECT_TRUE(host.card()->Selection.isEmpty());
    EXPECT_TRUE(e.Panel1->isEnabled());

    // A new line is 100 x 1 px at (10, 185).
    host.press("suiImageButton13");
    const auto lines = host.items(201);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->LeftPx, 10);
    EXPECT_EQ(lines[0]->TopPx, 185);
    EXPECT_EQ(lines[0]->WidthPx, 100);
    EXPECT_EQ(lines[0]->HeightPx, 1);
    EXPECT_EQ(e.CurrentFrame, e.fmLine1);

    // An emptied prefix makes only the value, at the button's place; an empty value shows the
    // kind's prompt.
    host.modals.answer(typeValue(QString(), QStringLiteral("  ")));
    host.press("suiImageButton7");
    EXPECT_TRUE(host.items(100).empty());
    TCardText *tel = host.text(181);
    ASSERT_NE(tel, nullptr);
    EXPECT_EQ(tel->LeftPx, 186);
    EXPECT_EQ(tel->Text, GetItemPrompt(181));

    // Other text opens the large dialog; its value keeps its line break.
    host.modals.answer(typeValue(QStringLiteral("第一行\n第二行")));
    host.press("suiImageButton23");
    EXPECT_EQ(host.modals.dialogs.back(), QStringLiteral("frm2Itemsbig"));
    EXPECT_EQ(str(host.text(106)->Text), QStringLiteral("第一行\r\n第二行"));
    EXPECT_EQ(str(host.text(100)->Text), QStringLiteral("其他:"));

    // With no side marked current, the palette adds to the last side.
    e.AddBackSide();
    for (TCardSide *s : host.card()->Sides)
        s->IsCurrent = false;
    host.modals.answer(typeText(QStringLiteral("部门")));
    host.press("suiImageButton3");
    EXPECT_EQ(host.items(103, 1).size(), 1u);
    EXPECT_TRUE(host.side(1)->IsCurrent);

    // The portrait's button is hidden.
    EXPECT_TRUE(host.button("suiImageButton25")->isHidden());
}

TEST(CardEditor, PicturesFromThePicker)
{
    EditorHost host;
    TfmCard &e = host.editor;
    e.NewCard();
    // A 60 x 30 px red PNG is fitted into a box with the same 2:1 proportions, placed at (10, 20).
    // Its bytes are stored unchanged.
    const QByteArray red = pictureBytes(60, 30, "PNG", Qt::red);

    host.modals.answer(pickPicture(red));
    host.press("suiImageButton1");
    const auto logos = host.items(202);
    ASSERT_EQ(logos.size(), 1u);
    auto *logo = dynamic_cast<TCarImage *>(logos[0]);
    EXPECT_EQ(logo->Data, red);
    EXPECT_EQ(logo->LeftPx, 10);
    EXPECT_EQ(logo->TopPx, 20);
    EXPECT_EQ(logo->WidthPx, 2 * logo->HeightPx) << "fitted in the picture's proportions";
    EXPECT_EQ(e.CurrentFrame, e.fmLogo1);
    EXPECT_EQ(e.fmLogo1->quNumberEdit4->text(),
              TquNumberEdit::FormatWithMask(QStringLiteral("0.00"), logo->HeightMm))
        << "the frame shows the fitted box";

    // A picture the picker refused for its size adds nothing.
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big.png"));
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pngOfSize(204801 - red.size()));
    f.close();
    host.modals.answer(openInPicker(big));
    host.press("suiImageButton14");
    EXPECT_TRUE(host.items(203).empty());

    // Double-clicking the logo replaces its picture; a refused one keeps the old picture.
    host.modals.answer([&](QDialog &d) {
        auto &picker = dynamic_cast<TfrmImageEx &>(d);
        EXPECT_EQ(picker.PictureData, red) << "the picker starts from the item's picture";
        EXPECT_EQ(picker.Card, host.card());
        return openInPicker(big)(d);
    });
    host.doubleClick(logo);
    EXPECT_EQ(logo->Data, red);

    const QByteArray blue = pictureBytes(30, 60, "PNG", Qt::blue);
    host.modals.answer(pickPicture(blue));
    host.doubleClick(logo);
    EXPECT_EQ(logo->Data, blue);
    // Every scripted answer was used, so no dialog was answered by the wrong step.
    EXPECT_EQ(host.modals.unanswered(), 0u);
}

TEST(CardEditor, TextItemsAreEditedByDoubleClick)
{
    EditorHost host;
    TfmCard &e = host.editor;
    e.NewCard();
    TCardText *title = addText(host.side(), 104, QStringLiteral("经理"), 40, 60);
    host.render();
    // Double-clicking opens TfrmText with an empty title and the item's current text. Accepting
    // replaces the text and re-enables the palette; cancelling leaves it unchanged.
    host.modals.answer([](QDialog &d) {
        auto &dialog = dynamic_cast<TfrmText &>(d);
        EXPECT_EQ(dialog.Memo1->toPlainText(), QStringLiteral("经理"));
        EXPECT_TRUE(dialog.windowTitle().isEmpty());
        return typeText(QStringLiteral("总经理"))(d);
    });
    host.doubleClick(title);
    EXPECT_EQ(str(title->Text), QStringLiteral("总经理"));
    EXPECT_TRUE(e.Panel1->isEnabled());

    host.modals.answer(cancel);
    host.doubleClick(title);
    EXPECT_EQ(str(title->Text), QStringLiteral("总经理"));
}

TEST(CardEditor, ItemMenus)
{
    EditorHost host;
    TfmCard &e = host.editor;
    int changes = 0;
    e.OnChange = [&](QObject *sender, int) { changes += sender == &e; };
    e.NewCard();
    TCardSide *side = host.side();
    TCardText *text = addText(side, 181, QStringLiteral("010 6123 4567"), 20, 20);
    TCardText *prefix = addText(side, 100, QStringLiteral("电话:"), 20, 60);
    auto *line = side->AddItem(std::make_unique<TCarLine>());
    line->SetLeftPx(20);
    line->SetTopPx(100);
    line->SetWidthPx(100);
    line->SetHeightPx(6);
    TCarImage *picture = addPicture(side, 204, pictureBytes(20, 20), {200, 20, 60, 60});
    TCarImage *logo = addPicture(side, 202, pictureBytes(20, 20), {300, 20, 60, 60});

    // Lines and label prefixes have no menu.
    host.click(line, Qt::RightButton);
    host.click(prefix, Qt::RightButton);
    EXPECT_TRUE(host.modals.menus.empty());

    // A text item's kind is reset from its menu; text and style stay.
    host.modals.choose(QStringLiteral("MenuItem10"));
    host.click(text, Qt::RightButton);
    ASSERT_EQ(host.modals.menus, std::vector<QString>{QStringLiteral("PopupMenu3")});
    EXPECT_EQ(text->Kind, 179);
    EXPECT_EQ(str(text->Text), QStringLiteral("010 6123 4567"));
    EXPECT_EQ(e.fmText1->Label9->text(), QStringLiteral("手机"));
    EXPECT_EQ(changes, 1);
    host.modals.choose(QStringLiteral("MenuItem10")); // the same kind: nothing happens
    host.click(text, Qt::RightButton);
    EXPECT_EQ(changes, 1);

    // A plain picture becomes a background picture and back.
    host.modals.choose(QStringLiteral("N1"));
    host.click(picture, Qt::RightButton);
    EXPECT_EQ(host.modals.menuEntries.back(),
              (QStringList{QStringLiteral("N11"), QStringLiteral("N21"), QStringLiteral("N1")}));
    EXPECT_EQ(e.N1->text(), QStringLiteral("设为背景"));
    EXPECT_EQ(picture->Kind, 203);
    host.modals.choose(QString());
    host.click(picture, Qt::RightButton);
    EXPECT_EQ(e.N1->text(), QStringLiteral("取消背景"));
    host.modals.choose(QStringLiteral("N1"));
    host.click(picture, Qt::RightButton);
    EXPECT_EQ(picture->Kind, 204);

    // "布满Tessel区域" makes the picture fill the side; a logo has no N1.
    host.modals.choose(QStringLiteral("N21"));
    host.click(logo, Qt::RightButton);
    EXPECT_FALSE(host.modals.menuEntries.back().contains(QStringLiteral("N1")));
    EXPECT_EQ(logo->LeftPx, 0);
    EXPECT_EQ(logo->WidthPx, side->SyncWidthPx());

    // Shift with the left button over a picture opens only the area menu; with the right
    // button, the picture menu and then the area menu.
    host.modals.menus.clear();
    host.drag(host.inside(picture), {}, Qt::ShiftModifier);
    EXPECT_EQ(host.modals.menus, std::vector<QString>{QStringLiteral("PopupMenu2")});
    host.modals.menus.clear();
    host.drag(host.inside(picture), {}, Qt::ShiftModifier, Qt::RightButton);
    EXPECT_EQ(host.modals.menus,
              (std::vector<QString>{QStringLiteral("PopupMenu1"), QStringLiteral("PopupMenu2")}));
}

TEST(CardEditor, AreaMenuMarksATextAndCutsALogoFromTheSide)
{
    EditorHost host;
    TfmCard &e = host.editor;
    e.NewCard();
    TCardSide *side = host.side();
    // A background picture green on its left half and blue on its right.
    QImage halves(200, 100, QImage::Format_RGB32);
    halves.fill(QColor(0, 200, 0));
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 200; ++x)
            halves.setPixelColor(x, y, QColor(0, 0, 200));
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    halves.save(&buf, "PNG");
    addPicture(side, 203, png, {0, 0, 200, 100});

    // A name marked over an area drawn from lower right to upper left.
    host.modals.choose(QStringLiteral("mnuPop4Name"));
    host.modals.answer(typeText(QStringLiteral("李四")));
    // Dragging from (150, 80) to (40, 30) is normalised to left 40, top 30, width 110, height 50.
    // The text lies in the background picture, so the frame disables the font combo.
    host.drag({150, 80}, {{140, 70}, {40, 30}}, Qt::ShiftModifier);
    TCardText *marked = host.text(101);
    ASSERT_NE(marked, nullptr);
    EXPECT_EQ(marked->InBackground, 1);
    EXPECT_EQ(str(marked->Text), QStringLiteral("李四"));
    EXPECT_EQ(marked->LeftPx, 40);
    EXPECT_EQ(marked->TopPx, 30);
    EXPECT_EQ(marked->WidthPx, 110);
    EXPECT_EQ(marked->HeightPx, 50);
    EXPECT_EQ(e.CurrentFrame, e.fmText1);
    EXPECT_FALSE(e.fmText1->ComboBox1->isEnabled()) << "its style lies in the picture";

    // A logo cut from 101 x 51 px of the right half: an item of 100 x 50 px holding a
    // 101 x 51 px JPEG of what the side shows there.
    host.modals.choose(QStringLiteral("mnuPop1Logo"));
    // The drag from (190, 90) to (89, 39) gives an item at (90, 40) of 100 x 50 px, but the stored
    // JPEG is 101 x 51 px.
    host.drag({190, 90}, {{180, 80}, {89, 39}}, Qt::ShiftModifier);
    const auto logos = host.items(202);
    ASSERT_EQ(logos.size(), 1u);
    auto *logo = dynamic_cast<TCarImage *>(logos[0]);
    EXPECT_EQ(logo->LeftPx, 90);
    EXPECT_EQ(logo->TopPx, 40);
    EXPECT_EQ(logo->WidthPx, 100);
    EXPECT_EQ(logo->HeightPx, 50);
    EXPECT_EQ(logo->InBackground, 1);
    QBuffer data(&logo->Data);
    data.open(QIODevice::ReadOnly);
    EXPECT_EQ(GetImageFormat(data), ifJpeg);
    const QImage cut = QImage::fromData(logo->Data, "JPEG");
    ASSERT_EQ(cut.size(), QSize(101, 51));
    // Image x = 5 maps to side x of about 95 (green) and x = 95 to about 185 (blue). The first
    // check also shows no selection marks were captured.
    EXPECT_GT(cut.pixelColor(5, 25).green(), 150) << "the green half, without selection marks";
    EXPECT_GT(cut.pixelColor(95, 25).blue(), 150);
    EXPECT_EQ(host.card()->Selection, QList<TCardItem *>{logo});
}

TEST(CardEditor, PropertyFrameFollowsTheSelection)
{
    EditorHost host;
    TfmCard &e = host.editor;
    e.NewCard();
    TCardText *text = addText(host.side(), 101, QStringLiteral("张三"), 20, 20);
    auto *line = host.side()->AddItem(std::make_unique<TCarLine>());
    line->SetLeftPx(20);
    line->SetTopPx(100);
    line->SetWidthPx(100);
    line->SetHeightPx(6);

    host.click(text);
    EXPECT_EQ(e.CurrentFrame, e.fmText1);
    EXPECT_TRUE(e.fmText1->isVisible());
    // Ctrl-click adds the line to the selection. A selection holding both text and a line shows no
    // property frame.
    host.click(line, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(host.card()->Selection.size(), 2);
    EXPECT_FALSE(e.fmText1->isVisible());
    EXPECT_FALSE(e.fmLine1->isVisible()) << "no frame for a mixed selection";

    // Escape clears the selection and brings the side frame back.
    QTest::keyClick(host.view(), Qt::Key_Escape);
    EXPECT_EQ(e.CurrentFrame, e.fmSide1);
    EXPECT_TRUE(e.fmSide1->isVisible());

    // A press beside the card acts on the side: it clears the selection.
    host.click(text);
    // The point (3, 3) in the scroll box viewport is converted into Image2's coordinates, so the
    // press lands on the area beside the card.
    const QPoint beside = e.Image2->mapFrom(e.ScrollBox1->viewport(), QPoint(3, 3));
    QTest::mouseClick(e.Image2, Qt::LeftButton, {}, beside);
    EXPECT_TRUE(host.card()->Selection.isEmpty());
    EXPECT_EQ(e.CurrentFrame, e.fmSide1);
}

TEST(CardEditor, CardAreaCentresThePanelAndThePaletteWidens)
{
    // A scroll box 300 px wide: the 412 px host panel stays 5 px from the left.
    EditorHost narrow({157 + 300 + 246, 560});
    narrow.editor.NewCard();
    ASSERT_EQ(narrow.editor.ScrollBox1->width(), 300);
    narrow.editor.ScrollBox1Resize();
    EXPECT_EQ(narrow.editor.Panel10->x(), 5);

    EditorHost wide({1000, 700});
    TfmCard &e = wide.editor;
    e.NewCard();
    const int sw = e.ScrollBox1->width();
    const int sh = e.ScrollBox1->height();
    // When there is room, the panel is centred horizontally and placed 30% of the spare height
    // down.
    EXPECT_EQ(e.Panel10->x(), (sw - e.Panel10->width()) / 2);
    EXPECT_EQ(e.Panel10->y(), static_cast<int>((sh - e.Panel10->height()) * 0.3));

    EXPECT_EQ(e.Panel1->width(), 157);
    EXPECT_EQ(e.Label1->text(), QStringLiteral(">>更多"));
    // Each click on Label1 toggles the palette between 157 and 314 px, shows or hides Panel8, and
    // flips the arrow in the label.
    QTest::mouseClick(e.Label1, Qt::LeftButton);
    EXPECT_EQ(e.Panel1->width(), 314);
    EXPECT_TRUE(e.Panel8->isVisible());
    EXPECT_EQ(e.Label1->text(), QStringLiteral("<<更多"));
    QTest::mouseClick(e.Label1, Qt::LeftButton);
    EXPECT_EQ(e.Panel1->width(), 157);
    EXPECT_FALSE(e.Panel8->isVisible());
}

// Saves what a user sees for a look by eye:
//   QUILLET_SCREENSHOT=/tmp/shots QT_QPA_PLATFORM=xcb
//     tests/with_window_manager.sh openbox build/test/tests/card_tests
//     --gtest_filter='CardEditor.ScreenshotForALook'
TEST(CardEditor, ScreenshotForALook)
{
    // The test is skipped unless a screenshot folder is configured. It builds a typical front and
    // back and widens the palette. With the name selected, it waits briefly for painting before
    // grabbing the editor.
    QUILLET_SKIP_WITHOUT_SCREENSHOTS();
    const QString folder = quillet::test::screenshotFolder();
    EditorHost host({1100, 720});
    TfmCard &e = host.editor;
    e.SetZoom(1.2);
    e.NewCard();
    host.modals.answer(typeText(QStringLiteral("北京示例科技有限公司")));
    host.press("suiImageButton2");
    host.modals.answer(typeText(QStringLiteral("张三")));
    host.press("suiImageButton4");
    host.text(101)->SetFontSize(16);
    host.text(101)->Bold = 1;
    host.modals.answer(typeText(QStringLiteral("产品经理")));
    host.press("suiImageButton5");
    host.modals.answer(typeValue(QStringLiteral("13800000000")));
    host.press("suiImageButton10");
    host.modals.answer(typeValue(QStringLiteral("北京市海淀区中关村大街1号")));
    host.press("suiImageButton6");
    host.modals.answer(pickPicture(pictureBytes(60, 60, "PNG", QColor(0x20, 0x8D, 0x15))));
    host.press("suiImageButton1");
    host.press("suiImageButton13");
    e.AddBackSide();
    host.modals.answer(typeText(QStringLiteral("Zhang San")));
    host.press("suiImageButton4");
    host.modals.answer(typeValue(QStringLiteral("zhang.san@example.com")));
    host.press("suiImageButton12");
    e.Label1Click();
    host.click(host.text(101));
    QTest::qWait(200);
    ASSERT_TRUE(e.grab().save(QDir(folder).filePath("editor.png")));
}
