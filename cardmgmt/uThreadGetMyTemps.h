#pragma once
// The template job thread: one template command of the main service off the user-interface
// thread, its result left in the parameter object that the caller made and owns.
#include "api/uctrlTemplate.h"
#include "core/uThreadBaseP.h"

#include <optional>
#include <vector>

// Param of tcListTemplates: the job appends the list, or none when the call failed, as the
// only item.
using TTemplateListParam = std::vector<std::optional<TRecordList<tagMould>>>;

enum TTemplateCommand : int {
    tcListTemplates = 0,    // Param: TTemplateListParam*
    tcDownloadTemplate = 1, // Param: tagMould*; its tempdata = the template's card XML or ""
    tcAddTemplate = 2,      // Param: QStringList* {card XML, name}; the new id (or "") appended
    tcDeleteTemplate = 3,   // Param: tagMould* -> Success
};

// Only tcDeleteTemplate sets Success; the others leave their outcome in Param.
class TThreadGetMyTemps : public TThreadBaseP
{
  public:
    explicit TThreadGetMyTemps(bool CreateSuspended = true);

  protected:
    void Execute() override;
};
