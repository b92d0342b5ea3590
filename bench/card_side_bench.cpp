// Drawing one side of a 30-item card with a background picture into its buffer, and dragging one
// item across the side (mouse events in, side redrawn after each), each next to a bare QPainter
// fill plus drawText of the same texts into an image of the same size.
#include "card/uCarImage.h"
#include "card/uCarLine.h"
#include "card/uCard.h"
#include "card/uCardText.h"
#include "platform/CodePage.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace
{

QByteArray backgroundJpeg()
{
    // A 407 × 249 repeating pattern saved at quality 80. Each call encodes a new JPEG, and
    // BenchCard calls this twice.
    QImage img(407, 249, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(200 + x % 40, 210 + y % 30, 230 - (x + y) % 50));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG", 80);
    return bytes;
}

// A hosted, editable card with one side: a background picture, 27 texts and 2 lines.
struct BenchCard {
    QWidget host;
    TECard card{nullptr, 0};
    TCardSide *side = nullptr;
    TCarImage *dragged = nullptr;

    BenchCard()
    {
        card.SetHostPanel(&host);
        auto s = std::make_unique<TCardSide>();
        s->SideNo = 1;
        side = card.AddSide(std::move(s));
        auto *picture = side->AddItem(std::make_unique<TCarImage>());
        picture->Kind = 203;
        picture->LoadPicture(backgroundJpeg(), false);
        picture->Fit(1);
        for (int i = 0; i < 27; ++i) {
            auto *t = side->AddItem(std::make_unique<TCardText>());
            // Three columns 29 mm apart and rows 5.8 mm apart: i = 14 is column 2, row 4, so XMm =
            // 61 and YMm = 25.2. Font sizes cycle through 7 to 10.
            t->Kind = i == 0 ? 101 : 131 + i % 15;
            t->SetText(quillet::platform::toCodePage936(QStringLiteral("名片项目 %1 Item").arg(i)));
            t->SetFontSize(7 + i % 4);
            t->XMm = 3 + (i % 3) * 29;
            t->YMm = 2 + (i / 3) * 5.8;
        }
        for (int i = 0; i < 2; ++i) {
            auto *line = side->AddItem(std::make_unique<TCarLine>());
            line->MoveToXMm(5);
            line->MoveToYMm(20 + 15 * i);
            line->SetLengthMm(80);
        }
        // The item BM_CardSideDrag moves. Its start of 4 px from the left is what the drag check
        // counts from, and what each iteration restores.
        dragged = side->AddItem(std::make_unique<TCarImage>());
        dragged->Kind = 202;
        dragged->LoadPicture(backgroundJpeg(), false);
        dragged->SetLeftPx(4);
        dragged->SetTopPx(100);
        dragged->SetWidthPx(60);
        dragged->SetHeightPx(40);
        host.show();
        side->RenderBuffer(); // texts take their measured size on the first paint
    }
    // Mouse events are sent to the side's own window, not to the host.
    QWidget *view() const { return side->Window(); }
};

// The same texts in the same fonts and places, on a plain fill of the same size.
struct Bare {
    QImage image;
    struct Text {
        QFont font;
        QPoint at;
        QString text;
    };
    std::vector<Text> texts;

    // Built from a side that has already been drawn once, so the fonts and pixel positions read
    // here are the ones the side paints with.
    explicit Bare(TCardSide *side) : image(side->Width(), side->Height(), QImage::Format_RGB32)
    {
        for (TCardItem *item : side->Items)
            if (auto *t = dynamic_cast<TCardText *>(item))
                texts.push_back({t->DrawFont(), QPoint(t->SyncLeftPx(), t->SyncTopPx()),
                                 quillet::platform::fromCodePage936(t->Text)});
    }
    void draw()
    {
        QPainter p(&image);
        p.fillRect(image.rect(), Qt::white);
        for (const Text &t : texts) {
            p.setFont(t.font);
            p.drawText(QRect(t.at, QSize(400, 60)), Qt::AlignLeft | Qt::AlignTop, t.text);
        }
    }
};

template <class F> double seconds(F &&f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void sendMouse(QWidget *view, QEvent::Type type, QPoint at, Qt::MouseButtons held)
{
    // Moves carry no changing button, while press and release carry the left one. `held` is the
    // state during the event, so moves while dragging pass LeftButton and the release passes none.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, at, view->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(view, &e);
}

void BM_CardSideDraw(benchmark::State &state)
{
    BenchCard c;
    Bare bare(c.side);
    double side = 0, plain = 0;
    for (auto _ : state) {
        // Only the side's draw becomes the iteration time. The bare draw runs in the same
        // iteration only for the counters.
        const double s = seconds([&] { c.side->RenderBuffer(); });
        state.SetIterationTime(s);
        side += s;
        plain += seconds([&] { bare.draw(); });
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["side_us"] = side * 1e6 / n;
    state.counters["bare_us"] = plain * 1e6 / n;
    state.counters["ratio"] = side / plain;
}
BENCHMARK(BM_CardSideDraw)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_CardSideDrag(benchmark::State &state)
{
    BenchCard c;
    Bare bare(c.side);
    QWidget *view = c.view();
    const int steps = 60; // 5 px each, from the left edge across the side
    double drag = 0, plain = 0;
    for (auto _ : state) {
        const double s = seconds([&] {
            // The press lands 10 px inside the dragged item's top-left corner, so it hits that
            // item.
            QPoint at(c.dragged->Left() + 10, c.dragged->Top() + 10);
            sendMouse(view, QEvent::MouseMove, at, Qt::NoButton);
            sendMouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton);
            // Sixty moves of 5 px carry the item 300 px to the right. The side is redrawn after
            // each move, as it is during a real drag.
            for (int i = 0; i < steps; ++i) {
                at.rx() += 5;
                sendMouse(view, QEvent::MouseMove, at, Qt::LeftButton);
                c.side->RenderBuffer();
            }
            sendMouse(view, QEvent::MouseButtonRelease, at, Qt::NoButton);
        });
        state.SetIterationTime(s);
        drag += s;
        plain += seconds([&] {
            // Repeated once per drag step, so both halves of the ratio cover 60 draws.
            for (int i = 0; i < steps; ++i)
                bare.draw();
        });
        // From 4 px, 60 steps of 5 px leave the left edge at 304. Any other value means the events
        // did not move the item, so the timing would not be of a drag.
        if (c.dragged->SyncLeftPx() != 4 + steps * 5) {
            state.SkipWithError("the drag did not move the item across the side");
            break;
        }
        // Put back so that every iteration starts its drag from the same place.
        c.dragged->SetLeftPx(4);
    }
    // Per step, not per drag: the total is divided by iterations × 60.
    const auto n = static_cast<double>(state.iterations()) * steps;
    state.counters["step_us"] = drag * 1e6 / n;
    state.counters["bare_us"] = plain * 1e6 / n;
    state.counters["ratio"] = drag / plain;
}
BENCHMARK(BM_CardSideDrag)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
