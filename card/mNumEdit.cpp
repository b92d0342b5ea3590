#include "card/mNumEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>

namespace
{

QLocale numberLocale()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

} // namespace

TquNumberEdit::TquNumberEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::textChanged, this, [this] { TextChanged(); });
    SetValue(0);
}

QString TquNumberEdit::FormatWithMask(const QString &mask, double x)
{
    // The decimals are the digit places after the mask's point, in its first section.
    const QString section = mask.section(QLatin1Char(';'), 0, 0);
    const qsizetype point = section.indexOf(QLatin1Char('.'));
    int decimals = 0;
    if (point >= 0)
        for (qsizetype i = point + 1; i < section.size(); ++i)
            decimals += section[i] == QLatin1Char('0') || section[i] == QLatin1Char('#');
    return numberLocale().toString(x, 'f', decimals);
}

void TquNumberEdit::SetValue(double x)
{
    Value = x;
    setText(FormatWithMask(Mask, x));
}

void TquNumberEdit::TextChanged()
{
    if (settingText_)
        return;
    const QString t = text();
    if (!t.isEmpty() && t != QLatin1String("-")) {
        bool ok = false;
        const double v = numberLocale().toDouble(t, &ok);
        if (ok) {
            Value = v;
        } else {
            // Not a number (pasted, for instance): the previous value's text comes back.
            settingText_ = true;
            SetValue(Value);
            settingText_ = false;
        }
    }
    if (OnChange)
        OnChange(this);
}

void TquNumberEdit::SelectSigns()
{
    if (AutoSelectSigns > 0 && AutoSelect) {
        const int start = std::max(0, static_cast<int>(text().size()) - AutoSelectSigns);
        setSelection(start, static_cast<int>(text().size()) - start);
    }
}

namespace
{

// Focus that goes to another window or to a menu: neither leaving the box nor, when it comes
// back, entering it.
bool goesElsewhere(const QFocusEvent *event)
{
    return event->reason() == Qt::ActiveWindowFocusReason ||
           event->reason() == Qt::PopupFocusReason;
}

} // namespace

void TquNumberEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    const bool comesBack = awayInWindow_ && goesElsewhere(event);
    awayInWindow_ = false;
    if (!comesBack)
        SelectSigns();
}

void TquNumberEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    SelectSigns();
}

void TquNumberEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (goesElsewhere(event)) {
        awayInWindow_ = true;
        return;
    }
    if (OnExit)
        OnExit(this);
    if (text().isEmpty() || text() == QLatin1String("-"))
        setText(QStringLiteral("0"));
    SetValue(numberLocale().toDouble(text()));
}

bool TquNumberEdit::Accepts(const QString &ch) const
{
    if (ch.size() != 1)
        return false;
    const QChar c = ch[0];
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return true;
    if (c == QLatin1Char('\b'))
        return true;
    const QString separator = numberLocale().decimalPoint();
    if (ch == separator)
        return Mask.contains(QLatin1Char('.')) && !text().contains(separator, Qt::CaseInsensitive);
    if (c == QLatin1Char('-')) {
        const int start = hasSelectedText() ? selectionStart() : cursorPosition();
        return Mask.contains(QLatin1Char('-')) && start == 0 && !text().contains(QLatin1Char('-'));
    }
    return false;
}

void TquNumberEdit::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const QString ch = event->text();
    // Keys without a character (arrows, Delete), Esc (the dialog's) and shortcuts (copy, paste)
    // work as usual; a pasted text is checked when the text changes.
    const bool shortcut =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool character =
        !ch.isEmpty() && !shortcut && key != Qt::Key_Delete && key != Qt::Key_Escape;
    if (!character || Accepts(ch)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // No character of a number, but the frames apply the value on it; it does not press
        // the dialog's default button.
        QLineEdit::keyPressEvent(event);
        event->accept();
    }
    QApplication::beep();
}
