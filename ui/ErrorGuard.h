// Runs an event handler's body so that no exception reaches the face's event loop: an error that
// ends the body is shown in the error box of the dialogs layer (in the windows' language when it
// is an ETextError), and the loop goes on unless the user chose there to end the program.
#pragma once

#include <exception>
#include <string>
#include <utility>

#include "Dialogs.h"
#include "ProgramEnd.h"
#include "Translation.h"

namespace brisko::ui {

// Shows `text` in the error box, over `owner`, and ends the program (EndProgram) when the user
// chooses so there.
inline void ReportError(TDialogOwner owner, const std::string& text) {
  if (Dialogs().Critical(owner, text) == TErrorChoice::kExit) EndProgram();
}

template <class Body>
void Guarded(TDialogOwner owner, Body&& body) noexcept {
  try {
    try {
      std::forward<Body>(body)();
    } catch (const ETextError& error) {
      ReportError(owner, error.Text().Local());
    } catch (const std::exception& error) {
      ReportError(owner, error.what());
    } catch (...) {
      ReportError(owner, Tr("An unknown error occurred."));
    }
  } catch (...) {
    // The error box itself failed: nothing is left to tell the user with.
  }
}

}  // namespace brisko::ui
