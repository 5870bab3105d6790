// The details window's Qt face: the folder with "Open folder", the filter box, the list of files
// and subfolders, and the totals under it, handed to the shared TDetailsFormLogic
// (DetailsFormLogic.h). The list is a table view over a model that reads each visible cell from
// the logic's rows when it is painted, so a location of a million files opens at once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QWidget>

#include "DetailsFormLogic.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace brisko::ui::qt {

// The logic's rows as a table: one row per file or subfolder, the columns of TDetailsColumn.
class TDetailsTableModel final : public QAbstractTableModel {
 public:
  TDetailsTableModel(const TLocationDetails& rows, QObject* parent);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // The rows were replaced: every view reads them again.
  void Reset();

 private:
  const TLocationDetails& rows_;
};

}  // namespace brisko::ui::qt

class TDetailsForm : public QWidget, private brisko::ui::IDetailsFormView {
  Q_OBJECT

 public:
  // The details of line `line`'s location, over `mainWindow`; frees itself when closed.
  TDetailsForm(brisko::ui::TMainFormLogic& mainLogic, int line, QWidget* mainWindow);
  ~TDetailsForm() override;

  // The location's index in the scanner's list; -1 once the list was rebuilt.
  int Location() const { return logic_->Location(); }
  const brisko::ui::TLocationDetails& Rows() const { return logic_->Rows(); }
  // The rows selected in the list, top to bottom.
  std::vector<std::size_t> SelectedRows() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildControls();
  void ShowListMenu(const QPoint& at);

  // IDetailsFormView
  brisko::ui::TDialogOwner Owner() override;
  void SetTitle(const std::string& text) override;
  void SetFolder(const std::string& text, bool canOpen) override;
  void SetNotice(const std::string& text) override;
  void RowsReset() override;
  void SetSortIndicator(brisko::ui::TDetailsColumn column, bool descending) override;
  void SetSummary(const std::string& text) override;
  void CopyText(const std::string& text) override;
  void OpenFolder(const std::string& path) override;
  void BringToFront() override;
  void Close() override;

  QLabel* lblFolder = nullptr;
  QPushButton* btnOpenFolder = nullptr;
  QLineEdit* edtFilter = nullptr;
  QStackedWidget* pages_ = nullptr;
  QTableView* lvFiles = nullptr;
  QLabel* lblNotice = nullptr;
  QLabel* lblSummary = nullptr;
  QPushButton* btnCopy = nullptr;
  QPushButton* btnClose = nullptr;
  std::unique_ptr<brisko::ui::TDetailsFormLogic> logic_;
  brisko::ui::qt::TDetailsTableModel* model_ = nullptr;
};
