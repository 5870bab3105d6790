// The junk scanner (TBriskoObject): holds every location in one list and analyses them all in one
// run, and fills the list from the settings file.
//
// Like the locations it holds, it runs on one thread and refuses, with EJunkBusy, anything that
// would free or refill the list while a run walks it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "JunkItem.h"

namespace brisko {

// The scanner's owning list of locations. Items are only appended, and the list is only cleared
// as a whole; both are refused while a run is walking it.
class TJunkItemList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  // Appends the item, which the list owns from then on, and returns its index.
  int Add(std::unique_ptr<TJunkItem> item);
  // Throws std::out_of_range outside 0 .. Count - 1.
  TJunkItem& operator[](int index) const;
  void Clear();

 private:
  friend class TBriskoObject;
  explicit TJunkItemList(const class TBriskoObject& owner) : owner_(owner) {}
  const TBriskoObject& owner_;
  std::vector<std::unique_ptr<TJunkItem>> items_;
};

class TBriskoObject {
 public:
  TBriskoObject();
  ~TBriskoObject();
  TBriskoObject(const TBriskoObject&) = delete;
  TBriskoObject& operator=(const TBriskoObject&) = delete;

  TJunkItemList& Items() { return items_; }
  const TJunkItemList& Items() const { return items_; }

  // Every item receives this handler at the next Analyze.
  const TJunkFoundEvent& OnJunkFound() const { return onJunkFound_; }
  void SetOnJunkFound(TJunkFoundEvent handler) { onJunkFound_ = std::move(handler); }

  // Lets the window's pending events run; called after each item of Analyze and handed to every
  // item for its long walks. Empty by default. Changed during a run, it takes effect at the next.
  TProcessMessagesEvent ProcessMessages;

  // Clears Items and appends one location per section of the settings file at `fileName`: its
  // "Path" with "C:" and "USERNAME" replaced, its "Application" as icon source, `fileName` as its
  // SettingsFile. Errors of the
  // settings file pass on; items appended before the error stay. EJunkBusy during a run.
  void LoadCustomPaths(const std::string& fileName);
  // Analyses every item in list order, handing each the scanner's handler and hook first.
  // EJunkBusy during a run.
  void Analyze();

  // True while the scanner's Analyze or any item's Analyze or Clean runs.
  bool Busy() const;
  // Asks every running operation to return as soon as it can.
  void RequestStop();

 private:
  TJunkFoundEvent onJunkFound_;
  TJunkItemList items_;
  bool analysing_ = false;
  bool stopRequested_ = false;
};

}  // namespace brisko
