#pragma once
// Picks the kind of a new exhibition group: organising committee, exhibitors, forum or meeting.
#include <QDialog>
#include <QString>

class QPushButton;

// The proposed name of a new group of the kind: the exhibition's name and the kind's suffix.
QString ExhibitionGroupDefaultName(const QString &exhibitionName, int kind);

class TfrmExhbCreateGr : public QDialog
{
    Q_OBJECT
  public:
    explicit TfrmExhbCreateGr(QWidget *owner);
    ~TfrmExhbCreateGr() override;

    // Any of the four buttons: keeps its kind and closes with OK.
    void Button1Click(QPushButton *sender);

    int GroupKind = 0;
    QPushButton *Button1 = nullptr; // 组委会群
    QPushButton *Button2 = nullptr; // 展商群
    QPushButton *Button3 = nullptr; // 论坛群
    QPushButton *Button4 = nullptr; // 会议群
};
