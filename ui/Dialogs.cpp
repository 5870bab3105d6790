#include "Dialogs.h"

#include <stdexcept>

namespace brisko::ui {
namespace {

IDialogs* standard = nullptr;
IDialogs* installed = nullptr;

}  // namespace

IDialogs& Dialogs() {
  if (installed != nullptr) return *installed;
  if (standard != nullptr) return *standard;
  throw std::logic_error("No dialogs: the window has no face to show them.");
}

IDialogs* InstallDialogs(IDialogs* dialogs) {
  IDialogs* previous = installed != nullptr ? installed : standard;
  installed = dialogs;
  return previous;
}

void SetStandardDialogs(IDialogs* dialogs) { standard = dialogs; }

}  // namespace brisko::ui
