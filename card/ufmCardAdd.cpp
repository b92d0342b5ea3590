// Adding items to the card editor's card: the palette, whose buttons each add one kind of item to
// the active side at its default place, and the area menu, which turns a rectangle drawn with
// Shift over a picture into a text item marking it or into a logo cut out of it.
#include "card/uCarImage.h"
#include "card/uCarLine.h"
#include "card/uCardModal.h"
#include "card/uCardText.h"
#include "card/ufmCard.h"
#include "card/ufmLogo.h"
#include "card/ufmText.h"
#include "card/ufrm2Items.h"
#include "card/ufrm2Itemsbig.h"
#include "card/ufrmImageEx.h"
#include "card/ufrmImgQuality.h"
#include "card/ufrmText.h"
#include "core/Udefinedata.h"
#include "core/Uutil.h"

#include <QAction>
#include <QDialog>
#include <QPainter>
#include <memory>

namespace
{

TRectI normalised(const TRectI &r)
{
    return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
            std::max(r.Top, r.Bottom)};
}

// The side as it shows its items, without the outlines that follow the pointer, from its own
// buffer: (l, t) to (r, b), right and bottom exclusive, stretched to w x h.
QImage cutFromSide(TCardSide *side, int l, int t, int r, int b, int w, int h)
{
    const bool hover = side->HoverFrame.Shown;
    side->HoverFrame.Shown = false;
    side->RenderBuffer();
    side->HoverFrame.Shown = hover;
    QImage cut(w, h, QImage::Format_RGB32);
    cut.fill(Qt::white);
    QPainter p(&cut);
    p.drawImage(QRect(0, 0, w, h), side->Buffer, QRect(l, t, r - l, b - t));
    return cut;
}

// The palette stays disabled while an adding dialog is open and comes back in every case.
class PaletteLock
{
  public:
    explicit PaletteLock(QWidget *palette) : palette_(palette) { palette_->setEnabled(false); }
    ~PaletteLock() { palette_->setEnabled(true); }
    PaletteLock(const PaletteLock &) = delete;
    PaletteLock &operator=(const PaletteLock &) = delete;

  private:
    QWidget *palette_;
};

} // namespace

void TfmCard::suiImageButton5Click(TsuiImageButton *button)
{
    if (!button)
        return;
    const tagItemBinding b = button->Binding;
    TECard *card = Card();
    if (!card)
        return;
    TCardSide *side = GetActiveSide();
    if (!side)
        return;
    const QPointer<TCardSide> guard(side);
    side->ClearSelection(true);
    switch (GetItemCategory(b.Kind)) {
    case 0:
        if (b.Kind == 106 || (b.Kind > 130 && b.Kind < 200))
            AddLabelledItem(b.Kind, b.Left, b.Top, side);
        else if (b.Kind > 100 && b.Kind < 130)
            AddTextItem(b.Kind, b.Left, b.Top, side);
        break;
    case 1:
        AddLineItem(b.Left, b.Top, side);
        break;
    case 2:
    case 3:
        AddPictureItem(b.Kind, b.Left, b.Top, side);
        break;
    default:
        break;
    }
    if (guard && Card() == card)
        card->SelectSide(guard);
}

TCardText *TfmCard::MakeTextItem(int kind, int left, int top, TCardSide *side,
                                 const QByteArray &text, bool fit)
{
    auto owned = std::make_unique<TCardText>();
    owned->SetDpi(side->Dpi);
    TCardText *item = side->AddItem(std::move(owned));
    item->SetLeftPx(left);
    item->SetTopPx(top);
    item->Kind = kind;
    item->FitToText = fit;
    item->SetItemText(text.isEmpty() ? GetItemPrompt(kind) : text);
    side->SelectItem(item);
    side->RenderBuffer(); // the first paint fits the item to its text
    // The frame bound when the item was selected shows the fitted box.
    if (CurrentFrame == fmText1)
        fmText1->RefreshGeometry();
    side->Invalidate();
    FireChange();
    return item;
}

void TfmCard::AddTextItem(int kind, int left, int top, TCardSide *side)
{
    const QPointer<TCardSide> guard(side);
    TfrmText dialog(this);
    dialog.SetPrompt(GetItemPrompt(kind));
    PaletteLock lock(Panel1);
    if (ExecModal(dialog) != QDialog::Accepted || !guard)
        return;
    TCardText *item = MakeTextItem(kind, left, top, side, {}, true);
    ShowItemFrame(item);
    item->SetItemText(dialog.GetResultText());
    item->RedrawSide();
    FireChange();
}

