#include "win/InputBox.h"

#include "resources/resource.h"
#include "win/Dialog.h"

namespace tap::win {

namespace {
class InputBox : public Dialog {
 public:
  InputBox(const std::string& caption, const std::string& prompt, std::string& value, size_t maxLength)
      : caption_(caption), prompt_(prompt), value_(value), maxLength_(maxLength) {}

 protected:
  bool HandleMessage(UINT msg, WPARAM wParam, LPARAM, INT_PTR& result) override {
    if (msg == WM_INITDIALOG) {
      SetWindowTextUtf8(Handle(), caption_);
      SetItemText(Handle(), IDC_INPUT_PROMPT, prompt_);
      if (maxLength_ > 0) SendDlgItemMessageW(Handle(), IDC_INPUT_TEXT, EM_LIMITTEXT, maxLength_, 0);
      SetItemText(Handle(), IDC_INPUT_TEXT, value_);
      SendDlgItemMessageW(Handle(), IDC_INPUT_TEXT, EM_SETSEL, 0, -1);
      result = TRUE;
      return true;
    }
    if (msg != WM_COMMAND) return false;
    if (LOWORD(wParam) == IDOK) {
      value_ = WindowText(GetDlgItem(Handle(), IDC_INPUT_TEXT));
      EndModal(IDOK);
      return true;
    }
    return false;
  }

 private:
  std::string caption_, prompt_;
  std::string& value_;
  size_t maxLength_;
};
}  // namespace

bool InputQuery(HWND owner, const std::string& caption, const std::string& prompt, std::string& value,
                size_t maxLength) {
  std::string edited = value;
  InputBox box(caption, prompt, edited, maxLength);
  if (box.RunModal(IDD_INPUTBOX, owner) != IDOK) return false;
  value = edited;
  return true;
}

}  // namespace tap::win
