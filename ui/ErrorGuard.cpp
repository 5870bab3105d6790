#include "ErrorGuard.h"

#include "Dialogs.h"

namespace brisko::ui {

void ReportError(QWidget* parent, const QString& text) { Dialogs().Critical(parent, text); }

}  // namespace brisko::ui
