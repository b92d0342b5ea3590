#pragma once
// The launcher's only window: a small frameless panel that says it is initialising while it
// writes and starts the installer and writes the client's default configuration, then closes.
#include <QWidget>

class QFrame;
class QLabel;
class QTimer;

class TForm1 : public QWidget
{
    Q_OBJECT

  public:
    explicit TForm1(QWidget *owner = nullptr);

    // True when a step failed (the user has been told, and the window has closed).
    bool Failed() const { return failed_; }

    QFrame *Panel1;
    QLabel *Label1;
    QTimer *Timer1;

  public slots:
    void Timer1Timer();

  private:
    bool writeAndStartInstaller(QString *why);
    bool writeDefaultConfig(QString *why);

    bool failed_ = false;
};
