// Commands of the card page whose dialogs come with later units: until a unit brings a command,
// its menu entry and image-label do nothing. Each group moves to the unit that builds it.
#include "cardmgmt/ufmQuilletMain.h"

// Card commands (making, viewing, changing and reviewing are in ufmQuilletMainCardDialogs.cpp).
void TfmQuilletMain::menu_e_uploadCardClick() {}
void TfmQuilletMain::menu_e_uploadCardMultClick() {}
void TfmQuilletMain::menu_e_sendcardClick() {}
void TfmQuilletMain::menu_e_assignCardsClick() {}
void TfmQuilletMain::menu_e_cacelAssignCardsClick() {}
void TfmQuilletMain::menu_e_delcardClick() {}
void TfmQuilletMain::tbtn_e_delcardClick() {}
void TfmQuilletMain::popmnu_savequcClick() {}

// Ordering, moving and department administrators.
void TfmQuilletMain::Popmnu_movetoClick() {}
void TfmQuilletMain::tbtn_e_movecardsClick() {}
void TfmQuilletMain::popmnu_authtoadminClick() {}
void TfmQuilletMain::popmnu_unauthtoadminClick() {}

// Department and organisation commands.
void TfmQuilletMain::menu_e_addsubdeptClick() {}
void TfmQuilletMain::menu_e_editdeptClick() {}
void TfmQuilletMain::menu_e_deldeptClick() {}
void TfmQuilletMain::menu_editCominfoClick() {}

// Signing.
void TfmQuilletMain::menu_e_SignCardClick() {}
void TfmQuilletMain::menu_e_SignCardMultClick() {}
void TfmQuilletMain::menu_s_vertifySignClick() {}
void TfmQuilletMain::menu_s_cancelSignClick() {}
