#include "ProgramEnd.h"

#include <utility>

namespace brisko::ui {
namespace {

std::function<void()>& Installed() {
  static std::function<void()> end;
  return end;
}

}  // namespace

std::function<void()> SetProgramEnd(std::function<void()> end) { return std::exchange(Installed(), std::move(end)); }

void EndProgram() {
  // A copy: ending may replace the installed function, as the main window's destruction does.
  std::function<void()> end = Installed();
  if (end) end();
}

}  // namespace brisko::ui
