/*
 * Text items keep their text and font settings as code page 936 bytes; each setter stores its
 * value and calls Changed(). PaintContent prepares the display text (characters stacked one per
 * line in any mode but 0) and measures it with DrawFont. It then grows or fits the item's pixel
 * rectangle to that measure and draws into Canvas when there is one. SaveProps and LoadProps carry
 * font, size, colour, mode and bold through property fragments, and CloneTo rebuilds the item on
 * another side.
 */
#include "card/uCardText.h"

#include "card/uCardSide.h"
#include "card/uPropFragment.h"
#include "core/Uutil.h"
#include "platform/CodePage.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <cmath>

using quillet::platform::fromCodePage936;
using quillet::platform::toCodePage936;

namespace
{

// Converted once: every text item read from card XML starts from these.
const QByteArray &defaultText()
{
    static const QByteArray text = toCodePage936(QStringLiteral("姓名"));
    return text;
}

const QByteArray &defaultFontName()
{
    static const QByteArray name = toCodePage936(QStringLiteral("微软雅黑"));
    return name;
}

} // namespace

TCardText::TCardText() : Text(defaultText()), FontName(defaultFontName()) {}

// Sets both the base item's Text and this item's Text, where SetItemText sets only the latter.
void TCardText::SetText(const QByteArray &text)
{
    TCardItem::Text = text;
    Text = text;
    Changed();
}

void TCardText::SetItemText(const QByteArray &text)
{
    Text = text;
    Changed();
}

void TCardText::SetFontName(const QByteArray &name)
{
    FontName = name;
    Changed();
}

void TCardText::SetFontSize(int size)
{
    FontSize = size;
    Changed();
}

void TCardText::SetColor(int color)
{
    Color = color;
    Changed();
}

bool TCardText::HasContent() const
{
    // Spaces and control bytes alone count as empty; the cast makes the double-byte bytes of code
    // page 936 (0x80 and up) count as content, so "  \t" gives false.
    for (char c : Text)
        if (static_cast<unsigned char>(c) > 32)
            return true;
    return false;
}

void TCardText::BuildDisplayText()
{
    // Mode 0 draws the text as it stands; every other mode stacks it.
    if (Mode == 0) {
        DisplayText = Text;
        return;
    }
    // Vertical writing: one character per line.
    const QString s = fromCodePage936(Text);
    QString stacked;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (i > 0)
            stacked += QLatin1Char('\n');
        stacked += s[i];
        // A high surrogate keeps its low surrogate on the same line, so a character outside the
        // basic plane is not split: "AB" gives "A\nB" however wide each character is.
        if (s[i].isHighSurrogate() && i + 1 < s.size())
            stacked += s[++i];
    }
    DisplayText = toCodePage936(stacked);
}

QFont TCardText::DrawFont() const
{
    QFont f(fromCodePage936(FontName));
    // Points at the card's resolution, to the nearest whole pixel (8 pt at 115 dpi: 13 px).
    const int px = static_cast<int>(std::lround(FontSize * static_cast<double>(Dpi) / 72.0));
    // A size that rounds to 0 or below still draws at 1 pixel.
    f.setPixelSize(px > 0 ? px : 1);
    f.setBold(Bold == 1);
    return f;
}

void TCardText::PaintContent()
{
    const TRectI r = PixelRect();
    // Background items are neither measured nor drawn.
    if (InBackground != 0)
        return;
    const QFont font = DrawFont();
    BuildDisplayText();
    const QString display = fromCodePage936(DisplayText);
    const QSize measured = QFontMetrics(font).size(Qt::TextExpandTabs, display);
    const int mw = measured.width();
    const int mh = measured.height();

    // Vertical items (Mode 1) always take the measured width and Mode 0 items the measured height;
    // otherwise a side only grows. For example, a Mode 0 item stored 30 px high that measures 13
    // px becomes 13 px high, while its width changes only if narrower than measured.
    if (SyncWidthPx() < mw || FitToText || Mode == 1)
        SetWidthPx(mw);
    if (SyncHeightPx() < mh || FitToText || Mode == 0)
        SetHeightPx(mh);

    if (Canvas) {
        Canvas->setFont(font);
        Canvas->setPen(ColorFromBgr(Color));
        Canvas->setBrush(Qt::NoBrush);
        Canvas->drawText(QRect(r.Left, r.Top, mw, mh),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs | Qt::TextDontClip,
                         display);
    }
    // FitToText lasts one paint: it is cleared even when there is no Canvas.
    FitToText = false;
}

void TCardText::CloneTo(TCardSide *side) const
{
    // AddItem gives the side ownership; SetText then fills both texts from this item's own Text.
    auto *t = side->AddItem(std::make_unique<TCardText>());
    t->Kind = Kind;
    t->SetHeightMm(HeightMm);
    t->SetWidthMm(WidthMm);
    t->SetXMm(XMm);
    t->SetYMm(YMm);
    t->SetFontName(FontName);
    t->SetFontSize(FontSize);
    t->Bold = Bold;
    t->SetColor(Color);
    t->Id = Id;
    t->ParentId = ParentId;
    t->SetText(GetText());
    t->Align = Align;
    t->SetMode(Mode);
    t->InBackground = InBackground;
}

QByteArray TCardText::SaveProps() const
{
    TPropFragment f;
    SaveBoxProps(f);
    // Items in the background save only their box.
    if (InBackground == 0) {
        f.Add("f", FontName);
        f.Add("s", FontSize);
        f.Add("c", ColorToRgbHex(Color));
        f.Add("m", Mode);
        f.Add("b", Bold);
    }
    return f.Text();
}

bool TCardText::LoadProps(const QByteArray &fragment)
{
    const TPropValues props(fragment);
    const QByteArray a = props.Get("a").trimmed();
    const QByteArray b = props.Get("b");
    // A fragment without "f" leaves the font name empty, not the default.
    FontName = props.Get("f");
    LoadBoxProps(props);
    FontSize = TextToInt(props.Get("s"), 10);
    Color = RgbHexToColor(props.Get("c"));
    Mode = TextToInt(props.Get("m"), 10);
    // A missing or blank "a" and a missing "b" read as 0.
    Align = a.isEmpty() ? 0 : TextToInt(a, 10);
    Bold = b.isEmpty() ? 0 : TextToInt(b, 10);
    Changed();
    return true;
}
