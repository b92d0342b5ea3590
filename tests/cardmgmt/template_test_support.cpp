#include "template_test_support.h"

#include "card/uCardFile.h"

#include <QFile>

namespace quillet::test
{

void TemplateTest::seedTemplates(const std::vector<std::pair<std::string, std::string>> &templates)
{
    reseed([&](Json::Value &s) {
        // The array is always replaced, so an empty list seeds an empty array. Each entry's
        // tempdata is the card XML of its own name.
        s["templates"] = Json::Value(Json::arrayValue);
        for (const auto &[id, name] : templates) {
            Json::Value t;
            t["tempid"] = id;
            t["name"] = name;
            t["temptype"] = 2;
            t["tempdata"] = cardXml(QString::fromStdString(name)).toStdString();
            s["templates"].append(t);
        }
    });
}

QString TemplateTest::cardFile(const QString &name, const QString &text)
{
    const QString path = env().temp() + QLatin1Char('/') + name;
    QFile f(path);
    // An existing file of the same name is truncated. Failures are non-fatal, so the path is
    // returned either way.
    EXPECT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
    EXPECT_TRUE(WriteCardFile(f, text.toUtf8()));
    return path;
}

QString TemplateTest::rawFile(const QString &name, const QByteArray &bytes)
{
    const QString path = env().temp() + QLatin1Char('/') + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    return path;
}

void TemplateTest::dropNext(const std::string &method)
{
    standIn->enqueue(standin::Service::Main, "/qu/" + method, {.dropConnection = true});
}

void TemplateTest::refuseNext(const std::string &method)
{
    // For "addtemp" the reply body is {"returns":[{"addtemp":{"returnCode":-1}}]}.
    standIn->enqueue(
        standin::Service::Main, "/qu/" + method,
        standin::Reply::json(R"({"returns":[{")" + method + R"(":{"returnCode":-1}}]})"));
}

} // namespace quillet::test
