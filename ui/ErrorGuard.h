// Runs an event handler's body so that no exception reaches Qt's event loop: an error that ends
// the body is shown in the error box, and the loop goes on.
#pragma once

#include <exception>
#include <utility>

#include <QString>

class QWidget;

namespace brisko::ui {

// Shows `text` in the error box of the dialogs layer, over `parent`.
void ReportError(QWidget* parent, const QString& text);

template <class Body>
void Guarded(QWidget* parent, Body&& body) noexcept {
  try {
    try {
      std::forward<Body>(body)();
    } catch (const std::exception& error) {
      ReportError(parent, QString::fromUtf8(error.what()));
    } catch (...) {
      ReportError(parent, QStringLiteral("An unknown error occurred."));
    }
  } catch (...) {
    // The error box itself failed: nothing is left to tell the user with.
  }
}

}  // namespace brisko::ui
