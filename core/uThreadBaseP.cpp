#include "core/uThreadBaseP.h"

#include "core/Ulog.h"

#include <QCoreApplication>
#include <QString>
#include <QThread>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <memory>
#include <typeinfo>

TThreadBaseP::TThreadBaseP(bool CreateSuspended)
{
    if (!CreateSuspended)
        QMetaObject::invokeMethod(
            &startGuard_, [this] { Start(); }, Qt::QueuedConnection);
}

TThreadBaseP::~TThreadBaseP() = default;

void TThreadBaseP::Start()
{
    if (thread_)
        return;
    thread_.reset(QThread::create([this] { Run(); }));
    thread_->setObjectName(JobName());
    // The end of the thread is handled on the user-interface thread, after any completion that
    // the job posted before it (events to one thread are handled in the order they were posted).
    QObject::connect(
        thread_.get(), &QThread::finished, QCoreApplication::instance(),
        [this] {
            finished_ = true;
            DeleteWhenDone();
        },
        Qt::QueuedConnection);
    thread_->start();
}

QString TThreadBaseP::JobName() const
{
    // The system shows a thread's name (15 bytes of it): "job Group" for a TThreadGroup, so a
    // job left running can be told apart.
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status), &std::free);
    QString name = QString::fromLatin1(status == 0 ? demangled.get() : typeid(*this).name());
    if (const qsizetype scope = name.lastIndexOf(QLatin1String("::")); scope >= 0)
        name = name.mid(scope + 2);
    if (name.startsWith(QLatin1String("TThread")) && name.size() > 7)
        name.remove(0, 7);
    return QStringLiteral("job ") + name;
}

void TThreadBaseP::Run()
{
    // A job that throws still ends the caller's wait.
    try {
        Execute();
        return;
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("Except:") + QString::fromUtf8(e.what()));
    } catch (...) {
        WriteLog("Except:");
    }
    Success = 0;
    FireDone();
}

void TThreadBaseP::FireDone()
{
    if (fired_.exchange(true) || !OnDone)
        return;
    delivering_ = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, command = Command, success = Success, result = Result, param = Param] {
            OnDone(this, command, success, result, param);
            delivering_ = false;
            DeleteWhenDone();
        },
        Qt::QueuedConnection);
}

void TThreadBaseP::DeleteWhenDone()
{
    // The object stays alive until the thread has ended and the completion has returned, so a
    // handler that opens a nested event loop can still use Sender afterwards.
    if (finished_ && !delivering_)
        delete this;
}
