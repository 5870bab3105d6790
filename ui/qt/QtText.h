// Text at the Qt face's boundary: the shared layer's UTF-8 strings and Qt's QString.
#pragma once

#include <string>

#include <QString>
#include <QWidget>

#include "Dialogs.h"
#include "Translation.h"

namespace brisko::ui::qt {

// Bytes that are not UTF-8 become replacement characters.
inline QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string ToUtf8(const QString& text) { return text.toUtf8().toStdString(); }

// An English text of the catalogue (Translation.h) in the windows' language.
inline QString TrText(const char* english) { return FromUtf8(Tr(english)); }

// The widget over which a dialog stands.
inline QWidget* OwnerWidget(TDialogOwner owner) { return static_cast<QWidget*>(owner.window); }

}  // namespace brisko::ui::qt
