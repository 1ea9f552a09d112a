/*
 * Fills two kinds of drop-down, one with category names and their pictures, the other with
 * position names.
 */
#include "library/Form_Boxes.h"

#include <algorithm>

#include "model/BGInfo.h"
#include "model/RecordFiles.h"
#include "win/Anchors.h"
#include "win/ComboBox.h"
#include "win/Dialog.h"

namespace tap {

void FillCategoryBox(HWND comboEx, const TBGCategories& categories, bool extras, HIMAGELIST images) {
  const CategoryComboModel model = FillCategoryCombo(categories, extras);
  std::vector<std::pair<std::string, int>> entries;
  for (const auto& e : model.Entries) entries.emplace_back(e.Text, e.Image);
  win::FillImageCombo(comboEx, images, entries, model.Selected);
}

void FillBGPosCombo(HWND combo, int selected) {
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (const char* name : kBGPosNames) win::AddComboText(combo, name);
  // A position outside the list picks the nearest end: with seven names, 9 selects item 6 and -1
  // item 0, where CB_SETCURSEL alone would leave nothing selected.
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(std::clamp(selected, 0, kBGPosCount - 1)), 0);
}

}  // namespace tap
