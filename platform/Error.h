#pragma once
// How platform/ reports a failure. One rule, by what a call is for:
//  - A call that makes or replaces something whole (open a database, write a file, make a
//    folder) answers whether it worked: bool, with the reason in an optional QString *error.
//  - A call on something already open that hands back data (a statement, an HTTP transfer, an
//    echo) throws a subclass of quillet::platform::Error carrying the reason, so one catch at
//    the core's border takes every platform failure.
//  - Looking up something that may be absent (a key, a resource, a column) is no failure: it
//    gives the caller's default or nullopt.
// Each header says which form its calls take.
#include <stdexcept>
#include <string>

namespace quillet::platform
{

class Error : public std::runtime_error
{
  public:
    explicit Error(const std::string &message) : std::runtime_error(message) {}
};

} // namespace quillet::platform
