#pragma once
// The scroll box in which the viewer and the editor show a card: a background picture fills the
// scrolled area, the card's host panel lies on it where the frame puts it, the area grows to
// reach the panel, and the wheel scrolls one line per notch.
#include <QPointer>
#include <QScrollArea>
#include <functional>

class TCardScrollBox : public QScrollArea
{
  public:
    explicit TCardScrollBox(QWidget *parent);

    // The frame centres its card here; called on every resize of the box.
    std::function<void()> OnResize;

    // The widget that fills the scrolled area behind everything else.
    void SetBackground(QWidget *background);
    // The host panel; the area follows its moves and resizes.
    void SetHostPanel(QWidget *panel);
    QWidget *Content() const { return widget(); }
    // Scrolls to the leftmost and topmost position.
    void ScrollHome();

  protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void FitContent();

    QPointer<QWidget> background_;
    QPointer<QWidget> panel_;
};
