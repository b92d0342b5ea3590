#pragma once
// Geometry shared by card sides and card items: every rectangle in millimetres (the stored
// values) and in whole pixels at the card's drawing resolution (what painting and hit tests use).
#include <QObject>
#include <algorithm>
#include <climits>

class TCardControl : public QObject
{
  public:
    TCardControl() = default;
    ~TCardControl() override = default;

    double XMm = 0;
    double YMm = 0;
    double WidthMm = 0;
    double HeightMm = 0;
    int LeftPx = 0;
    int TopPx = 0;
    int WidthPx = 0;
    int HeightPx = 0;
    int Dpi = 115;

    virtual void SetXMm(double x);
    virtual void SetYMm(double y);
    virtual void SetWidthMm(double w);
    virtual void SetHeightMm(double h);
    virtual void SetWidthPx(int px);
    virtual void SetHeightPx(int px);
    virtual double GetExtraMm() const { return 0.0; }
    virtual void SetDpi(int dpi) { Dpi = dpi; }

    void SetLeftPx(int px);
    void SetTopPx(int px);
    int SyncLeftPx();
    int SyncTopPx();
    int SyncWidthPx();
    int SyncHeightPx();

    // The control's own rectangle: a side's window bounds, an item's hit-test rectangle.
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetControlWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetControlHeight(int v) { SetBounds(left_, top_, width_, v); }
    void SetBounds(int left, int top, int width, int height);

    // Pixel values derived from millimetres stay within this bound (about 230 m at 115 dpi), so
    // sizes read from card XML cannot overflow the sums made of them.
    static constexpr int kMaxPx = 1 << 20;
    // A sum of pixel values, saturated to the int range.
    static int AddPx(int a, int b, int c = 0)
    {
        const long long sum = static_cast<long long>(a) + b + c;
        return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
    }

  protected:
    // Called after the control rectangle changed (a hosted side moves its window).
    virtual void BoundsChanged() {}

    int MmToPx(double mm) const;
    double PxToMm(int px) const;

  private:
    // A derived pixel value replaces the cached one only when it moved by 2 or more, so values
    // near a rounding boundary do not make the drawing jitter by one pixel.
    int Settle(int cached, double mm) const;

    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
};
