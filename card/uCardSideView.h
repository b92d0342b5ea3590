#pragma once
// The window of a side on a hosted card: shows the side's buffer, never erases its background.
#include <QWidget>

class TCardSide;

class TCardSideView : public QWidget
{
  public:
    TCardSideView(TCardSide *side, QWidget *parent);
    void Detach() { side_ = nullptr; }

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    TCardSide *side_;
};
