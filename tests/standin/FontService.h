#pragma once
// The font service of the stand-in: "getfontlist" lists the fonts it offers and "download" sends
// the file of one font style. The program serves it beside the organisation, and the
// organisation's client configuration names its address.
#include "standin/StandIn.h"

#include <mutex>
#include <string>
#include <vector>

namespace quillet::standin
{

class FontService
{
  public:
    struct Font {
        std::string name;      // the family name, as the file declares it
        std::string localName; // the name shown to users
        int type = 1;          // style bits the service has files for
        std::string bytes;     // the font file (the same file for every style)
    };

    void addFont(Font font);
    // The reply to "getfontlist" or "download"; 404 for any other method and for a font or
    // style it does not have.
    Reply answer(const std::string &method, const std::string &body) const;

  private:
    mutable std::mutex mutex_;
    std::vector<Font> fonts_;
};

} // namespace quillet::standin
