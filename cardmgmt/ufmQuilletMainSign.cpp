// Signing commands of the card page: sign one card or the unsigned cards of a department with a
// personal certificate, verify a card's signature with the service, and withdraw it.
#include "cardmgmt/Usigndata.h"
#include "cardmgmt/ufmQuilletMain.h"
#include "core/Ubase64.h"
#include "core/Ulog.h"
#include "core/Uutil.h"
#include "core/uMethodBase.h"
#include "core/uUiServices.h"
#include "core/ufrmWait.h"
#include "shell/uSessionCheck.h"

#include <QDate>
#include <QLocale>
#include <QTreeWidget>
#include <cmath>

namespace ui = quillet::ui;

namespace
{

// Caption for every message box in this file unless a call passes its own.
const QString kHint = QStringLiteral("提示");

void warn(QWidget *owner, const QString &text, const QString &caption = kHint)
{
    ui::messageBox(owner, text, caption, ui::MsgIcon::Warning);
}

// Only Yes counts as consent; No, or any other answer the box returns, counts as refusal.
bool ask(QWidget *owner, const QString &text, ui::MsgIcon icon)
{
    return ui::messageBox(owner, text, kHint, icon, ui::MsgButtons::YesNo) == ui::MsgAnswer::Yes;
}

// Waiting for review, waiting for upload and rejected cards exist only in the local library.
bool IsLocalOnly(const tagCARDINFO &card)
{
    return card.status == 3 || card.status == 4 || card.status == 11;
}

// A signed card that is on the server; otherwise says which of the two it is not.
bool IsSignedOnServer(QWidget *owner, const tagCARDINFO &card, const QString &unsignedText,
                      const QString &localText)
{
    // selfsign is tested first, so a card that is both unsigned and local-only gets the unsigned
    // text.
    if (card.selfsign == 0 || IsLocalOnly(card)) {
        warn(owner, card.selfsign == 0 ? unsignedText : localText);
        return false;
    }
    return true;
}

// The card a single-card command acts on; null when the selection carries none.
tagCARDINFO *SelectedCard(const TfmQuilletMain &page)
{
    TCardTreeNode *node = page.SelectedNode();
    // Department-like nodes yield null before Card() is asked, so a department selection never
    // reaches a single-card command.
    return node && !page.IsDepartmentLike(node) ? node->Card() : nullptr;
}

QString Base64Text(const QByteArray &bytes)
{
    // The Base64 alphabet is plain ASCII, so reading the encoder's bytes as Latin-1 keeps them
    // unchanged.
    return QString::fromLatin1(Base64Encode(bytes));
}

// The user's certificate and key; certdata gets the certificate's Base64 DER. Says why not.
bool ChooseCertificate(QWidget *owner, TSignData &sign, const QString &notChosenText,
                       QString &certdata)
{
    // Both calls report success only as 1; any other value is failure, and the user is told which
    // of the two steps stopped.
    if (sign.SelectCertificate() != 1) {
        warn(owner, notChosenText);
        return false;
    }
    QByteArray cert;
    if (sign.GetCertBytes(cert) != 1) {
        warn(owner, QStringLiteral("读取证书失败"));
        return false;
    }
    certdata = Base64Text(cert);
    return true;
}

// Signing sets both to 1 (not a count), withdrawing both to 0; the next load brings the
// service's own state.
void SetSignState(tagCARDINFO &card, int state)
{
    card.selfsign = state;
    card.signcount = state;
}

// The card node's new state on the page, and the message that says so.
void ShowSignState(TfmQuilletMain &page, TCardTreeNode *node, int state, const QString &text)
{
    // A node without a card record still gets the refresh and the message; only the stored state
    // is skipped.
    if (tagCARDINFO *card = node->Card())
        SetSignState(*card, state);
    page.RefreshForSelection();
    ui::messageBox(&page, text, kHint);
}

// The local clock when the service gave no time.
qint64 SigningTime(qint64 serverTime)
{
    // Zero is the only value treated as missing: 0 gives NowUnixMs(), while any non-zero value,
    // even a negative one, is used as is.
    return serverTime != 0 ? serverTime : NowUnixMs();
}

// ms since 1970 in the system's short date and long time format.
QString SignTimeText(qint64 ms)
{
    const TDateTime t = UnixMsToDateTime(ms);
    // TDateTime holds whole days from the base date below plus the time of day as the fraction:
    // for t = 2.75 the date is two days after the base and the time is 0.75 × 86400 = 64800 s,
    // that is 18:00:00.
    const double days = std::floor(t);
    const QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(days));
    // A fraction just under 1 can round to 86400 s; the modulo turns that into 0 so addSecs stays
    // inside one day, while the date keeps the value floor gave it.
    const QTime time =
        QTime(0, 0).addSecs(static_cast<int>(std::lround((t - days) * 86400.0)) % 86400);
    const QLocale locale = QLocale::system();
    return locale.toString(date, QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(time, QLocale::LongFormat);
}

} // namespace

