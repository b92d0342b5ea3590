#pragma once
// The about box: product, version, the maker's web site and the new-version check.
#include "core/uformBase.h"

#include <QString>

class QLabel;

// The maker's web site shown as the about box's link.
inline constexpr char kMakerSite[] = "https://www.quillet.example/";

class TfrmAbout : public TBaseForm
{
    Q_OBJECT
  public:
    explicit TfrmAbout(QWidget *owner);
    ~TfrmAbout() override;

    // "v" and the version without its last part: "2.0.2.0.12" -> "v2.0.2.0".
    static QString VersionCaption(const QString &version);

    void FormCreate();
    void Label1Click();
    void Label1MouseDown();
    void Label1MouseEnter();
    void Label1MouseLeave();
    void Label3Click();

    QLabel *ImageLogo = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label5 = nullptr;
    TImage *Image3 = nullptr;
    TImage *Label1 = nullptr;
    QLabel *Label4 = nullptr;
    TImage *Label3 = nullptr;
};
