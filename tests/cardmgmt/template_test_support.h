#pragma once
// What the template tests share: the seeded organisation with templates of one's choosing, card
// files on disk, and replies that refuse or drop a template call.
#include "cardmgmt_test_support.h"

#include <QString>
#include <string>
#include <utility>
#include <vector>

namespace quillet::test
{

class TemplateTest : public CardMgmtTest
{
  public:
    // The organisation's templates: (id, name) with the XML of a card of that name.
    void seedTemplates(const std::vector<std::pair<std::string, std::string>> &templates);
    // A card file in the private folder holding the text's UTF-8 bytes in the container.
    QString cardFile(const QString &name, const QString &text);
    // A file of raw bytes in the private folder.
    QString rawFile(const QString &name, const QByteArray &bytes);
    // The next call of the method gets no reply.
    void dropNext(const std::string &method);
    // The next call of the method is refused with code -1.
    void refuseNext(const std::string &method);
};

} // namespace quillet::test
