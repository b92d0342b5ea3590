#pragma once
// The dialog in which the card editor asks for a label prefix and a value of several lines (other
// text, kind 106).
#include "card/ufrm2Items.h"

class QPlainTextEdit;

class Tfrm2Itemsbig : public TPrefixValueDialog
{
  public:
    explicit Tfrm2Itemsbig(QWidget *owner);
    // The memo's text with its line breaks (CR LF, as card texts carry them).
    QByteArray GetValue() const override;

    QPlainTextEdit *Memo1 = nullptr; // the value

  protected:
    QWidget *ValueField() const override;
};
