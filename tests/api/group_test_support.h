#pragma once
// Printable forms of the group, resource and exhibition records, for the shared show().
// They live beside the records (global namespace) so that show() finds them by argument.
#include "api/uctrlExhibition.h"
#include "api/uctrlGroup.h"

#include <string>

std::string fields(const tagEnumGroupParam &r);
std::string fields(const tagCreateGroupParam &r);
std::string fields(const tagCreateCompanygroupParam &r);
std::string fields(const tagSearchGroupParam &r);
std::string fields(const tagEnumGroupContactParam &r);
std::string fields(const tagEnumGroupMemberParam &r);
std::string fields(const tagGetCompanyBaseinfoParam &r);
std::string fields(const tagEnumApplyParam &r);
std::string fields(const tagGroupEnumResourceParam &r);
std::string fields(const tagGroupGetResourceInfoParam &r);
std::string fields(const tagGroupUploadGroupfileParam &r);
std::string fields(const tagAuthDatumIdsParam &r);
std::string fields(const tagEnumDatumViewParam &r);
std::string fields(const tagExhibitinfoParam &r);
