#pragma once
// The conformance table's row and fixture, shared by the files that list wrappers in it: each
// file instantiates the suite with its own rows.
#include "api_test_support.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace quillet::test
{

struct Row {
    const char *wrapper;
    const char *method;                // wire name, the path after the base URL
    std::function<std::string()> call; // runs the wrapper, returns what it returned
    std::string body;                  // exact request bytes
    std::string value;                 // "returnValue" of a success ("" for none)
    std::string ok;                    // returned on success
    std::string emptyValue;            // "returnValue" of an empty answer ("" for none)
    std::string empty;                 // returned for an empty answer with code 0
    std::string refused;               // returned for code -7 (with the success's value)
    std::string failed;                // returned when nothing usable came back
    std::string entry = {};            // name of the reply entry ("" = the method's name)
    standin::Service service = standin::Service::Main;
    std::string oddItem = {}; // an item whose keys all have unexpected kinds ("" for none)
};

// Test names and failure messages show a row by its wrapper.
inline void PrintTo(const Row &row, std::ostream *os)
{
    *os << row.wrapper;
}

// A code no wrapper would store: shows whether the wrapper wrote LastResultCode at all.
constexpr int kUntouched = 424242;

class Conformance : public ApiTest, public ::testing::WithParamInterface<Row>
{
  protected:
    const Row &row() const { return GetParam(); }
    std::string entry() const { return row().entry.empty() ? row().method : row().entry; }
    std::string run()
    {
        LastResultCode = kUntouched;
        return row().call();
    }
    std::string path() const
    {
        return (row().service == standin::Service::Main ? "/qu/" : "/zhanhui/manage/") +
               std::string(row().method);
    }
    std::string contentType() const
    {
        return row().service == standin::Service::Main ? "text/plain;charset=UTF-8"
                                                       : "application/json;charset=UTF-8";
    }
    // Queues a reply to the row's method on its service.
    void answer(const std::string &body)
    {
        standIn->enqueue(row().service, path(), standin::Reply::json(body));
    }
    std::vector<standin::Request> sent() const { return standIn->requests(row().service, path()); }
};

} // namespace quillet::test
