/*
 * Runs a one-line text prompt as a modal dialog, with the caller's checks deciding whether OK may
 * close it. The typed text goes into a working copy and reaches the caller's string only after the
 * dialog ended with IDOK.
 */
#include "win/InputBox.h"

#include "resources/resource.h"
#include "win/Dialog.h"

namespace tap::win {

namespace {
class InputBox : public Dialog {
 public:
  InputBox(const std::string& caption, const std::string& prompt, std::string& value, size_t maxLength,
           const InputCheck& check)
      : caption_(caption), prompt_(prompt), value_(value), maxLength_(maxLength), check_(check) {}

 protected:
  bool HandleMessage(UINT msg, WPARAM, LPARAM, INT_PTR& result) override {
    if (msg == WM_INITDIALOG) {
      SetWindowTextUtf8(Handle(), caption_);
      SetItemText(Handle(), IDC_INPUT_PROMPT, prompt_);
      if (maxLength_ > 0) SendDlgItemMessageW(Handle(), IDC_INPUT_TEXT, EM_LIMITTEXT, maxLength_, 0);
      SetItemText(Handle(), IDC_INPUT_TEXT, value_);
      SendDlgItemMessageW(Handle(), IDC_INPUT_TEXT, EM_SETSEL, 0, -1);
      // The starting text gets its note at once, before anything is typed.
      ShowNote();
      // TRUE lets Windows set the initial keyboard focus itself.
      result = TRUE;
      return true;
    }
    return false;
  }
  bool OnCommand(int id, int code) override {
    if (id == IDC_INPUT_TEXT && code == EN_CHANGE) {
      ShowNote();
      return true;
    }
    if (id == IDOK) {
      const std::string typed = WindowText(GetDlgItem(Handle(), IDC_INPUT_TEXT));
      // The note is worked out afresh from the present text. OnOk is asked only when that note is
      // empty, and a missing OnOk accepts any text.
      if (!ShowNote().empty() || (check_.OnOk && !check_.OnOk(typed))) {
        MessageBeep(MB_ICONWARNING);
        SetFocus(GetDlgItem(Handle(), IDC_INPUT_TEXT));
        return true;
      }
      value_ = typed;
      EndModal(IDOK);
      return true;
    }
    // IDCANCEL falls through here, and the base dialog then ends with IDCANCEL.
    return false;
  }

 private:
  std::string caption_, prompt_;
  // Shows what AsTyped says of the text now, and returns it.
  std::string ShowNote() {
    const std::string note =
        check_.AsTyped ? check_.AsTyped(WindowText(GetDlgItem(Handle(), IDC_INPUT_TEXT))) : std::string();
    SetItemText(Handle(), IDC_INPUT_NOTE, note);
    return note;
  }

  std::string& value_;
  size_t maxLength_;
  // A reference, not a copy: the checks must outlive the box, as they do while InputQuery waits in
  // RunModal.
  const InputCheck& check_;
};
}  // namespace

bool InputQuery(HWND owner, const std::string& caption, const std::string& prompt, std::string& value, size_t maxLength,
                const InputCheck& check) {
  std::string edited = value;
  InputBox box(caption, prompt, edited, maxLength, check);
  if (box.RunModal(IDD_INPUTBOX, owner) != IDOK) return false;
  value = edited;
  return true;
}

}  // namespace tap::win
