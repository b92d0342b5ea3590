/*
 * Holds the steps shared by batch card making and member import. ChooseBatchRows asks for a
 * template, then the member list, then the ticked item codes, stopping with a warning at the first
 * missing piece. Only when every check passes does it load the template and the codes into the
 * generator and hand the chooser back. RunBatchUnderWait runs the caller's row loop inside a wait
 * window. It gives the loop a progress callback that moves the bar and repaints at most every 50
 * ms.
 */
#include "cardmgmt/uBatchImport.h"

#include "card/uGenCard.h"
#include "cardmgmt/ufrmGenMultXml.h"
#include "cardmgmt/ufrmTempate.h"
#include "core/uUiServices.h"
#include "core/ufrmWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>

using namespace quillet;

std::unique_ptr<TfrmGenMultXml> ChooseBatchRows(QWidget *owner, TGenCard &generator)
{
    QString templateXml;
    {
        // The template chooser is scoped so it is destroyed before the member list is asked for;
        // only its XML survives.
        TfrmTempate chooser(owner);
        chooser.SetTitle(QStringLiteral("选择批量制作名片的模板"));
        if (chooser.exec() != QDialog::Accepted)
            return nullptr;
        templateXml = chooser.GetSelectedTemplate();
    }
    auto warn = [owner](const QString &text) {
        ui::messageBox(owner, text, QStringLiteral("提示"), ui::MsgIcon::Warning);
    };
    if (templateXml.isEmpty()) {
        warn(QStringLiteral("没有选择模板"));
        return nullptr;
    }
    auto chooser = std::make_unique<TfrmGenMultXml>(owner);
    if (chooser->exec() != QDialog::Accepted)
        return nullptr;
    // A list needs at least two rows; one row or none gets the no-data warning.
    if (chooser->GetRowCount() <= 1) {
        warn(QStringLiteral("文件中没有数据"));
        return nullptr;
    }
    QStringList codes;
    chooser->GetCheckedCodes(codes);
    // Codes are sorted before they reach the generator, so it always sees them in order.
    codes.sort();
    if (codes.isEmpty()) {
        warn(QStringLiteral("没有选择需要导入的项"));
        return nullptr;
    }
    generator.AddTemplate(templateXml);
    generator.SetFieldCodes(codes);
    return chooser;
}

tagGenMultResult RunBatchUnderWait(
    QWidget *owner, int rowCount,
    const std::function<tagGenMultResult(const std::function<void(int row)> &progress)> &loop)
{
    tagGenMultResult result;
    // result is set inside the wait callback and read after runBehindWait returns, which is how
    // the loop's outcome reaches the caller.
    runBehindWait(owner, QStringLiteral("正在导入，请稍候......"), WaitBar::ByWork,
                  [&](TfrmWait &wait) {
                      wait.SetMax(rowCount);
                      QElapsedTimer sincePaint;
                      sincePaint.start();
                      result = loop([&](int row) {
                          wait.SetPosition(row);
                          // Keep the window painted on long lists; the user cannot act meanwhile.
                          if (sincePaint.elapsed() >= 50) {
                              QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                              sincePaint.restart();
                          }
                      });
                  });
    return result;
}
