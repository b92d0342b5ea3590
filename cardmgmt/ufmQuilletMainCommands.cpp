// Commands of the card page whose dialogs come with later units: until a unit brings a command,
// its menu entry and image-label do nothing. Each group moves to the unit that builds it.
#include "cardmgmt/ufmQuilletMain.h"

// Batch card making.
void TfmQuilletMain::menu_e_newMultcardClick() {}
