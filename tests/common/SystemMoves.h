#pragma once
// Stands in for the window system's move while it lives: counts the moves a title-bar drag asks
// for, answers as a window manager that took them (or as one that has no such move), and puts
// the real request back at the end.
#include "core/uformBase.h"

#include <QWindow>
#include <vector>

namespace quillet::test
{

class SystemMoves
{
  public:
    explicit SystemMoves(bool taken = true)
    {
        before_ = setSystemMoveRequest([this, taken](QWindow *window) {
            asked.push_back(window);
            return taken;
        });
    }
    ~SystemMoves() { setSystemMoveRequest(before_); }
    SystemMoves(const SystemMoves &) = delete;
    SystemMoves &operator=(const SystemMoves &) = delete;

    std::vector<QWindow *> asked;

  private:
    SystemMoveRequest before_;
};

} // namespace quillet::test