void TfmQuilletMain::menu_e_SignCardClick()
{
    // The node is taken here so ShowSignState can later mark the record the tree shows; it is
    // non-null whenever SelectedCard returns a card.
    TCardTreeNode *node = SelectedNode();
    tagCARDINFO *selected = SelectedCard(*this);
    if (!selected)
        return;
    tagCARDINFO card = *selected; // the job reads a copy; the list paints the node's record
    if (IsLocalOnly(card)) {
        warn(this, QStringLiteral("请先上载后再签名"));
        return;
    }
    // Signing an already signed card again is allowed after confirmation; the service may still
    // refuse it with -2204 below.
    if (card.selfsign == 1 &&
        !ask(this,
             QStringLiteral("名片[ ") + card.name + QStringLiteral(" ]已经签名！") +
                 QStringLiteral("\n是否继续签名？"),
             ui::MsgIcon::Warning))
        return;

    QString certdata, signdata;
    qint64 signtime = 0;
    {
        // The key lives only until the signature is made.
        TSignData sign(this, QStringLiteral("待签名名片：") + card.name);
        // The certificate is chosen before any service call, so a cancelled choice costs no round
        // trip.
        if (!ChooseCertificate(this, sign, QStringLiteral("没有选择证书,或者是无效的证书"),
                               certdata))
            return;

        tagQucardParam text;
        text.Input = &card;
        // The job's return value is not checked; an empty Text is taken as the failure, and -903
        // only silences the warning, not the session check.
        RunCardJob(qcGetSignString, &text, QStringLiteral("正在获取待签名数据，请稍候......"));
        if (text.Text.isEmpty()) {
            if (LastResultCode != -903)
                warn(this, QStringLiteral("获取待签名数据失败，请稍后再试"));
            CheckSessionAndRelogin();
            return;
        }
        // The bytes signed are the UTF-8 form of the exact text the service returned, the same
        // conversion the department loop uses.
        const QByteArray utf8 = text.Text.toUtf8();
        WriteLog(QStringLiteral("UTF8signStr："));
        WriteLog(text.Text);

        tagLongTimeParam time;
        // This job's return value is not checked either; a Time of zero, whether from failure or
        // not, falls back to the local clock.
        RunCardJob(qcGetServerTime, &time, QStringLiteral("正在获取签名时间，请稍候......"));
        signtime = SigningTime(time.Time);

        QByteArray signature;
        // The same signtime is passed to SignData and later to the upload.
        if (sign.SignData(utf8, signtime, signature) != 1) {
            warn(this, QStringLiteral("签名失败"));
            return;
        }
        // Already in the order the service reads: no reversal.
        signdata = Base64Text(signature);
    }

    // The upload uses the copy's cardid; on success only the node's own record is marked signed.
    tagUploadSignParam upload{
        .cardid = card.cardid, .signdata = signdata, .certdata = certdata, .signtime = signtime};
    if (RunCardJob(qcUploadSignature, &upload, QStringLiteral("正在签名，请稍候......"))) {
        ShowSignState(*this, node, 1, QStringLiteral("签名成功"));
        return;
    }
    // Two result codes get their own messages, every other failure shares the generic one, and all
    // failures end with the session check.
    if (LastResultCode == -2204)
        warn(this, QStringLiteral("该名片已经使用此证书签过名"), QStringLiteral("已签名"));
    else if (LastResultCode == -2205)
        warn(this, QStringLiteral("服务器没有此证书，请联系管理员上载证书"));
    else
        warn(this, QStringLiteral("签名失败"));
    CheckSessionAndRelogin();
}

