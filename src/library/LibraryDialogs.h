// The small dialogs of the library window's commands: delete, change category, change
// position, batch rename and the renaming failures. Each is made for one use and shown
// modally over the library window.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "model/Records.h"
#include "win/Dialog.h"

namespace tap {

// "Delete background": 0 library only, 1 library and computer, 2 cancelled.
class TFrmDelBG : public win::Dialog {
 public:
  int Execute(HWND owner, const std::string& subject);

 protected:
  bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

 private:
  std::string prompt_;
  int result_ = 2;
};

// "Change Category": true on OK with the chosen category and the switch box.
class TFrmChgCateg : public win::Dialog {
 public:
  TFrmChgCateg(const TBGCategories& categories, HIMAGELIST images) : categories_(categories), images_(images) {}
  bool Execute(HWND owner, int32_t& category, bool& switchTo);

 protected:
  bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

 private:
  const TBGCategories& categories_;
  HIMAGELIST images_;
  int32_t category_ = 0;
  bool switch_ = false;
};

// "Change Background Position": true on OK with the chosen position.
class TFrmChgBGPos : public win::Dialog {
 public:
  explicit TFrmChgBGPos(std::function<void()> showHelp) : showHelp_(std::move(showHelp)) {}
  bool Execute(HWND owner, TBGPos& position);

 protected:
  bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

 private:
  std::function<void()> showHelp_;
  TBGPos position_ = 0;
};

// "Backgrounds Batch Rename": true on OK with the trimmed base, the start and the digits.
class TFrmRename : public win::Dialog {
 public:
  bool Execute(HWND owner, int files, std::string& base, int& start, int& digits);
  void NameChange();

 protected:
  bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

 private:
  void BtnRenameClick();
  int SpinValue(int spinId) const;
  std::string BaseText() const;
  int files_ = 0;
  std::string base_;
  int start_ = 1, digits_ = 1;
  bool filling_ = false;
};

// "Renaming Failures": lists the files that kept their names.
class TFrmRenFail : public win::Dialog {
 public:
  void Execute(HWND owner, const std::vector<std::string>& files);

 protected:
  bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

 private:
  std::string text_;
};

// The category box of a dialog: the names with their pictures, without the extras.
void FillCategoryBox(HWND comboEx, const TBGCategories& categories, bool extras, HIMAGELIST images);
// The seven position names in a drop-down list, one selected.
void FillBGPosCombo(HWND combo, int selected);

}  // namespace tap
