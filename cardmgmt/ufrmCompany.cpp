/*
 * Edits the organisation's profile: legal representative, founding date, registered place and
 * capital, kind, trade, business range and introduction. Fields are built on the white upper band,
 * with a submit bar below. SetRegDate and RegDate convert between the picker and the class
 * library's day-count date-time. Button_submitClick only sets Submitted and accepts once a legal
 * representative is entered; reading the fields is left to the opener.
 */
#include "cardmgmt/ufrmCompany.h"

#include "cardmgmt/uDialogParts.h"
#include "core/uLook.h"
#include "core/uUiServices.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cmath>

namespace ui = quillet::ui;

namespace
{

// Milliseconds in a day; the fractional part of a date-time times this gives the time of day.
constexpr qint64 kMsPerDay = 86400000;

// Day 0 of the class library's date-time.
QDate dateTimeEpoch()
{
    // The day counted as 0, so a date-time of 1.0 is 1899-12-31.
    return {1899, 12, 30};
}

// Offered in the 单位性质 drop-down in this order; the first entry is preselected.
const char16_t *const kCorpChars[] = {
    u"国有企业", u"集体企业", u"私营企业", u"港澳台投资企业", u"外商投资企业", u"股份有限公司",
    u"个体户",   u"党政机关", u"事业单位", u"社会团体",       u"其他"};

// Offered in the 所属行业 drop-down in this order; the first entry is preselected.
const char16_t *const kTrades[] = {u"农、林、牧、渔业",
                                   u"采矿业",
                                   u"制造业",
                                   u"电力、燃气及水的生产和供应业",
                                   u"建筑业",
                                   u"交通运输、仓储和邮政业",
                                   u"信息传输、计算机服务和软件业",
                                   u"批发和零售业",
                                   u"住宿和餐饮业",
                                   u"金融业",
                                   u"房地产业",
                                   u"租赁和商务服务业",
                                   u"科学研究、技术服务和地址勘探业",
                                   u"水利、环境和公共设施管理业",
                                   u"居民服务和其他服务业",
                                   u"教育",
                                   u"卫生、社会保障和社会福利业",
                                   u"文化、体育和娱乐业",
                                   u"公共管理与社会组织",
                                   u"国际组织"};

QLineEdit *addEdit(QWidget *parent, const QString &name, const QRect &geometry)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(geometry);
    // Each one-line field takes at most 30 characters.
    edit->setMaxLength(30);
    return edit;
}

template <size_t N>
QComboBox *addCombo(QWidget *parent, const QString &name, const QRect &geometry,
                    const char16_t *const (&items)[N])
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setGeometry(geometry);
    combo->setEditable(true); // a drop-down list that also takes typed text
    // Typed text is not added to the list, so the list stays as given while currentText holds what
    // was typed.
    combo->setInsertPolicy(QComboBox::NoInsert);
    for (const char16_t *item : items)
        combo->addItem(QString::fromUtf16(item));
    combo->setCurrentIndex(0);
    return combo;
}

QPlainTextEdit *addMemo(QWidget *parent, const QString &name, const QRect &geometry)
{
    auto *memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    memo->setGeometry(geometry);
    // The business range and the introduction each take at most 200 characters through
    // LimitLength.
    LimitLength(memo, 200);
    return memo;
}

} // namespace