void TfmCard::AddLabelledItem(int kind, int left, int top, TCardSide *side)
{
    const QPointer<TCardSide> guard(side);
    // The front side is labelled in Chinese, any other side in English.
    const QByteArray prefix = GetItemPrefix(kind, side->SideNo);
    std::unique_ptr<TPrefixValueDialog> dialog;
    if (kind == 106)
        dialog = std::make_unique<Tfrm2Itemsbig>(this);
    else
        dialog = std::make_unique<Tfrm2Items>(this);
    dialog->SetPrefix(prefix);
    dialog->SetKind(kind);
    const int result = ExecModal(*dialog);
    PaletteLock lock(Panel1);
    if (result != QDialog::Accepted || !guard)
        return;
    TCardText *label = nullptr;
    const QByteArray labelText = TrimBlanks(dialog->GetPrefix());
    if (!labelText.isEmpty()) {
        label = MakeTextItem(100, left, top, side, labelText, true);
        left += label->Width() + 5;
    }
    TCardText *value = MakeTextItem(kind, left, top, side, TrimBlanks(dialog->GetValue()), false);
    if (label) {
        label->ValueItem = value;
        value->LabelItem = label;
    }
}

void TfmCard::AddLineItem(int left, int top, TCardSide *side)
{
    auto owned = std::make_unique<TCarLine>();
    owned->SetDpi(side->Dpi);
    owned->SetLeftPx(left);
    owned->SetTopPx(top);
    owned->SetWidthPx(100);
    owned->SetHeightPx(1);
    TCarLine *line = side->AddItem(std::move(owned));
    side->SelectItem(line);
    side->RenderBuffer();
    side->Invalidate();
    FireChange();
}

void TfmCard::AddPictureItem(int kind, int left, int top, TCardSide *side)
{
    const QPointer<TCardSide> guard(side);
    TfrmImageEx picker(this);
    PaletteLock lock(Panel1);
    picker.SetCard(Card());
    // An emptied picture (over the limit, or cleared) adds nothing, as a cancel would.
    if (ExecModal(picker) != QDialog::Accepted || !guard || picker.PictureData.isEmpty())
        return;
    auto owned = std::make_unique<TCarImage>();
    owned->SetDpi(side->Dpi);
    owned->SetLeftPx(left);
    owned->SetTopPx(top);
    owned->Kind = kind;
    TCarImage *picture = side->AddItem(std::move(owned));
    side->SelectItem(picture);
    picture->LoadPicture(picker.PictureData, true);
    // The frame bound when the item was selected shows the fitted box.
    if (CurrentFrame == fmLogo1)
        fmLogo1->RefreshGeometry();
    side->Invalidate();
    FireChange();
}

void TfmCard::mnuPop5PositionClick(QAction *entry)
{
    TECard *card = Card();
    TCardSide *side = GetActiveSide();
    if (!entry || !card || !side)
        return;
    const QPointer<TCardSide> guard(side);
    side->ClearSelection(true);
    const int kind = entry->data().toInt();
    switch (GetItemCategory(kind)) {
    case 0:
        AddAreaText(kind, side);
        break;
    case 2:
        AddAreaLogo(kind, side);
        break;
    default:
        break;
    }
    if (guard && Card() == card)
        card->SelectSide(guard);
}

void TfmCard::AddAreaText(int kind, TCardSide *side)
{
    const QPointer<TCardSide> guard(side);
    const TRectI area = normalised(side->AreaFrame.Rect);
    TfrmText dialog(this);
    dialog.SetPrompt(GetItemPrompt(kind));
    PaletteLock lock(Panel1);
    if (ExecModal(dialog) != QDialog::Accepted || !guard)
        return;
    auto owned = std::make_unique<TCardText>();
    owned->SetDpi(side->Dpi);
    TCardText *item = side->AddItem(std::move(owned));
    item->SetLeftPx(area.Left);
    item->SetTopPx(area.Top);
    item->SetWidthPx(area.Right - area.Left);
    item->SetHeightPx(area.Bottom - area.Top);
    item->Kind = kind;
    item->FitToText = false;
    item->SetItemText(GetItemPrompt(kind));
    // The text is part of the background picture: it marks the area and is not painted.
    item->InBackground = 1;
    side->SelectItem(item);
    side->RenderBuffer();
    side->Invalidate();
    FireChange();
    ShowItemFrame(item);
    item->SetItemText(dialog.GetResultText());
    item->RedrawSide();
}

void TfmCard::AddAreaLogo(int kind, TCardSide *side)
{
    const TRectI a = normalised(side->AreaFrame.Rect);
    // An area too small to hold a pixel inside its outline makes no logo.
    if (a.Right - a.Left < 2 || a.Bottom - a.Top < 2)
        return;
    PaletteLock lock(Panel1);
    auto owned = std::make_unique<TCarImage>();
    owned->SetDpi(side->Dpi);
    // One pixel in from the area's outline, which is not part of the picture.
    owned->SetLeftPx(a.Left + 1);
    owned->SetTopPx(a.Top + 1);
    owned->SetWidthPx(a.Right - a.Left - 1);
    owned->SetHeightPx(a.Bottom - a.Top - 1);
    owned->Kind = kind;
    owned->InBackground = 1;
    const QImage cut = cutFromSide(side, a.Left + 1, a.Top + 1, a.Right, a.Bottom, a.Right - a.Left,
                                   a.Bottom - a.Top);
    owned->LoadPicture(TfrmImgQuality::CompressJpeg(cut, 90), false);
    TCarImage *logo = side->AddItem(std::move(owned));
    side->SelectItem(logo);
    side->Invalidate();
    FireChange();
}
