#pragma once
// A panel that takes files dropped on it: it keeps the local path of the first dropped file and
// reports the drop. Other dropped files are ignored.
#include <QFrame>
#include <QString>
#include <functional>

class TPanelEx : public QFrame
{
  public:
    explicit TPanelEx(QWidget *parent = nullptr);

    QString GetFilesName() const { return FileName; }

    QString FileName; // local path of the file dropped last
    std::function<void()> OnDropFiles;

  protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};
