// TFrmReminder: edits one reminder (its caption, a day and an optional month and year).
// Modal over the Settings dialog, made for one use.
#pragma once

#include <string>

#include "win/Dialog.h"

namespace tap {

class TFrmReminder : public win::Dialog {
 public:
  // Shows the editor titled title with the values; true when the user confirmed with OK,
  // the values then replaced (month and year 0 when not specified).
  bool Execute(HWND owner, const std::string& title, std::string& caption, int& day, int& year, int& month);

 protected:
  bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
  bool OnCommand(int id, int code) override;

 private:
  void Fill();
  void UpdateControlStates();
  void SpinMonthYearChange();
  void BtnOKClick();
  int Value(int spinId) const;
  void SetValue(int spinId, int value);
  bool Checked(int id) const;

  std::string title_, caption_;
  int day_ = 1, year_ = 0, month_ = 0;
  int limitSet_ = 31;  // the day limit the month and year boxes set last
  bool filling_ = false;
};

}  // namespace tap
