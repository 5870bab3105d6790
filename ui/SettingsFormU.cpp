/*
 * Shows each section of the settings file as a row with its name and folder, and edits them
 * through the dialogs layer. The file is the one source of truth: a show made by the program fills
 * the rows with LoadPaths, and Add and Remove change the file and then call LoadPaths again
 * instead of touching rows. These handlers run under Guarded with the window as owner. A hidden
 * copy of each name's bytes leads from a row back to its section.
 */
#include "SettingsFormU.h"

#include <string>
#include <vector>

#include <QFile>
#include <QScreen>
#include <QShowEvent>

#include "BriskoUtils.h"
#include "Dialogs.h"
#include "ErrorGuard.h"
#include "IniStore.h"
#include "MainFormU.h"
#include "Pictures.h"

// Generated code names its parameter after the window, as the global reference is named.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#endif
#include "ui_SettingsFormU.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

using brisko::ui::Dialogs;
using brisko::ui::Guarded;

TSettingsForm* SettingsForm = nullptr;

namespace {

// Each row keeps its entry's name as the file holds it, which need not be valid UTF-8.
constexpr int kRawNameRole = Qt::UserRole + 1;

QString FromBytes(const std::string& bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string ToBytes(const QByteArray& bytes) { return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())); }

}  // namespace

TSettingsForm::TSettingsForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
  SettingsForm = this;
  brisko::ui::InitPictures();
  ui = std::make_unique<Ui::SettingsForm>();
  ui->setupUi(this);
  QFont windowFont = font();
  windowFont.setPixelSize(13);
  setFont(windowFont);
  setFixedSize(497, 309);
  // Without a main window the two actions keep whatever setupUi gave them.
  if (MainForm != nullptr) {
    ui->btnAdd->setIcon(MainForm->ilImages->Icon(2));
    ui->btnRemove->setIcon(MainForm->ilImages->Icon(3));
  }
  ui->lvCustomCleanPaths->setHeaderLabels({QString(), QString()});
  connect(ui->btnAdd, &QAction::triggered, this, [this] { Guarded(this, [this] { btnAddClick(); }); });
  connect(ui->btnRemove, &QAction::triggered, this, [this] { Guarded(this, [this] { btnRemoveClick(); }); });
  FormCreate();
}

TSettingsForm::~TSettingsForm() {
  // The check leaves the pointer alone when a second settings window has taken it over in the
  // meantime.
  if (SettingsForm == this) SettingsForm = nullptr;
}

QString TSettingsForm::CommentNameMessage() {
  return QStringLiteral("A name cannot begin with \";\": the settings file would take it for a comment.");
}

void TSettingsForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous shows come from the window system, for example after minimizing; handling them
  // would recentre a window the user has moved and drop the selected row.
  if (event->spontaneous()) return;
  // Centres the window on the part of the screen free of taskbars: with 1920 x 1040 available at
  // the origin, (959, 519) minus (248, 154) puts the corner at (711, 365).
  if (QScreen* where = screen()) move(where->availableGeometry().center() - rect().center());
  Guarded(this, [this] { FormShow(); });
}

void TSettingsForm::FormCreate() {}

void TSettingsForm::FormShow() { LoadPaths(); }

void TSettingsForm::LoadPaths() {
  ui->lvCustomCleanPaths->clear();
  brisko::TIniStore store(brisko::IniFileName());
  std::vector<std::string> names;
  store.ReadSectionNames(names);
  for (const std::string& name : names) {
    auto* row = new QTreeWidgetItem(ui->lvCustomCleanPaths);
    row->setText(0, FromBytes(name));
    row->setData(0, kRawNameRole, QByteArray(name.data(), static_cast<qsizetype>(name.size())));
    row->setText(1, FromBytes(store.ReadValue(name, "Path", "")));
  }
}

void TSettingsForm::btnAddClick() {
  brisko::ui::TTextAnswer name = Dialogs().InputText(this, QStringLiteral("Enter Name"),
                                                     QStringLiteral("Type anything as name for new clean path"), QString());
  if (!name.ok) return;
  const QByteArray nameBytes = name.text.toUtf8();
  if (nameBytes.startsWith(';')) {
    // The file would read such a section as a comment: the entry could never be listed or removed.
    Dialogs().Critical(this, CommentNameMessage());
    LoadPaths();
    return;
  }
  brisko::ui::TFolderAnswer folder = Dialogs().ChooseFolder(this, QStringLiteral("Select custom clean path"), QString());
  // Cancelling the folder dialog writes nothing, so a name alone never creates an entry.
  if (folder.ok) {
    brisko::TIniStore store(brisko::IniFileName());
    store.WriteValue(ToBytes(nameBytes), "Path", ToBytes(QFile::encodeName(folder.path)));
  }
  LoadPaths();
}

void TSettingsForm::btnRemoveClick() {
  QTreeWidgetItem* selected = nullptr;
  for (int i = 0; i < ui->lvCustomCleanPaths->topLevelItemCount() && selected == nullptr; ++i)
    if (ui->lvCustomCleanPaths->topLevelItem(i)->isSelected()) selected = ui->lvCustomCleanPaths->topLevelItem(i);
  // With no row selected, nothing is asked. The section is found by its raw bytes, not by the text
  // shown: a lone byte E9 is displayed as U+FFFD, which would turn back into EF BF BD and name a
  // different section.
  if (selected != nullptr &&
      Dialogs().Confirm(this, QStringLiteral("Confirm"), QStringLiteral("Remove ") + selected->text(0) + QStringLiteral("?")))
    brisko::RemoveEntry(brisko::IniFileName(), ToBytes(selected->data(0, kRawNameRole).toByteArray()));
  LoadPaths();
}
