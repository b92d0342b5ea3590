// Commands of the card page whose dialogs come with later units: until a unit brings a command,
// its menu entry and image-label do nothing. Each group moves to the unit that builds it.
#include "cardmgmt/ufmQuilletMain.h"

// Signing.
void TfmQuilletMain::menu_e_SignCardClick() {}
void TfmQuilletMain::menu_e_SignCardMultClick() {}
void TfmQuilletMain::menu_s_vertifySignClick() {}
void TfmQuilletMain::menu_s_cancelSignClick() {}

// Batch card making.
void TfmQuilletMain::menu_e_newMultcardClick() {}
