#pragma once
// The steps batch card making and the group member import share: the template, the member list
// and its item kinds (each refusal with its warning), then the row loop under a wait window.
#include "cardmgmt/uGenMultCards.h"

#include <functional>
#include <memory>

class QWidget;
class TGenCard;
class TfrmGenMultXml;

// Asks for the template and the member list; on success the generator holds the template and the
// ticked codes and the returned chooser keeps the sheet open for reading. Null when the user
// stopped or a warning was shown.
std::unique_ptr<TfrmGenMultXml> ChooseBatchRows(QWidget *owner, TGenCard &generator);

// Runs the loop while a wait window shows "正在导入，请稍候......" and the row reached; the loop
// gets the progress callback to pass on.
tagGenMultResult RunBatchUnderWait(
    QWidget *owner, int rowCount,
    const std::function<tagGenMultResult(const std::function<void(int row)> &progress)> &loop);
