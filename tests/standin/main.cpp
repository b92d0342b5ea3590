// quillet-standin: the stand-in service as a program. It keeps one organisation in memory,
// seeded from a JSON file, and answers the main service under "/qu/" and the exhibition
// service under "/zhanhui/manage/" on one loopback port, so the client can be run end to end.
//
//     quillet-standin [--port 8090] [--seed organisation.json]
#include "standin/FontService.h"
#include "standin/Organisation.h"

#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#ifndef QUILLET_STANDIN_SEED
#define QUILLET_STANDIN_SEED ""
#endif
#ifndef QUILLET_STANDIN_FONT
#define QUILLET_STANDIN_FONT ""
#endif

namespace
{

int usage()
{
    std::fprintf(stderr, "usage: quillet-standin [--port PORT] [--seed FILE]\n");
    return 2;
}

void copyReply(const quillet::standin::Reply &from, httplib::Response &to)
{
    to.status = from.status;
    for (const auto &[name, value] : from.headers)
        to.set_header(name, value);
    to.set_content(from.body, from.contentType);
}

} // namespace

int main(int argc, char **argv)
{
    int port = 8090;
    std::string seedPath = QUILLET_STANDIN_SEED;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc)
            port = std::atoi(argv[++i]);
        else if (arg == "--seed" && i + 1 < argc)
            seedPath = argv[++i];
        else
            return usage();
    }
    if (port <= 0 || port > 65535)
        return usage();

    std::ifstream file(seedPath, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "quillet-standin: cannot read the seed \"%s\"\n", seedPath.c_str());
        return 1;
    }
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    auto organisation = quillet::standin::Organisation::fromJson(text.str(), &error);
    if (!organisation) {
        std::fprintf(stderr, "quillet-standin: %s: %s\n", seedPath.c_str(), error.c_str());
        return 1;
    }

    // One font for the client to fetch: the test face, offered under its own family name.
    quillet::standin::FontService fonts;
    if (std::ifstream font{QUILLET_STANDIN_FONT, std::ios::binary}) {
        std::stringstream bytes;
        bytes << font.rdbuf();
        fonts.addFont({"Quillet Test Face", "奎勒测试体", 1, bytes.str()});
    }
    organisation->setFontUrl("http://127.0.0.1:" + std::to_string(port) + "/font/");

    httplib::Server server;
    server.Post(R"(/font/([A-Za-z0-9_]+))",
                [&](const httplib::Request &req, httplib::Response &res) {
                    copyReply(fonts.answer(req.matches[1], req.body), res);
                });
    server.Post(R"(/qu/([A-Za-z0-9_]+))", [&](const httplib::Request &req, httplib::Response &res) {
        copyReply(organisation->answer(req.matches[1], req.body), res);
    });
    server.Post(R"(/zhanhui/manage/([A-Za-z0-9_]+))",
                [&](const httplib::Request &req, httplib::Response &res) {
                    copyReply(organisation->answerExhibition(req.matches[1], req.body), res);
                });
    if (!server.bind_to_port("127.0.0.1", port)) {
        std::fprintf(stderr, "quillet-standin: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("quillet-standin: listening on http://127.0.0.1:%d/qu/\n", port);
    std::fflush(stdout);
    return server.listen_after_bind() ? 0 : 1;
}