void TfmQuilletMain::menu_e_SignCardMultClick()
{
    TCardTreeNode *node = SelectedNode();
    // Only a department-like node with a department record is handled; any other selection does
    // nothing.
    if (!node || !IsDepartmentLike(node) || !node->Department())
        return;
    // Uploaded, unsigned cards directly under the node; sub-departments are left alone.
    const auto toSign = [node](int i) -> tagCARDINFO * {
        TCardTreeNode *child = AsCardNode(node->child(i));
        // Non-card children, department nodes and card nodes without a record are all skipped.
        if (!child || child->ImageIndex() == nkDepartment || !child->Card())
            return nullptr;
        tagCARDINFO *card = child->Card();
        return !IsLocalOnly(*card) && card->selfsign != 1 ? card : nullptr;
    };
    bool any = false;
    // The scan stops at the first card to sign; it only decides whether to ask at all.
    for (int i = 0; i < node->childCount() && !any; ++i)
        any = toSign(i) != nullptr;
    if (!any) {
        warn(this, QStringLiteral("没有需要签名的名片"));
        return;
    }
    const QString deptName = node->Department()->departname;
    if (!ask(this,
             QStringLiteral("您确定要签名[ ") + deptName + QStringLiteral(" ]下未签名的名片吗？") +
                 QStringLiteral("\n不含本地名片"),
             ui::MsgIcon::Question))
        return;

    {
        // One certificate choice serves every card in the run, and the key stays open until this
        // block ends.
        TSignData sign(this, QStringLiteral("待签名部门：") + deptName);
        QString certdata;
        if (!ChooseCertificate(this, sign, QStringLiteral("没有选择证书"), certdata))
            return;

        // Cards are taken in child order, and toSign is applied again here, so each card is judged
        // when its turn comes, not from the first scan.
        for (int i = 0; i < node->childCount(); ++i) {
            tagCARDINFO *card = toSign(i);
            if (!card)
                continue;
            bool signedOk = false;
            runWithWaitText(this,
                            QStringLiteral("正在对名片[ ") + card->name +
                                QStringLiteral(" ]进行签名，请稍候......"),
                            [&] {
                                // Each card gets its own sign string and server time; an empty
                                // string leaves signedOk false without signing.
                                const QString signStr = GetCardSignStr(card->cardid);
                                if (signStr.isEmpty())
                                    return;
                                const qint64 signtime = SigningTime(GetServerTime());
                                QByteArray signature;
                                if (sign.SignData(signStr.toUtf8(), signtime, signature) == 1)
                                    signedOk = UploadSign(card->cardid, certdata,
                                                          Base64Text(signature), signtime);
                                // The local mark lasts only until ReloadNode below brings the
                                // service's state.
                                if (signedOk)
                                    SetSignState(*card, 1);
                            });
            if (signedOk)
                continue;
            // Any of the three steps failing leads here: the session is checked and the user
            // decides whether to go on; No ends the loop, and cards already signed stay signed.
            CheckSessionAndRelogin();
            if (!ask(this,
                     QStringLiteral("名片[ ") + card->name + QStringLiteral(" ]签名失败！") +
                         QStringLiteral("\n是否继续签名后面未签名的名片？"),
                     ui::MsgIcon::Warning))
                break;
        }
    }
    // Reached after a finished, stopped or fully failed loop, but not after a refused certificate,
    // which returns early.
    TreeView1->setCurrentItem(node);
    ReloadNode(node);
    ExpandLoaded(node);
}

void TfmQuilletMain::menu_s_vertifySignClick()
{
    const tagCARDINFO *card = SelectedCard(*this);
    if (!card)
        return;
    if (!IsSignedOnServer(this, *card, QStringLiteral("未签名！无需校验！"),
                          QStringLiteral("请先上载后，再校验！")))
        return;
    tagQucardParam param;
    param.Text = card->cardid;
    RunCardJob(qcVerifySignature, &param, QStringLiteral("正在校验签名，请稍候......"));
    // The pointer form of any_cast gives null when Output is empty or holds another type, which is
    // how a failed job is detected.
    const auto *result = std::any_cast<tagVertifySignParam>(&param.Output);
    if (!result) {
        if (LastResultCode != -903)
            warn(this, QStringLiteral("校验签名失败！"));
        CheckSessionAndRelogin();
        return;
    }
    // A job that ran but reports a non-zero result is a failed check; unlike a failed job it skips
    // the session check.
    if (result->result != 0) {
        warn(this, QStringLiteral("校验签名失败"));
        return;
    }
    // signtime is taken as ms since 1970, as SignTimeText expects, and the same text goes to the
    // log and to the box.
    const QString text = QStringLiteral("签名信息：") + result->signname +
                         QStringLiteral("\n签名时间：") + SignTimeText(result->signtime);
    WriteLog(text);
    ui::messageBox(this, text, QStringLiteral("校验签名成功"));
}

void TfmQuilletMain::menu_s_cancelSignClick()
{
    TCardTreeNode *node = SelectedNode();
    const tagCARDINFO *card = SelectedCard(*this);
    if (!card)
        return;
    // Same gate as verification: unsigned cards and local-only cards are refused, each with its
    // own text.
    if (!IsSignedOnServer(this, *card, QStringLiteral("未签名，无需撤销！"),
                          QStringLiteral("未上载，无需撤销！")))
        return;
    if (!ask(this, QStringLiteral("确定撤销名片[ ") + card->name + QStringLiteral(" ]签名？"),
             ui::MsgIcon::Question))
        return;
    tagQucardParam param;
    param.Text = card->cardid;
    // On success the node goes back to unsigned locally; on failure -903 again silences the
    // warning but not the session check.
    if (RunCardJob(qcCancelSignature, &param, QStringLiteral("正在撤销签名，请稍候......"))) {
        ShowSignState(*this, node, 0, QStringLiteral("撤销签名成功"));
        return;
    }
    if (LastResultCode != -903)
        warn(this, QStringLiteral("撤销签名失败！"));
    CheckSessionAndRelogin();
}
