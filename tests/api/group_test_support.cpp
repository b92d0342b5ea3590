/*
 * Renders each group and exhibition record as one line of its fields joined by commas, in a fixed
 * order, so a test can compare a whole record with a single expected string. Part turns QString,
 * int, qint64 and std::string values into text, and join puts a comma between parts, with none at
 * either end.
 */
#include "group_test_support.h"

#include <initializer_list>

namespace
{

// Each part is a text or a number.
struct Part {
    // QString is converted with toStdString, so Chinese text appears as UTF-8 in expected strings.
    Part(const QString &s) : text(s.toStdString()) {}
    // Numbers print in plain decimal. An int gets its own constructor beside qint64.
    Part(qint64 n) : text(std::to_string(n)) {}
    Part(int n) : text(std::to_string(n)) {}
    Part(std::string s) : text(std::move(s)) {}
    std::string text;
};

// An empty part still takes its slot, so "a,,b" keeps later fields in their positions. An empty
// list gives "".
std::string join(std::initializer_list<Part> parts)
{
    std::string out;
    bool first = true;
    for (const Part &p : parts) {
        out += (first ? "" : ",") + p.text;
        first = false;
    }
    return out;
}

} // namespace

// All 22 fields appear in this order. Reordering them changes every expected line built from this
// record.
std::string fields(const tagEnumGroupParam &r)
{
    return join({r.groupid,      r.groupname, r.groupremark, r.grouplogo, r.groupno,
                 r.createname,   r.grouptype, r.memlevel,    r.memtype,   r.addmode,
                 r.cansearch,    r.memvisual, r.inviteauth,  r.autoex,    r.contact,
                 r.contactcount, r.config,    r.ismember,    r.memcount,  r.status,
                 r.cardalias,    r.mycardid});
}

std::string fields(const tagCreateGroupParam &r)
{
    return join({r.groupid, r.groupno, r.groupname, r.memtype});
}

std::string fields(const tagCreateCompanygroupParam &r)
{
    return join({r.groupid, r.groupno, r.groupname});
}

std::string fields(const tagSearchGroupParam &r)
{
    return join({r.groupid, r.groupno, r.groupname, r.groupremark});
}

std::string fields(const tagEnumGroupContactParam &r)
{
    return join({r.cardid, r.name, r.company, r.groupid});
}

std::string fields(const tagEnumGroupMemberParam &r)
{
    return join({r.id, r.name, r.company, r.type, r.adddate, r.memlevel, r.config, r.status});
}

std::string fields(const tagGetCompanyBaseinfoParam &r)
{
    return join({r.companyid, r.name, r.contacttel, r.contactperson});
}

std::string fields(const tagEnumApplyParam &r)
{
    return join(
        {r.authid, r.peerid, r.peer101, r.peer102, r.groupname, r.groupid, r.remark, r.reqtime});
}

std::string fields(const tagGroupEnumResourceParam &r)
{
    return join({r.datumid, r.title, r.uploaddate, r.sendname});
}

// An absent attachfiles shows as "none". Otherwise the files show as "[resid:filename ...]"; the
// size() > 1 test puts spaces only between files, and an empty list shows as "[]".
std::string fields(const tagGroupGetResourceInfoParam &r)
{
    std::string files = "none";
    if (r.attachfiles) {
        files = "[";
        for (const auto &f : *r.attachfiles)
            files += (files.size() > 1 ? " " : "") + f.resid.toStdString() + ":" +
                     f.filename.toStdString();
        files += "]";
    }
    return join({r.datumid, r.title, r.remark, r.uploaddate, r.sendname, files});
}

std::string fields(const tagGroupUploadGroupfileParam &r)
{
    return join({r.resid, r.startpos});
}

std::string fields(const tagAuthDatumIdsParam &r)
{
    return join({r.id, r.subid, r.level, r.name, r.company, r.subname});
}

std::string fields(const tagEnumDatumViewParam &r)
{
    return join({r.id, r.ownerid, r.name, r.company, r.status, r.type});
}

// The paging values come last, after the logo.
std::string fields(const tagExhibitinfoParam &r)
{
    return join({r.exhibitid, r.name, r.startdate, r.enddate, r.shenfen, r.city, r.address,
                 r.gallery, r.zhgk, r.organizer, r.coorganizer, r.fsclass, r.url, r.logo, r.pageno,
                 r.pagesize});
}
