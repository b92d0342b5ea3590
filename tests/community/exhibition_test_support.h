#pragma once
// What the exhibition tests share: the seeded organisation with its exhibition "示例博览会"
// (linked to the group "合作伙伴群" as an exhibitor group), and the exhibition service's requests.
#include "community/uExhibitionSheet.h"
#include "core/uMethodBase.h"
#include "group_test_support.h"

#include <QBuffer>
#include <QImage>

namespace quillet::test
{

class ExhibitionTest : public CardMgmtTest
{
  public:
    // The methods the exhibition service received, in order.
    std::vector<std::string> exhibitionMethods() const
    {
        std::vector<std::string> names;
        for (const standin::Request &r : standIn->requests(standin::Service::Exhibition))
            names.push_back(r.path.substr(r.path.rfind('/') + 1));
        return names;
    }
    size_t exhibitionSent(const std::string &method) const
    {
        return standIn->requests(standin::Service::Exhibition, "/zhanhui/manage/" + method).size();
    }
    // The bodies of one exhibition method's requests, parsed.
    std::vector<Json::Value> exhibitionBodies(const std::string &method) const
    {
        std::vector<Json::Value> bodies;
        for (const standin::Request &r :
             standIn->requests(standin::Service::Exhibition, "/zhanhui/manage/" + method)) {
            Json::Value v;
            quillet::json::parse(r.body, v);
            bodies.push_back(v);
        }
        return bodies;
    }
    // How many requests of a main-service method arrived.
    size_t sent(const std::string &method) const { return bodiesOf(method).size(); }
    // The next request of an exhibition method gets this reply entry.
    void answerExhibition(const std::string &method, int code, const std::string &value = {})
    {
        standIn->enqueue(standin::Service::Exhibition, "/zhanhui/manage/" + method,
                         standin::Reply::json(entry(method, code, value)));
    }
};

inline QByteArray pictureBytes(const char *format, QColor colour = Qt::red)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace quillet::test
