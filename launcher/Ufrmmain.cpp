#include "launcher/Ufrmmain.h"

#include "launcher/uLauncherApp.h"
#include "launcher/uSetupFiles.h"
#include "platform/SafeWrite.h"
#include "platform/StandardFolders.h"

#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

using namespace quillet::launcher;

namespace
{

// The two embedded files: the installer and the client's default configuration.
const QString kInstallerResource = QStringLiteral(":/QLTDATA/101");
const QString kConfigResource = QStringLiteral(":/QLTDATA/102");
const QString kInstallerName = QStringLiteral("quillet_org.exe");

} // namespace

TForm1::TForm1(QWidget *owner) : QWidget(owner, Qt::Window | Qt::FramelessWindowHint)
{
    setWindowTitle(QStringLiteral("Form1"));
    setFixedSize(380, 80);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = rect();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setGeometry(rect());

    Label1 = new QLabel(QStringLiteral("应用程序初始化中..."), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(136, 32);
    Label1->adjustSize();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    Timer1->start();
}

void TForm1::Timer1Timer()
{
    Timer1->stop();
    QString why;
    if (!writeAndStartInstaller(&why) || !writeDefaultConfig(&why)) {
        failed_ = true;
        // A frameless window cannot be closed by the user: say what failed, then end.
        showMessage(this, why, failureCaption());
    }
    close();
}

bool TForm1::writeAndStartInstaller(QString *why)
{
    QFile installer(kInstallerResource);
    if (!installer.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("程序中缺少内嵌的安装程序");
        return false;
    }
    QString reason;
    const QString path = writePrivateProgram(installer, kInstallerName, &reason);
    if (path.isEmpty()) {
        *why = QStringLiteral("无法写入安装程序：%1").arg(reason);
        return false;
    }
    // Started by its path, without a shell, and not waited for. A failed start is reported, yet
    // the configuration is still written.
    if (!startPrivateProgram(path))
        showMessage(this, QStringLiteral("无法启动安装程序“%1”").arg(path), failureCaption());
    return true;
}

bool TForm1::writeDefaultConfig(QString *why)
{
    // Where the client reads it; not beside a folder whose name the system cannot spell.
    const QString dataFolder = quillet::platform::exactApplicationDataFolder(why);
    if (dataFolder.isEmpty())
        return false;
    const QString folder = dataFolder + QStringLiteral("/quilletData/vivedirov/");
    if (!quillet::platform::makePrivatePath(folder, why))
        return false;
    // The folder holds the user's account: owner only, as the client keeps it.
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QFile resource(kConfigResource);
    if (!resource.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("程序中缺少内嵌的配置文件");
        return false;
    }
    const QString path = folder + QStringLiteral("config.ini");
    QString reason;
    if (!quillet::platform::writeFileSafely(path, resource.readAll(),
                                            quillet::platform::kOwnerReadWrite, &reason)) {
        *why = QStringLiteral("无法创建文件“%1”：%2").arg(path, reason);
        return false;
    }
    return true;
}
