// Reading plus writing a two-sided card (30 items, a 200 KB picture) through card XML, next to
// the XML library's own parse plus serialise of the same text; and reading the card and drawing
// its front side, next to decoding the front's picture alone (a floor nothing can beat).
#include "card/uCarImage.h"
#include "card/uCarLine.h"
#include "card/uCard.h"
#include "card/uCardText.h"
#include "platform/CodePage.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <chrono>
#include <pugixml.hpp>

namespace
{

// A JPEG of noise just under the card's picture limit of 200 KB.
QByteArray pictureOf200Kb()
{
    // The fixed seed keeps the picture the same from run to run. Noise compresses poorly, so the
    // side shrinks by 4 pixels from 600 until the quality-95 JPEG fits in 204,800 bytes; the loop
    // has no other exit.
    QRandomGenerator rng(7);
    for (int side = 600;; side -= 4) {
        QImage img(side, side, QImage::Format_RGB32);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                img.setPixel(x, y, rng.generate() | 0xFF000000u);
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "JPEG", 95);
        if (bytes.size() <= 204800)
            return bytes;
    }
}

QString benchCardXml()
{
    TECard card(nullptr, 1);
    for (int no = 1; no <= 2; ++no) {
        auto side = std::make_unique<TCardSide>();
        side->SideNo = no;
        card.AddSide(std::move(side));
    }
    // The picture goes on side 0, the one frontSideDraw draws.
    auto *picture = card.Sides[0]->AddItem(std::make_unique<TCarImage>());
    picture->Kind = 203;
    picture->LoadPicture(pictureOf200Kb(), false);
    picture->SetWidthMm(90);
    picture->SetHeightMm(55);
    // Items 1 to 29 alternate sides by i % 2. i = 10 and 20 become lines and the other 27 become
    // texts, so with the picture the card holds 30 items.
    for (int i = 1; i < 30; ++i) {
        TCardSide *side = card.Sides[i % 2];
        if (i % 10 == 0) {
            auto *line = side->AddItem(std::make_unique<TCarLine>());
            line->MoveToXMm(5);
            line->MoveToYMm(i);
            line->SetLengthMm(60);
            continue;
        }
        auto *text = side->AddItem(std::make_unique<TCardText>());
        // The first text gets kind 101 and the others 130 + i % 50; for example, i = 7 gives 137.
        text->Kind = i == 1 ? 101 : 130 + i % 50;
        text->SetText(quillet::platform::toCodePage936(QStringLiteral("名片项目 %1 Item").arg(i)));
        text->XMm = 3 + i;
        text->YMm = 1.5 * i;
    }
    const QString xml = card.SaveToXml(false);
    // An empty save would leave nothing worth timing, so the run stops here.
    if (xml.isEmpty())
        std::abort();
    return xml;
}

const QString &cardXml()
{
    // Built on the first call and shared by both benchmarks, which call it before their loops, so
    // the card's construction and the picture search stay out of every timing.
    static const QString xml = benchCardXml();
    return xml;
}

// Keeps pugixml's output in memory, as the card's save also ends in a string.
struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void *data, size_t size) override
    {
        out.append(static_cast<const char *>(data), size);
    }
};

// The measured steps stay out of line, so a profiler can count each on its own.
[[gnu::noinline]] double pugiRoundTrip(const QByteArray &utf8)
{
    const auto t0 = std::chrono::steady_clock::now();
    pugi::xml_document doc;
    doc.load_buffer(utf8.constData(), static_cast<size_t>(utf8.size()), pugi::parse_default,
                    pugi::encoding_utf8);
    StringWriter w;
    // format_raw with an empty indent writes the nodes with no whitespace between them.
    doc.save(w, "", pugi::format_raw, pugi::encoding_utf8);
    benchmark::DoNotOptimize(w.out.data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

[[gnu::noinline]] double cardRoundTrip(const QString &xml)
{
    const auto t0 = std::chrono::steady_clock::now();
    // A fresh card on each call, so every iteration parses the whole text again.
    TECard card(nullptr, 1);
    card.LoadFromXml(xml, false);
    const QString out = card.SaveToXml(false);
    benchmark::DoNotOptimize(out.constData());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Decoding the picture alone into pixels.
[[gnu::noinline]] double pictureDecode(const QByteArray &bytes)
{
    const auto t0 = std::chrono::steady_clock::now();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    const QImage img = reader.read();
    // A null image means the decode failed and the floor would be meaningless, so the run stops.
    if (img.isNull())
        std::abort();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

[[gnu::noinline]] double frontSideDraw(const QString &xml)
{
    const auto t0 = std::chrono::steady_clock::now();
    TECard card(nullptr, 1);
    card.LoadFromXml(xml, false);
    // Sides[0] got the even i, so only the picture, both lines and the even-numbered texts are
    // drawn.
    TCardSide *front = card.Sides[0];
    front->RenderBuffer();
    benchmark::DoNotOptimize(front->Buffer.constBits());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double perIteration(const benchmark::State &state, double seconds)
{
    // Summed seconds become microseconds per iteration: 0.5 s over 1,000 iterations gives 500.
    return seconds * 1e6 / static_cast<double>(state.iterations());
}

void BM_CardXmlReadWrite(benchmark::State &state)
{
    const QString &xml = cardXml();
    const QByteArray utf8 = xml.toUtf8();
    const QByteArray picture = pictureOf200Kb();
    double card = 0, pugi = 0, decode = 0;
    for (auto _ : state) {
        const double c = cardRoundTrip(xml);
        // Only the card round trip becomes the iteration time that UseManualTime reports. The
        // pugixml and decode steps run in the same iteration just for the counters.
        state.SetIterationTime(c);
        card += c;
        pugi += pugiRoundTrip(utf8);
        decode += pictureDecode(picture);
    }
    state.counters["picture_decode_us"] = perIteration(state, decode);
    state.counters["picture_bytes"] = static_cast<double>(picture.size());
    state.counters["xml_bytes"] = static_cast<double>(utf8.size());
    state.counters["card_us"] = perIteration(state, card);
    state.counters["pugixml_us"] = perIteration(state, pugi);
    // Totals give the same quotient as per-iteration means, since both sums cover the same
    // iterations.
    state.counters["ratio"] = card / pugi;
}
BENCHMARK(BM_CardXmlReadWrite)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_CardFrontSideDraw(benchmark::State &state)
{
    const QString &xml = cardXml();
    const QByteArray picture = pictureOf200Kb();
    double draw = 0, decode = 0;
    for (auto _ : state) {
        const double d = frontSideDraw(xml);
        state.SetIterationTime(d);
        draw += d;
        decode += pictureDecode(picture);
    }
    state.counters["draw_us"] = perIteration(state, draw);
    state.counters["picture_decode_us"] = perIteration(state, decode);
    // The draw includes loading the card, so the ratio sets that load and the draw against
    // decoding the picture alone.
    state.counters["ratio"] = draw / decode;
}
BENCHMARK(BM_CardFrontSideDraw)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
