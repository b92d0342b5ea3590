/*
 * Builds the read-only card viewer: nested borderless panels, a scroll box showing a background
 * picture, and a white host panel (Panel1) on which the card draws its sides. ShowCard creates a
 * fresh read-only card in a tagECardList record owned by CardRecord, attaches it to Panel1, wires
 * item clicks to OpenItemLink and side mouse-ups to ShowTextMenu, loads the XML, redraws and
 * recentres. ClearCard detaches the card from Panel1 before freeing it, and the destructor runs
 * ClearCard. Zoom holds the resolution in dots per inch, which is applied to the current card and
 * to each new one.
 */
#include "card/ufmViewCard.h"

#include "card/uCardLinks.h"
#include "card/uCardText.h"
#include "core/uUiServices.h"
#include "core/udm.h"
#include "platform/CodePage.h"

#include <QAction>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QVBoxLayout>
#include <cmath>

namespace
{

// Creates a borderless frame that fills the parent through a zero-margin, zero-spacing layout
// installed on the parent.
QFrame *clientPanel(QWidget *parent, const QString &name)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::NoFrame);
    auto *layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel);
    return panel;
}

// The text item a right-click or a copy acts on: kinds 101 to 199.
const TCardText *textItemOf(const TCardSide *side)
{
    if (!side || !side->CurrentItem)
        return nullptr;
    const TCardItem *item = side->CurrentItem;
    if (item->Kind < 101 || item->Kind > 199)
        return nullptr;
    // The cast also returns null for an item in that range that is not a TCardText.
    return dynamic_cast<const TCardText *>(item);
}

} // namespace

TfmViewCard::TfmViewCard(QWidget *owner) : QFrame(owner)
{
    setObjectName(QStringLiteral("fmViewCard"));
    Panel5 = clientPanel(this, QStringLiteral("Panel5"));
    Panel7 = clientPanel(Panel5, QStringLiteral("Panel7"));
    ScrollBox1 = new TCardScrollBox(Panel7);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    Panel7->setLayout(new QVBoxLayout);
    Panel7->layout()->setContentsMargins(0, 0, 0, 0);
    Panel7->layout()->addWidget(ScrollBox1);

    Image2 = new QLabel;
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(QPixmap(QStringLiteral(":/card/viewcard_bg.png")));
    Image2->setScaledContents(true);
    ScrollBox1->SetBackground(Image2);

    Panel1 = new QFrame;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAutoFillBackground(true);
    QPalette pal = Panel1->palette();
    pal.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(pal);
    // This is only a starting place; ScrollBox1Resize recentres the panel.
    Panel1->setGeometry(3, 3, 412, 254);
    ScrollBox1->SetHostPanel(Panel1);
    ScrollBox1->OnResize = [this] { ScrollBox1Resize(); };

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    popmnu_copytext = PopupMenu1->addAction(QStringLiteral("复制文本"));
    popmnu_copytext->setObjectName(QStringLiteral("popmnu_copytext"));
    connect(popmnu_copytext, &QAction::triggered, this, [this] { popmnu_copytextClick(); });
}

TfmViewCard::~TfmViewCard()
{
    // The card goes before the panel that hosts its sides.
    ClearCard();
}

void TfmViewCard::ShowCard(const QString &xml, bool horizontal)
{
    // The previous record is freed first, so the old card is gone before the new one attaches to
    // Panel1.
    CardRecord.reset();
    auto record = std::make_unique<tagECardList>();
    record->Card = std::make_unique<TECard>(nullptr, 0);
    TECard *card = record->Card.get();
    card->SetDpi(Zoom);
    card->SetReadOnly(true);
    // The record is owned by CardRecord before loading, so Card() already returns the new card
    // while the XML loads and the handlers run.
    CardRecord = std::move(record);
    card->SetHostPanel(Panel1);
    card->OnItemClick = [this](QObject *sender, bool isItem) { OpenItemLink(sender, isItem); };
    card->OnSideMouseUp = [this](TCardSide *side, Qt::MouseButton button,
                                 Qt::KeyboardModifiers shift, int x,
                                 int y) { ShowTextMenu(side, button, shift, x, y); };
    card->LoadFromXml(xml, horizontal);
    card->RedrawSides();
    // Recentres Panel1 in the scroll box and scrolls back to the start.
    ScrollBox1Resize();
}

void TfmViewCard::ClearCard()
{
    if (CardRecord) {
        // The card is detached from its host panel before it is destroyed.
        if (CardRecord->Card)
            CardRecord->Card->SetHostPanel(nullptr);
        CardRecord.reset();
    }
    ScrollBox1->update();
}

void TfmViewCard::SetZoom(double factor)
{
    // The value is truncated, not rounded: 0.999 gives 95.904, which is stored as 95.
    Zoom = static_cast<int>(std::trunc(factor * 96.0));
    // With no card shown, only Zoom is stored, and the next ShowCard applies it.
    if (TECard *card = Card()) {
        card->SetDpi(Zoom);
        card->RedrawSides();
        ScrollBox1Resize();
    }
}

bool TfmViewCard::SaveFrontSideJpeg(const QString &path)
{
    TECard *card = Card();
    if (!card || card->GetSideCount() < 1)
        return false;
    return card->Sides[0]->SaveJpegFile(path);
}

void TfmViewCard::ScrollBox1Resize()
{
    // Example: a scroll box 500 wide with the 412-wide panel gives left 44; a box 400 wide gives
    // -6, which is clamped to 5.
    const int left = (ScrollBox1->width() - Panel1->width()) / 2;
    const int top = (ScrollBox1->height() - Panel1->height()) / 2;
    Panel1->move(std::max(left, 5), std::max(top, 5));
    ScrollBox1->ScrollHome();
}

void TfmViewCard::OpenItemLink(QObject *sender, bool isItem)
{
    // Clicks that did not land on an item are ignored.
    if (!isItem)
        return;
    const auto *item = dynamic_cast<const TCardItem *>(sender);
    if (!item)
        return;
    const QString text = quillet::platform::fromCodePage936(item->GetText());
    // Only a valid URL is handed to the link service.
    const QUrl url = ItemLinkUrl(item->Kind, text, ServerUrl);
    if (url.isValid())
        quillet::ui::openUrl(url);
}

void TfmViewCard::ShowTextMenu(TCardSide *side, Qt::MouseButton button, Qt::KeyboardModifiers,
                               int x, int y)
{
    if (button != Qt::RightButton || !textItemOf(side))
        return;
    // The side is remembered for the copy action; being a QPointer, it reads null if the side is
    // destroyed before then.
    menuSide_ = side;
    const QWidget *window = side->Window();
    // The click position is in the side's window coordinates; without a window, the menu opens at
    // the cursor.
    PopupMenu1->popup(window ? window->mapToGlobal(QPoint(x, y)) : QCursor::pos());
}

void TfmViewCard::popmnu_copytextClick()
{
    // The side's current item is checked again when the menu item is chosen, and its text is
    // decoded from code page 936 for the clipboard.
    if (const TCardText *text = textItemOf(menuSide_))
        QGuiApplication::clipboard()->setText(quillet::platform::fromCodePage936(text->Text));
}
