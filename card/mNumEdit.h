#pragma once
// A right-aligned box for a decimal number shown through a display mask ("0.00"): typing takes
// only the characters of a number, entering it selects the last decimals, leaving it reformats
// the text. Value always holds the last text that was a number.
#include <QLineEdit>
#include <QString>
#include <functional>

class TquNumberEdit : public QLineEdit
{
  public:
    explicit TquNumberEdit(QWidget *parent = nullptr);

    QString Mask = QStringLiteral("0.00");
    double Value = 0;
    int AutoSelectSigns = 2; // trailing characters selected on entry
    bool AutoSelect = true;

    // Fired when the box is left, before the text is reformatted (the property frames apply
    // Value here), and after every change of the text.
    std::function<void(QObject *sender)> OnExit;
    std::function<void(QObject *sender)> OnChange;

    // Value = x and the text x formatted with Mask (12.5 shows as 12.50).
    void SetValue(double x);

    // Mask's formatting of a number, with the locale's decimal separator.
    static QString FormatWithMask(const QString &mask, double x);

  protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    void TextChanged();
    void SelectSigns();
    // A typed character the box takes.
    bool Accepts(const QString &ch) const;

    bool settingText_ = false;
    bool awayInWindow_ = false; // the focus went to another window or a menu
};
