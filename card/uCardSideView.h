#pragma once
// The window of a side on a hosted card: shows the side's buffer, never erases its background,
// and turns mouse and key events into the side's operations in the order the card model expects
// (a click comes on release, before the release itself, and not after a double click).
#include <QPointer>
#include <QWidget>

class TCardSide;

class TCardSideView : public QWidget
{
  public:
    TCardSideView(TCardSide *side, QWidget *parent);

    TCardSide *Side() const { return side_.data(); }
    void ShowCursor(Qt::CursorShape shape);
    // The hover hint; an empty text switches it off.
    void ShowHint(const QString &text);

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Tab stays on the side instead of moving the focus on.
    bool focusNextPrevChild(bool next) override;

  private:
    QPointer<TCardSide> side_;
    bool clicked_ = false; // a left press that may still end in a click
};
