/*
 * Wraps a QScrollArea around a content widget whose size it manages itself. The content is at
 * least the viewport's size and grows to cover the host panel's right and bottom edges, with the
 * background stretched over all of it. FitContent redoes this after the background or panel is
 * set, after the box resizes, and after the panel moves or resizes, which the event filter
 * catches.
 */
#include "card/uCardScrollBox.h"

#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>

TCardScrollBox::TCardScrollBox(QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // Not resizable: FitContent alone sets the content's size, so the content can exceed the
    // viewport and scroll.
    setWidgetResizable(false);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("ScrollContent"));
    setWidget(content);
}

void TCardScrollBox::SetBackground(QWidget *background)
{
    background_ = background;
    background->setParent(Content());
    // Lowered to sit under the host panel, which SetHostPanel raises.
    background->lower();
    FitContent();
}

void TCardScrollBox::SetHostPanel(QWidget *panel)
{
    // The previous panel stops reporting to the filter, so only the current panel drives
    // FitContent.
    if (panel_)
        panel_->removeEventFilter(this);
    panel_ = panel;
    panel->setParent(Content());
    panel->raise();
    panel->installEventFilter(this);
    FitContent();
}

void TCardScrollBox::ScrollHome()
{
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

void TCardScrollBox::FitContent()
{
    QSize size = viewport()->size();
    // Example: a 400x300 viewport and a panel at (20, 20) sized 500x200 give content of 520x300.
    if (panel_)
        size =
            size.expandedTo(QSize(panel_->x() + panel_->width(), panel_->y() + panel_->height()));
    Content()->resize(size);
    if (background_)
        background_->setGeometry(Content()->rect());
}

void TCardScrollBox::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    FitContent();
    if (OnResize)
        OnResize();
}

void TCardScrollBox::wheelEvent(QWheelEvent *event)
{
    setFocus();
    const int delta = event->angleDelta().y();
    // Each wheel event scrolls one single step whatever the size of its delta, and a zero delta
    // counts as upward.
    verticalScrollBar()->triggerAction(delta >= 0 ? QAbstractSlider::SliderSingleStepSub
                                                  : QAbstractSlider::SliderSingleStepAdd);
    event->accept();
}

bool TCardScrollBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == panel_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        FitContent();
    return QScrollArea::eventFilter(watched, event);
}
