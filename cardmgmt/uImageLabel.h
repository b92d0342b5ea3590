#pragma once
// An image-label of the card and template pages: a button picture with a caption centred on it.
// Entering, leaving and pressing it show the picture names of its record (on, def, down); a
// click runs OnClick.
#include "core/uformBase.h"

#include <QByteArray>
#include <QString>

class TImageLabel : public TImage
{
    Q_OBJECT
  public:
    // Shows the `def` picture at once; the label takes the picture's size.
    TImageLabel(QWidget *parent, const QString &caption, const QByteArray &on,
                const QByteArray &def, const QByteArray &down);
    ~TImageLabel() override;

    QString Caption() const { return caption_; }
    void SetCaption(const QString &caption);

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    QString caption_;
};
