/*
 * Implements the dialogs' shared helpers. The bottom bar's button group is moved by an event
 * filter on the bar at each resize. Card XML is fetched from the local library, then from the
 * service, under a wait window. The open and save helpers wrap ReadCardFileText and
 * WriteCardFileText with file dialogs and warnings.
 */
#include "cardmgmt/uCardDialogs.h"

#include "api/uctrlCard.h"
#include "card/uCardFile.h"
#include "core/Udefinedata.h"
#include "core/Ulog.h"
#include "core/uColor.h"
#include "core/uLook.h"
#include "core/uUiServices.h"
#include "core/udm_com.h"
#include "core/uformBase.h"
#include "core/ufrmWait.h"
#include "platform/CodePage.h"
#include "platform/SafeWrite.h"

#include <QBuffer>
#include <QEvent>
#include <QFile>
#include <QFont>
#include <QFrame>
#include <QPushButton>
#include <QScreen>
#include <cmath>

using namespace quillet;

namespace
{

constexpr int kBarHeight = 50;

// Keeps a child's centre at the same fraction of its parent's width.
class KeepRelativePlace : public QObject
{
  public:
    // Parented to the child, so it is deleted with it. The child must already have a parent, whose
    // events it filters. The design centre comes from the child's geometry at creation: a group at
    // x 10 and width 100 gives 59 + 0.5 = 59.5.
    KeepRelativePlace(QWidget *child, int designParentWidth)
        : QObject(child), child_(child), designParentWidth_(designParentWidth),
          designCentre_(child->geometry().center().x() + 0.5)
    {
        child->parentWidget()->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Only the parent's resizes move the child, and a design width of 0 turns this off rather
        // than dividing by zero. Example: centre 59.5 in a 200-wide design with the parent now 400
        // gives centre 119, so a 100-wide child moves to x 69. Only x changes.
        if (event->type() == QEvent::Resize && designParentWidth_ > 0) {
            const int parentWidth = child_->parentWidget()->width();
            const double centre = designCentre_ * parentWidth / designParentWidth_;
            child_->move(static_cast<int>(std::lround(centre - child_->width() / 2.0)),
                         child_->y());
        }
        // Returns false so the parent still handles its own resize.
        return false;
    }

  private:
    QWidget *child_;
    int designParentWidth_;
    double designCentre_;
};

} // namespace

QFrame *MakeBottomBar(QWidget *parent, int designWidth, const QRect &groupGeometry, QFrame **group)
{
    auto *bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("Pane_bottom"));
    bar->setFixedHeight(kBarHeight);
    // The height is fixed, and resize gives the bar its design width before any layout sizes it.
    bar->resize(designWidth, kBarHeight);
    FillWithColor(bar, kBarGreyColor);
    bar->setFont(yaHeiFont(13));
    auto *box = new QFrame(bar);
    box->setObjectName(QStringLiteral("GroupBox_floot"));
    box->setGeometry(groupGeometry);
    // The filter object belongs to the box, so no one else has to keep it.
    new KeepRelativePlace(box, designWidth);
    if (group)
        *group = box;
    return bar;
}

QPushButton *MakeBarButton(QFrame *group, const char *name, const QString &caption,
                           const QRect &geometry)
{
    auto *b = new QPushButton(caption, group);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(geometry);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QString CardCheckText(int code)
{
    return platform::fromCodePage936(GetCardCheckMessage(code));
}

QString FetchCardDataWaiting(QWidget *owner, const QString &cardId, const QString &waitText)
{
    QString text;
    // The local library is asked first; DownCard runs only when the local text is empty.
    runWithWaitText(owner, waitText, [&] {
        text = GetLocalCardData(cardId);
        if (text.isEmpty())
            text = DownCard(cardId, 0);
    });
    return text;
}

void LimitHeightToWorkArea(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    const int workHeight = screen->availableGeometry().height();
    // Only the height shrinks; width and position stay.
    if (workHeight < window->height())
        window->resize(window->width(), workHeight);
}

int ReadCardFileText(const QString &path, QString &text)
{
    // A file that cannot be opened is refused like a damaged one.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QByteArray bytes;
    // A negative result from the container reader is passed on with text untouched. Any other
    // result counts as success and returns 0.
    const int result = ReadCardFile(file, bytes);
    if (result < 0)
        return result;
    text = QString::fromUtf8(bytes);
    return 0;
}

namespace
{

bool openCardOrTemplate(QWidget *owner, const QString &filter, const QString &refusal,
                        QString &text)
{
    const QString path = ui::openFileName(owner, QString(), QString(), filter);
    if (path.isEmpty())
        return false;
    if (ReadCardFileText(path, text) < 0) {
        ui::messageBox(owner, refusal, QStringLiteral("提示"), ui::MsgIcon::Warning);
        return false;
    }
    return true;
}

} // namespace

bool OpenTemplateFile(QWidget *owner, QString &text)
{
    if (!openCardOrTemplate(owner, QStringLiteral("QUC|*.QUC|QUT|*.QUT|ALL|*.*"),
                            QStringLiteral("无效的Tessel模板文件"), text))
        return false;
    // An empty text still returns true after the warning, so the caller receives the empty text.
    if (text.isEmpty())
        ui::messageBox(owner, QStringLiteral("读取Tessel模板文件失败"), QStringLiteral("提示"),
                       ui::MsgIcon::Warning);
    return true;
}

bool OpenCardFile(QWidget *owner, QString &text)
{
    return openCardOrTemplate(owner, QStringLiteral("QUC|*.QUC"),
                              QStringLiteral("无效的Tessel文件"), text);
}

bool WriteCardFileText(const QString &path, const QString &xml)
{
    QBuffer container;
    // The whole container is built in memory first, so the target file is touched only once it
    // exists completely.
    container.open(QIODevice::ReadWrite);
    if (!WriteCardFile(container, xml.toUtf8()))
        return false;
    // A card file is a document the user hands on; a replaced file keeps its mode.
    return platform::writeFileSafely(path, container.data(),
                                     platform::keptPermissions(path, platform::kDocumentMode));
}

bool SaveCardXmlAs(QWidget *owner, const QString &xml)
{
    const QString path = ui::saveFileName(owner, QString(), QString(), QString(),
                                          QStringLiteral("QUC|*.QUC"), QStringLiteral("QUC"));
    if (path.isEmpty())
        return false;
    // Any answer but Ok, including closing the box, keeps the existing file and returns false.
    if (QFile::exists(path) &&
        ui::messageBox(owner, QStringLiteral("文件已经存在！是否覆盖？"), QString(),
                       ui::MsgIcon::None, ui::MsgButtons::OkCancel) != ui::MsgAnswer::Ok)
        return false;
    if (WriteCardFileText(path, xml))
        return true;
    WriteLog(QStringLiteral("Card file not written: ") + path);
    ui::messageBox(owner, QStringLiteral("保存文件失败"), QStringLiteral("提示"),
                   ui::MsgIcon::Warning);
    return false;
}
