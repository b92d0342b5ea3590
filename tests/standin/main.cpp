// quillet-standin: the stand-in service as a program. It keeps one organisation in memory,
// seeded from a JSON file, and answers the main service under "/qu/" on the given loopback port
// and the exhibition service under "/zhanhui/manage/" on the next one, so the client can be run
// end to end. It serves through the scripted stand-in's own HTTP layer, which keeps every body
// raw: an attachment arrives as "multipart/form-data" without a boundary, which httplib refuses.
//
//     quillet-standin [--port 8090] [--exhibition-port PORT] [--seed organisation.json]
//                     [--big-department COUNT] [--fail METHOD=TIMES]...
//
// --big-department adds a department "d-big" holding COUNT cards (the card list pages at 9,999);
// --fail makes the next TIMES calls of a method fail, for trying the client's retries.
#include "standin/FontService.h"
#include "standin/Organisation.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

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
    std::fprintf(stderr,
                 "usage: quillet-standin [--port PORT] [--exhibition-port PORT] [--seed FILE]\n"
                 "                       [--big-department COUNT] [--fail METHOD=TIMES]...\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    int port = 8090;
    int exhibitionPort = -1; // -1: the next port, or any free one
    std::string seedPath = QUILLET_STANDIN_SEED;
    int bigDepartment = 0;
    std::vector<std::pair<std::string, int>> failures;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc)
            port = std::atoi(argv[++i]);
        else if (arg == "--exhibition-port" && i + 1 < argc)
            exhibitionPort = std::atoi(argv[++i]);
        else if (arg == "--seed" && i + 1 < argc)
            seedPath = argv[++i];
        else if (arg == "--big-department" && i + 1 < argc)
            bigDepartment = std::atoi(argv[++i]);
        else if (arg == "--fail" && i + 1 < argc && std::strchr(argv[i + 1], '=')) {
            const std::string what = argv[++i];
            const size_t eq = what.find('=');
            failures.emplace_back(what.substr(0, eq), std::atoi(what.c_str() + eq + 1));
        } else
            return usage();
    }
    if (port <= 0 || port > 65535 || exhibitionPort == 0 || exhibitionPort > 65535 ||
        bigDepartment < 0)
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
    if (bigDepartment > 0)
        organisation->addLargeDepartment("d-big", "大客户部", bigDepartment);
    for (const auto &[method, times] : failures)
        organisation->failNext(method, times);

    // Stop cleanly on SIGINT and SIGTERM: block them before the listener threads start.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    // One font for the client to fetch: the test face, offered under its own family name.
    quillet::standin::FontService fonts;
    if (std::ifstream font{QUILLET_STANDIN_FONT, std::ios::binary}) {
        std::stringstream bytes;
        bytes << font.rdbuf();
        fonts.addFont({"Quillet Test Face", "奎勒测试体", 1, bytes.str()});
    }
    // The exhibition service takes the port asked for; else the next port, or any free one
    // when that is taken.
    auto listen = [port, exhibitionPort]() {
        if (exhibitionPort > 0)
            return std::make_unique<quillet::standin::StandIn>(port, exhibitionPort);
        try {
            return std::make_unique<quillet::standin::StandIn>(port, port < 65535 ? port + 1 : 0);
        } catch (const std::runtime_error &) {
            return std::make_unique<quillet::standin::StandIn>(port, 0);
        }
    };
    try {
        const std::unique_ptr<quillet::standin::StandIn> standIn = listen();
        quillet::standin::StandIn &server = *standIn;
        organisation->serveOn(server);
        organisation->setFontUrl(
            "http://127.0.0.1:" + std::to_string(server.port(quillet::standin::Service::Main)) +
            "/font/");
        for (const char *method : {"getfontlist", "download"})
            server.setHandler(quillet::standin::Service::Main, std::string("/font/") + method,
                              [&fonts, method](const quillet::standin::Request &r) {
                                  return fonts.answer(method, r.body);
                              });
        std::printf("quillet-standin: listening on %s and %s\n",
                    server.baseUrl(quillet::standin::Service::Main).c_str(),
                    server.baseUrl(quillet::standin::Service::Exhibition).c_str());
        std::fflush(stdout);
        int signal = 0;
        sigwait(&stop, &signal);
    } catch (const std::runtime_error &e) {
        // The error names the port that could not be bound, main or exhibition.
        std::fprintf(stderr, "quillet-standin: %s\n", e.what());
        return 1;
    }
    return 0;
}