TfrmCompany::TfrmCompany(QWidget *owner) : TBaseForm(owner, 576, 343)
{
    setObjectName(QStringLiteral("frmCompany"));
    setWindowTitle(QStringLiteral("单位基本信息"));
    Body()->setFont(yaHeiFont(13));
    const TDialogBands bands = AddBottomBar(Body(), QStringLiteral("Panel2"), 41);
    QWidget *form = bands.upper;
    FillWithColor(form, clWhite);
    Panel2 = bands.bar;

    constexpr int leftLabel = 20, leftField = 106, rightLabel = 306, rightField = 386;
    // Draws a caption at x, four pixels below the field top y, so it lines up with the
    // 25-pixel-high field beside it.
    const auto row = [&](int y, const char16_t *label, int x) {
        AddLabel(form, QString(), QString::fromUtf16(label), x, y + 4);
    };
    row(16, u"法定代表人：", leftLabel);
    Edit_legalname = addEdit(form, QStringLiteral("Edit_legalname"), {leftField, 16, 170, 25});
    row(16, u"成立时间：", rightLabel);
    DateTimePicker_regdate = new QDateTimeEdit(form);
    DateTimePicker_regdate->setObjectName(QStringLiteral("DateTimePicker_regdate"));
    DateTimePicker_regdate->setGeometry(rightField, 16, 170, 25);
    DateTimePicker_regdate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker_regdate->setCalendarPopup(true);
    DateTimePicker_regdate->setTimeSpec(Qt::UTC); // a plain date: no zone, no daylight gaps
    DateTimePicker_regdate->setMinimumDateTime(QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC));
    DateTimePicker_regdate->setDateTime(
        QDateTime(QDate::currentDate(), QTime(0, 0), Qt::UTC)); // until the profile fills it

    row(50, u"注册地：", leftLabel);
    Edit_reglocation = addEdit(form, QStringLiteral("Edit_reglocation"), {leftField, 50, 170, 25});
    row(50, u"注册资金：", rightLabel);
    Edit_regmoney = addEdit(form, QStringLiteral("Edit_regmoney"), {rightField, 50, 120, 25});
    // Placed 126 pixels right of the capital field, which is 120 wide, leaving a 6-pixel gap.
    AddLabel(form, QStringLiteral("Label_wanyuan"), QStringLiteral("(万元)"), rightField + 126, 54);

    row(84, u"单位性质：", leftLabel);
    ComboBox_corpchar =
        addCombo(form, QStringLiteral("ComboBox_corpchar"), {leftField, 84, 170, 25}, kCorpChars);
    row(84, u"所属行业：", rightLabel);
    ComboBox_trade =
        addCombo(form, QStringLiteral("ComboBox_trade"), {rightField, 84, 170, 25}, kTrades);

    row(120, u"经营范围：", leftLabel);
    Memo_range = addMemo(form, QStringLiteral("Memo_range"), {leftField, 120, 434, 73});
    row(204, u"单位简介：", leftLabel);
    Memo_infomation = addMemo(form, QStringLiteral("Memo_infomation"), {leftField, 204, 434, 73});

    Button_submit = AddButton(Panel2, QStringLiteral("Button_submit"), QStringLiteral("提交"),
                              {242, 8, 89, 25});
    Button_submit->setDefault(true);
    connect(Button_submit, &QPushButton::clicked, this, [this] { Button_submitClick(); });
}

TfrmCompany::~TfrmCompany() = default;

void TfrmCompany::SetRegDate(TDateTime date)
{
    // Splits the value into whole days and a fraction. For 2.5, days is 2 and msOfDay is
    // 43,200,000, which gives 1900-01-01 12:00 UTC. llround takes the fraction to the nearest
    // millisecond instead of truncating it.
    const double days = std::floor(date);
    const auto msOfDay = static_cast<qint64>(std::llround((date - days) * kMsPerDay));
    const QDateTime value =
        QDateTime(dateTimeEpoch().addDays(static_cast<qint64>(days)), QTime(0, 0), Qt::UTC)
            .addMSecs(msOfDay);
    DateTimePicker_regdate->setDateTime(value);
}

TDateTime TfrmCompany::RegDate() const
{
    const QDateTime value = DateTimePicker_regdate->dateTime();
    // Inverse of SetRegDate: 1900-01-01 12:00 gives daysTo 2 plus 43,200,000 / 86,400,000, which
    // is 2.5.
    return static_cast<double>(dateTimeEpoch().daysTo(value.date())) +
           static_cast<double>(value.time().msecsSinceStartOfDay()) / kMsPerDay;
}

void TfrmCompany::Button_submitClick()
{
    // Only the legal representative is checked; every other field may be left empty.
    if (Edit_legalname->text().isEmpty()) {
        ui::messageBox(this, QStringLiteral("请输入法定代表人"), QStringLiteral("提示"),
                       ui::MsgIcon::Warning);
        Edit_legalname->setFocus();
        return;
    }
    Submitted = true;
    accept();
}
