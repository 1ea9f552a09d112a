// The Background Library window on a main form of this process, driven through its
// controls and commands as a user would.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <tuple>

#include "Support.h"
#include "app/CommandLine.h"
#include "model/AppIds.h"
#include "library/Form_AddBG.h"
#include "library/Form_BGLib.h"
#include "library/Form_LibOption.h"
#include "library/Thread_DelBG.h"
#include "library/Form_WorkDialogs.h"
#include "settings/Form_Setting.h"
#include "win/ListView.h"
#include "win/PieChart.h"
#include "model/BGInfo.h"
#include "model/Defaults.h"
#include "../native/Pictures.h"
#include "resources/resource.h"
#include "win/FileDialogs.h"
#include "win/MessageBoxes.h"
#include "win/Win32FileSystem.h"

namespace tap::test {
namespace {

class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallInto(dir.Path());
    CreateDirectoryA((dir.Path() + "tester").c_str(), nullptr);
    CreateDirectoryA((dir.Path() + "pics").c_str(), nullptr);
    FailOnMessageBoxes();
  }
  void TearDown() override {
    win::SetOpenPictureHook(nullptr);
    FailOnMessageBoxes();
  }
  // A small readable picture of the given width.
  std::string Picture(const std::string& name, int width) {
    TBitmap p;
    p.Resize(width, 30);
    p.Fill(RGBPixel(static_cast<uint8_t>(width), 120, 200));
    const std::string file = dir.Path() + "pics\\" + name + ".bmp";
    WriteAll(file, EncodeBmp(p));
    return file;
  }
  // The library: name, category; the current background is the first.
  void WriteLibrary(const std::vector<std::pair<std::string, int>>& records) {
    std::string text;
    for (const auto& [name, category] : records) {
      const int width = 40 + static_cast<int>(text.size() % 50);
      const std::string file = Picture(name, width);
      text += "<fn>" + file + "</fn><ctg>" + std::to_string(category) + "</ctg><w>" + std::to_string(width) +
              "</w><h>30</h><sz>" + std::to_string(ReadAll(file).size()) + "</sz><pos>0</pos>\r\n";
    }
    text += "<fn></fn><ctg>0</ctg><w>0</w><h>0</h><sz>0</sz><pos>0</pos>\r\n";
    WriteAll(dir.Path() + "tester\\bglib.cfg", text);
  }
  std::unique_ptr<TFrmMain> Start(int categories = 2) {
    auto form = std::make_unique<TFrmMain>(TestFormOptions(dir));
    EXPECT_TRUE(form->FormCreate());
    form->Categories.Names[1] = "Holidays";
    form->Categories.Count = categories;
    return form;
  }
  TFrmBGLib& Open(TFrmMain& form) {
    form.PopTray_BGLib->OnClick();
    EXPECT_TRUE(form.Library && form.Library->Handle());
    PumpMessages(20);
    return *form.Library;
  }
  static std::vector<std::string> Titles(const TBGList& list) {
    std::vector<std::string> out;
    for (const TBGItem* item : list) out.emplace_back(item->Title());
    return out;
  }
  // The titles in the order of the library file as saved.
  std::vector<std::string> SavedTitles() {
    std::vector<std::string> out;
    const std::string text = ReadAll(dir.Path() + "tester\\bglib.cfg");
    for (size_t at = text.find("<fn>"); at != std::string::npos; at = text.find("<fn>", at + 1)) {
      const size_t end = text.find("</fn>", at);
      const std::string file = text.substr(at + 4, end - at - 4);
      const size_t slash = file.find_last_of('\\'), dot = file.find_last_of('.');
      out.push_back(file.empty() ? file : file.substr(slash + 1, dot - slash - 1));
    }
    if (!out.empty()) out.pop_back();  // the current background's line
    return out;
  }

  TempDir dir;
};

// Opened from the tray it shows the current list as it is, holds the changer's tray
// commands until it closes, and opens only once. Closing while a search result shows
// gives the changer its category back.
TEST_F(LibraryTest, OpensOnceHoldsTheChangerAndGivesItsCategoryBack) {
  WriteLibrary({{"Sunset", 0}, {"tsunami", 0}, {"Beach", 1}, {"Picnic", 1}});
  auto form = Start();
  form->Categories.Current = 1;
  FilterByCategory(form->LibraryList(), form->CurrentList(), 1);
  TFrmBGLib& w = Open(*form);
  HWND window = w.Handle();
  EXPECT_TRUE(GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_APPWINDOW);
  EXPECT_FALSE(form->PopTray_ChangeBG->Enabled);
  EXPECT_FALSE(form->PopTray_Categ->Enabled);
  form->PopTray_BGLib->OnClick();
  EXPECT_EQ(form->Library->Handle(), window);
  EXPECT_EQ(ListView_GetItemCount(w.List()), 2);
  EXPECT_EQ(w.CellText(0, 0), "Beach");
  EXPECT_EQ(w.StatusText(0), "Total 4 Backgrounds, 2 in Current List");
  EXPECT_EQ(w.CategoryItem(), 1);

  // "All Backgrounds", then a search: SUN finds Sunset and tsunami, and the category
  // box shows "Found List" while the changer's category stays.
  w.ChooseCategoryItem(2);
  EXPECT_EQ(form->Categories.Current, -1);
  EXPECT_EQ(Titles(form->CurrentList()), (std::vector<std::string>{"Sunset", "tsunami", "Beach", "Picnic"}));
  w.ChooseCategoryItem(1);
  SetDlgItemTextA(window, IDC_LIB_FIND, " SUN ");
  SendMessageA(window, WM_COMMAND, IDC_LIB_FIND_NOW, 0);
  EXPECT_EQ(Titles(form->CurrentList()), (std::vector<std::string>{"Sunset", "tsunami"}));
  EXPECT_EQ(w.CategoryItem(), 3);
  EXPECT_EQ(form->Categories.Current, 1);
  PumpMessages(20);
  EXPECT_EQ(w.StatusText(0), "Total 4 Backgrounds, 2 in Current List");

  SendMessageA(window, WM_COMMAND, IDC_LIB_CLOSE, 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(form->PopTray_ChangeBG->Enabled);
  EXPECT_TRUE(form->PopTray_Categ->Enabled);
  EXPECT_EQ(Titles(form->CurrentList()), (std::vector<std::string>{"Beach", "Picnic"}));
  PumpMessages(20);
  EXPECT_FALSE(form->Library);
}

// A column click sorts (again: the other way) and a drop moves the selected rows after
// the target; the new order reaches the library file at shutdown.
TEST_F(LibraryTest, SortAndDropReachTheLibraryFile) {
  WriteLibrary({{"b", 0}, {"A", 0}, {"a", 0}, {"D", 0}, {"E", 0}});
  auto form = Start();
  TFrmBGLib& w = Open(*form);
  w.ChooseCategoryItem(2);
  w.LVColumnClick(0);
  EXPECT_EQ(Titles(form->CurrentList()), (std::vector<std::string>{"A", "D", "E", "a", "b"}));
  EXPECT_EQ(w.SortMark(0), 1);
  w.LVColumnClick(0);
  EXPECT_EQ(Titles(form->CurrentList()), (std::vector<std::string>{"b", "a", "E", "D", "A"}));
  EXPECT_EQ(w.SortMark(0), 2);

  w.SelectRows({1, 3});           // a and D
  EXPECT_FALSE(w.LVDragDrop(3));  // onto a selected row: refused
  EXPECT_TRUE(w.LVDragDrop(4));
  EXPECT_EQ(Titles(form->CurrentList()), (std::vector<std::string>{"b", "E", "A", "a", "D"}));
  EXPECT_EQ(w.SelectedRows(), (std::vector<int>{3, 4}));
  form.reset();
  EXPECT_EQ(SavedTitles(), (std::vector<std::string>{"b", "E", "A", "a", "D"}));
}

// Two pictures added through the open dialog and the wizard: one new, one already in the
// library under another letter case, which is updated in place, not added twice.
TEST_F(LibraryTest, TheWizardAddsOnceAndUpdatesInPlace) {
  WriteLibrary({{"Old", 0}, {"Known", 0}});
  auto form = Start();
  const std::string fresh = Picture("Fresh", 64);
  std::string known = dir.Path() + "PICS\\KNOWN.BMP";
  win::SetOpenPictureHook([&](bool multi) {
    EXPECT_TRUE(multi);
    return std::vector<std::string>{fresh, known};
  });
  TFrmBGLib& w = Open(*form);
  w.ChooseCategoryItem(2);
  win::Dialog::OnNextModal([](win::Dialog& d) {
    auto& wizard = static_cast<TFrmAddBG&>(d);
    for (int i = 0; i < 100 && !wizard.Prepared(); ++i) PumpMessages(20);
    char text[64] = {};
    GetDlgItemTextA(d.Handle(), IDC_ADD_TITLE, text, sizeof text);
    EXPECT_STREQ(text, "Background 1 of 2");
    GetDlgItemTextA(d.Handle(), IDC_ADD_PERCENT, text, sizeof text);
    EXPECT_STREQ(text, "100.0%");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d.Handle(), IDC_ADD_PREV)));
    // Tile and the second category on page 1: Finish gives page 2 the same.
    SendDlgItemMessageA(d.Handle(), IDC_ADD_POS, CB_SETCURSEL, bgpTile, 0);
    SendMessageA(d.Handle(), WM_COMMAND, MAKEWPARAM(IDC_ADD_POS, CBN_SELCHANGE), 0);
    SendDlgItemMessageA(d.Handle(), IDC_ADD_CATEG, CB_SETCURSEL, 1, 0);
    SendMessageA(d.Handle(), WM_COMMAND, MAKEWPARAM(IDC_ADD_CATEG, CBN_SELCHANGE), 0);
    SendMessageA(d.Handle(), WM_COMMAND, IDOK, 0);
  });
  SendMessageA(w.Handle(), WM_COMMAND, IDC_LIB_ADD, 0);
  ASSERT_EQ(form->LibraryList().Count(), 3);
  EXPECT_EQ(Titles(form->LibraryList()), (std::vector<std::string>{"Old", "KNOWN", "Fresh"}));
  for (int i : {1, 2}) {
    EXPECT_EQ(form->LibraryList()[i]->Position, bgpTile) << i;
    EXPECT_EQ(form->LibraryList()[i]->Category, 1) << i;
  }
  EXPECT_EQ(form->LibraryList()[2]->Width, 64);
  EXPECT_EQ(ListView_GetItemCount(w.List()), 3);

  // Cancel adds nothing, though every file was read. With nothing chosen it asks nothing;
  // once a position was chosen, Esc asks first, and No keeps the wizard.
  known = Picture("Another", 50);
  for (bool chosen : {false, true}) {
    std::vector<std::string> boxes;
    win::Dialog::OnNextModal([&](win::Dialog& d) {
      auto& wizard = static_cast<TFrmAddBG&>(d);
      for (int i = 0; i < 100 && !wizard.Prepared(); ++i) PumpMessages(20);
      if (chosen) {
        SendDlgItemMessageA(d.Handle(), IDC_ADD_POS, CB_SETCURSEL, bgpCenter, 0);
        SendMessageA(d.Handle(), WM_COMMAND, MAKEWPARAM(IDC_ADD_POS, CBN_SELCHANGE), 0);
        AnswerMessageBoxes(boxes, IDNO);
        SendMessageA(d.Handle(), WM_COMMAND, IDCANCEL, 0);
        EXPECT_EQ(boxes, std::vector<std::string>{
                             "All your changes will be discarded.\rAre you sure you want to discard them?"});
        EXPECT_TRUE(IsWindowVisible(d.Handle()));
        AnswerMessageBoxes(boxes, IDYES);
      }
      SendMessageA(d.Handle(), WM_COMMAND, IDCANCEL, 0);
    });
    SendMessageA(w.Handle(), WM_COMMAND, IDC_LIB_ADD, 0);
    FailOnMessageBoxes();
    EXPECT_EQ(boxes.size(), chosen ? 2u : 0u);
    EXPECT_EQ(form->LibraryList().Count(), 3);
  }
}

// Delete asks about the file by name; "library only" leaves the files on disk, "both"
// hands them to the Recycle Bin worker. A rename on disk shows in the row and in the
// library file.
TEST_F(LibraryTest, DeleteAndRename) {
  WriteLibrary({{"Sea", 0}, {"Sky", 0}, {"Sun", 0}, {"Moon", 0}});
  auto form = Start();
  std::vector<std::string> recycled;
  form->DeleteFiles = [&recycled](std::string files) { recycled.push_back(std::move(files)); };
  TFrmBGLib& w = Open(*form);
  w.ChooseCategoryItem(2);

  w.SelectRows({0});
  win::Dialog::OnNextModal([](win::Dialog& d) {
    char text[128] = {};
    GetDlgItemTextA(d.Handle(), IDC_DEL_PROMPT, text, sizeof text);
    EXPECT_STREQ(text, "Are you sure you want to delete \"Sea.bmp\"?");
    SendMessageA(d.Handle(), WM_COMMAND, IDYES, 0);  // library only, as checked at start
  });
  PumpMessages(20);
  SendMessageA(w.List(), WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(Titles(form->LibraryList()), (std::vector<std::string>{"Sky", "Sun", "Moon"}));
  EXPECT_TRUE(Exists(dir.Path() + "pics\\Sea.bmp"));
  EXPECT_TRUE(recycled.empty());

  w.SelectRows({0, 2});
  win::Dialog::OnNextModal([](win::Dialog& d) {
    char text[128] = {};
    GetDlgItemTextA(d.Handle(), IDC_DEL_PROMPT, text, sizeof text);
    EXPECT_STREQ(text, "Are you sure you want to delete the 2 selected backgrounds?");
    CheckRadioButton(d.Handle(), IDC_DEL_LIB, IDC_DEL_COMP, IDC_DEL_COMP);
    SendMessageA(d.Handle(), WM_COMMAND, IDYES, 0);
  });
  w.BtnDelBGClick();
  EXPECT_EQ(Titles(form->LibraryList()), (std::vector<std::string>{"Sun"}));
  ASSERT_EQ(recycled.size(), 1u);
  EXPECT_EQ(recycled[0], dir.Path() + "pics\\Sky.bmp" + '\0' + dir.Path() + "pics\\Moon.bmp" + '\0' + '\0');

  w.SelectRows({0});
  win::Dialog::OnNextModal([](win::Dialog& d) {
    SetDlgItemTextA(d.Handle(), IDC_INPUT_TEXT, "Sunrise");
    SendMessageA(d.Handle(), WM_COMMAND, IDOK, 0);
  });
  w.PopLib_RenameClick();
  EXPECT_EQ(w.CellText(0, 0), "Sunrise");
  EXPECT_TRUE(Exists(dir.Path() + "pics\\Sunrise.bmp"));
  EXPECT_FALSE(Exists(dir.Path() + "pics\\Sun.bmp"));
  form.reset();
  EXPECT_EQ(SavedTitles(), std::vector<std::string>{"Sunrise"});
}

// Files sent to the Recycle Bin have arrived there by the time the mover is gone, as when
// the program ends at once after "Delete from both": they are no longer in the library, so
// none may stay behind.
TEST(RecycleBin, EveryFileHasArrivedWhenTheMoverIsGone) {
  TempDir dir;
  std::vector<std::string> names;
  std::string files;
  for (int i = 0; i < 2000; ++i) {
    names.push_back(dir.Path() + std::to_string(i) + ".jpg");
    WriteAll(names.back(), "x");
    files += names.back() + '\0';
  }
  files += '\0';
  {
    TThdDelBG mover;
    mover.Start(files);
    EXPECT_TRUE(mover.Busy());
  }
  int left = 0;
  for (const std::string& name : names) left += Exists(name);
  EXPECT_EQ(left, 0);
}

// A batch rename skips names that exist and lists the file that could not be renamed.
TEST_F(LibraryTest, BatchRenameListsFailures) {
  WriteLibrary({{"a", 0}, {"b", 0}, {"gone", 0}});
  auto form = Start();
  Picture("Trip 02", 20);
  DeleteFileA((dir.Path() + "pics\\gone.bmp").c_str());
  TFrmBGLib& w = Open(*form);
  w.ChooseCategoryItem(2);
  w.SelectRows({0, 1, 2});
  std::vector<std::string> boxes;
  AnswerMessageBoxes(boxes, IDYES);
  std::vector<std::string> failures;
  win::Dialog::OnNextModal([&failures](win::Dialog& d) {
    SetDlgItemTextA(d.Handle(), IDC_REN_BASE, "Trip #");
    SetDlgItemTextA(d.Handle(), IDC_REN_DIGITS, "2");
    char line[64] = {};
    SendDlgItemMessageA(d.Handle(), IDC_REN_PREVIEW, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(line));
    EXPECT_STREQ(line, "Trip 02");
    win::Dialog::OnNextModal([&failures](win::Dialog& fail) {
      char text[1024] = {};
      GetDlgItemTextA(fail.Handle(), IDC_RENFAIL_LIST, text, sizeof text);
      failures.push_back(text);
      SendMessageA(fail.Handle(), WM_COMMAND, IDOK, 0);
    });
    SendMessageA(d.Handle(), WM_COMMAND, IDOK, 0);
  });
  PumpMessages(20);
  SendMessageA(w.List(), WM_KEYDOWN, VK_F2, 0);
  EXPECT_EQ(boxes,
            std::vector<std::string>{"Are you sure you want to rename these files?\rThis operation is irreversible."});
  EXPECT_EQ(Titles(form->LibraryList()), (std::vector<std::string>{"Trip 01", "Trip 03", "gone"}));
  EXPECT_EQ(failures, std::vector<std::string>{dir.Path() + "pics\\gone.bmp\r\n"});
  EXPECT_TRUE(Exists(dir.Path() + "pics\\Trip 02.bmp"));
}

// Selecting a row whose file went missing clears the preview, reads the record again and
// marks it unreadable; a readable one is previewed.
TEST_F(LibraryTest, PreviewAndItsRecordCheck) {
  WriteLibrary({{"Here", 0}, {"Gone", 0}});
  auto form = Start();
  DeleteFileA((dir.Path() + "pics\\Gone.bmp").c_str());
  TFrmBGLib& w = Open(*form);
  w.ChooseCategoryItem(2);
  w.SelectRows({0});
  PumpMessages(200);
  ASSERT_TRUE(w.Preview());
  EXPECT_GT(w.Preview()->Width, 0);
  w.SelectRows({1});
  PumpMessages(200);
  EXPECT_EQ(w.Preview()->Width, 0);
  EXPECT_EQ(win::ItemText(w.Handle(), IDC_LIB_PREVIEW), "Picture damaged or missing");
  EXPECT_EQ(form->LibraryList()[1]->Width, 0);
  EXPECT_EQ(w.CellText(1, 2), "0 x 0");
  // Find makes the list anew, with nothing selected: nothing is previewed.
  w.SelectRows({0});
  PumpMessages(200);
  ASSERT_GT(w.Preview()->Width, 0);
  EXPECT_EQ(win::ItemText(w.Handle(), IDC_LIB_PREVIEW), "");
  SetDlgItemTextA(w.Handle(), IDC_LIB_FIND, "Her");
  w.Find();
  PumpMessages(200);
  EXPECT_EQ(w.Preview()->Width, 0);
}

// In a category view, rows given another category leave it; with the switch ticked the
// window and the changer go to the new category. Change Position sets every selected row
// and keeps the selection; Set as Background and Shell Open act on the one selected row.
TEST_F(LibraryTest, CategoryPositionAndTheSingleRowCommands) {
  WriteLibrary({{"One", 0}, {"Two", 0}, {"Three", 0}, {"Four", 1}});
  auto form = Start();
  std::vector<std::string> ran;
  form->ShellVerb = [&ran](const std::string& verb, const std::string& file) { ran.push_back(verb + " " + file); };
  TFrmBGLib& w = Open(*form);
  w.ChooseCategoryItem(0);
  ASSERT_EQ(Titles(form->CurrentList()), (std::vector<std::string>{"One", "Two", "Three"}));

  w.SelectRows({0});
  win::Dialog::OnNextModal([](win::Dialog& d) {
    SendDlgItemMessageA(d.Handle(), IDC_CHG_CATEG, CB_SETCURSEL, 1, 0);
    SendMessageA(d.Handle(), WM_COMMAND, IDOK, 0);
  });
  w.PopLib_ChgCategClick();
  EXPECT_EQ(Titles(form->CurrentList()), (std::vector<std::string>{"Two", "Three"}));
  EXPECT_EQ(form->Categories.Current, 0);

  w.SelectRows({1});
  win::Dialog::OnNextModal([](win::Dialog& d) {
    SendDlgItemMessageA(d.Handle(), IDC_CHG_CATEG, CB_SETCURSEL, 1, 0);
    CheckDlgButton(d.Handle(), IDC_CHG_SWITCH, BST_CHECKED);
    SendMessageA(d.Handle(), WM_COMMAND, IDOK, 0);
  });
  w.PopLib_ChgCategClick();
  EXPECT_EQ(form->Categories.Current, 1);
  EXPECT_EQ(w.CategoryItem(), 1);
  EXPECT_EQ(Titles(form->CurrentList()), (std::vector<std::string>{"One", "Three", "Four"}));

  w.SelectRows({0, 2});
  win::Dialog::OnNextModal([](win::Dialog& d) {
    EXPECT_EQ(SendDlgItemMessageA(d.Handle(), IDC_CHG_POS, CB_GETCURSEL, 0, 0), bgpAuto);  // the first row's
    SendDlgItemMessageA(d.Handle(), IDC_CHG_POS, CB_SETCURSEL, bgpCenter, 0);
    SendMessageA(d.Handle(), WM_COMMAND, IDOK, 0);
  });
  w.PopLib_ChgBGPosClick();
  EXPECT_EQ(form->CurrentList()[0]->Position, bgpCenter);
  EXPECT_EQ(form->CurrentList()[1]->Position, bgpAuto);
  EXPECT_EQ(form->CurrentList()[2]->Position, bgpCenter);
  EXPECT_EQ(w.SelectedRows(), (std::vector<int>{0, 2}));
  PumpMessages(20);
  EXPECT_FALSE(w.PopLib_SetBG->Enabled);  // two rows

  w.SelectRows({2});
  PumpMessages(20);
  ASSERT_TRUE(w.PopLib_SetBG->Enabled);
  SendMessageA(w.List(), WM_KEYDOWN, VK_F8, 0);
  EXPECT_EQ(form->CurBG.FileName, form->CurrentList()[2]->FileName);
  EXPECT_TRUE(Exists(dir.Path() + "tester\\bgfile.bmp"));
  NMHDR dbl{w.List(), IDC_LIB_LIST, static_cast<UINT>(NM_DBLCLK)};
  SendMessageA(w.Handle(), WM_NOTIFY, IDC_LIB_LIST, reinterpret_cast<LPARAM>(&dbl));
  EXPECT_EQ(ran, std::vector<std::string>{"open " + form->CurrentList()[2]->FileName});
}

// A search of a tree with names in several scripts, one folder of it deeper than MAX_PATH,
// adds every picture; the window shows the names as they are; the library file keeps a
// name of the code page in it and any other name as UTF-8 behind its marker.
TEST_F(LibraryTest, NamesInAnyScriptAndDeepFolders) {
  TBitmap p;
  p.Resize(100, 40);
  p.Fill(RGBPixel(1, 2, 3));
  const std::string bmp = EncodeBmp(p);
  const std::string root = dir.Path() + "world\\";
  std::string deep = root;
  for (int i = 0; i < 30; ++i) deep += "level-" + std::to_string(100 + i) + "\\";
  ASSERT_GT(deep.size(), 300u);
  const std::string tokyo = "\xE6\x9D\xB1\xE4\xBA\xAC";                           // Japanese
  const std::string athens = "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1";          // Greek
  const std::string moscow = "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0";  // Cyrillic
  const std::string cafe = "Caf\xC3\xA9";
  for (const std::string& folder : {root + athens + "\\", deep})  // each folder on the way
    for (size_t at = root.size() - 1; at != std::string::npos; at = folder.find('\\', at + 1))
      CreateDirectoryW(win::LongPath(folder.substr(0, at)).c_str(), nullptr);
  const std::vector<std::string> files = {root + tokyo + ".bmp", root + athens + "\\" + moscow + ".bmp",
                                          root + cafe + ".bmp", deep + "deep.bmp"};
  for (const std::string& f : files) WriteAll(f, bmp);
  ASSERT_EQ(ReadAll(files[3]), bmp);

  auto form = Start();
  TFrmBGLib& w = Open(*form);
  std::string added;
  std::string firstFolder;
  win::Dialog::OnNextModal([&](win::Dialog& d) {
    auto& search = static_cast<TFrmSearchBG&>(d);
    firstFolder = win::WindowText(GetDlgItem(d.Handle(), IDC_SRCH_DIR));
    SetDlgItemTextA(d.Handle(), IDC_SRCH_DIR, root.c_str());
    CheckDlgButton(d.Handle(), IDC_SRCH_SKIP, BST_UNCHECKED);  // the pictures are small
    SendMessageA(d.Handle(), WM_COMMAND, IDC_SRCH_SEARCH, 0);
    for (int i = 0; i < 200 && search.Searching(); ++i) PumpMessages(20);
    added = win::ItemText(d.Handle(), IDC_SRCH_ADDED);
    SendMessageA(d.Handle(), WM_COMMAND, IDC_SRCH_NEW, 0);
    SendMessageA(d.Handle(), WM_COMMAND, IDCANCEL, 0);
  });
  w.BtnSearchClick();
  // The search starts where the first start's offer does: in the Pictures folder.
  const std::string pictures = win::PicturesFolder();
  EXPECT_EQ(firstFolder, pictures.empty() ? "C:\\" : pictures);
  EXPECT_EQ(added, "4");
  std::vector<std::string> names;
  for (const TBGItem* item : form->LibraryList()) names.push_back(item->FileName);
  std::sort(names.begin(), names.end());
  std::vector<std::string> expected = files;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
  // What the list view shows is the name itself.
  std::vector<std::string> shown;
  for (int row = 0; row < ListView_GetItemCount(w.List()); ++row) shown.push_back(win::ListCellText(w.List(), row, 0));
  EXPECT_NE(std::find(shown.begin(), shown.end(), tokyo), shown.end());
  EXPECT_NE(std::find(shown.begin(), shown.end(), moscow), shown.end());
  form.reset();

  const std::string text = ReadAll(dir.Path() + "tester\\bglib.cfg");
  for (const std::string& f : {files[0], files[1]})
    EXPECT_NE(text.find("<fn>\xEF\xBB\xBF" + f + "</fn>"), std::string::npos) << f;
  EXPECT_NE(text.find("<fn>" + deep + "deep.bmp</fn>"), std::string::npos);
  if (GetACP() == 1252) {
    EXPECT_NE(text.find("<fn>" + root + "Caf\xE9.bmp</fn>"), std::string::npos);
  }

  // Read back at the next start, every name is whole again.
  auto again = Start();
  names.clear();
  for (const TBGItem* item : again->LibraryList()) names.push_back(item->FileName);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, expected);
}

// A library of 100,000 backgrounds: opening, a column sort, selecting every row, a
// search and a category change all work on every row.
TEST_F(LibraryTest, AHundredThousandRows) {
  WriteLibrary({{"seed", 0}});
  auto form = Start();
  for (int i = 0; i < 100000; ++i) {
    auto* item = new TBGItem;
    item->FileName = dir.Path() + "pics\\IMG_" + std::to_string(100000 + (i * 7919) % 100000) + ".jpg";
    item->Category = i % 2;
    item->Width = 4000;
    item->Height = 3000;
    UpdateBGTexts(*item);
    form->LibraryList().Add(item);
  }
  form->Categories.Current = -1;
  FilterByCategory(form->LibraryList(), form->CurrentList(), -1);
  TFrmBGLib& w = Open(*form);
  EXPECT_EQ(ListView_GetItemCount(w.List()), 100001);
  w.LVColumnClick(0);
  EXPECT_EQ(w.CellText(0, 0), "IMG_100000");
  EXPECT_EQ(w.CellText(99999, 0), "IMG_199999");
  SetFocus(w.List());
  ListView_SetItemState(w.List(), -1, LVIS_SELECTED, LVIS_SELECTED);
  PumpMessages(50);
  EXPECT_EQ(w.StatusText(1), "100001 backgrounds selected");
  EXPECT_EQ(w.PopLib_Rename->Caption, "Batch Rename");
  SetDlgItemTextA(w.Handle(), IDC_LIB_FIND, "img_1999");
  w.Find();
  EXPECT_EQ(form->CurrentList().Count(), 100);
  w.ChooseCategoryItem(1);
  EXPECT_EQ(form->CurrentList().Count(), 50000);
  form.reset();
}

// A search of a prepared folder adds its pictures (once, in the first category) and the
// library window shows them at once; they reach the library file at shutdown. A stop ends a
// search with "Search is stopped.".
TEST_F(LibraryTest, SearchingTheComputer) {
  WriteLibrary({{"Known", 1}});
  CreateDirectoryA((dir.Path() + "found").c_str(), nullptr);
  CreateDirectoryA((dir.Path() + "found\\Recycled").c_str(), nullptr);
  TBitmap p;
  p.Resize(100, 40);
  p.Fill(RGBPixel(1, 2, 3));
  const std::string bmp = EncodeBmp(p) + std::string(12000, '\0');  // over the 10 KB limit
  WriteAll(dir.Path() + "found\\one.bmp", bmp);
  WriteAll(dir.Path() + "found\\TWO.bmp", bmp);
  WriteAll(dir.Path() + "found\\note.txt", "text");
  WriteAll(dir.Path() + "found\\Recycled\\old.bmp", bmp);
  p.Resize(20, 20);
  WriteAll(dir.Path() + "found\\small.bmp", EncodeBmp(p));
  auto form = Start();
  TFrmBGLib& w = Open(*form);
  w.ChooseCategoryItem(2);
  std::string status;
  win::Dialog::OnNextModal([&](win::Dialog& d) {
    auto& search = static_cast<TFrmSearchBG&>(d);
    SetDlgItemTextA(d.Handle(), IDC_SRCH_DIR, (dir.Path() + "found//").c_str());
    SendMessageA(d.Handle(), WM_COMMAND, IDC_SRCH_SEARCH, 0);
    for (int i = 0; i < 200 && search.Searching(); ++i) PumpMessages(20);
    char text[128] = {};
    GetDlgItemTextA(d.Handle(), IDC_SRCH_STATUS, text, sizeof text);
    status = text;
    GetDlgItemTextA(d.Handle(), IDC_SRCH_ADDED, text, sizeof text);
    EXPECT_STREQ(text, "2");
    SendMessageA(d.Handle(), WM_COMMAND, IDC_SRCH_NEW, 0);
    SendMessageA(d.Handle(), WM_COMMAND, IDCANCEL, 0);
  });
  SendMessageA(w.Handle(), WM_COMMAND, IDC_LIB_SEARCH, 0);
  EXPECT_EQ(status, "Search is completed.");
  EXPECT_EQ(Titles(form->LibraryList()), (std::vector<std::string>{"Known", "one", "TWO"}));
  EXPECT_EQ(form->LibraryList()[1]->Category, 0);
  EXPECT_EQ(ListView_GetItemCount(w.List()), 3);

  for (int i = 0; i < 300; ++i) WriteAll(dir.Path() + "found\\many" + std::to_string(i) + ".txt", "x");
  std::vector<std::string> boxes;
  AnswerMessageBoxes(boxes, IDYES);
  win::Dialog::OnNextModal([&](win::Dialog& d) {
    auto& search = static_cast<TFrmSearchBG&>(d);
    SetDlgItemTextA(d.Handle(), IDC_SRCH_DIR, (dir.Path() + "found").c_str());
    SendMessageA(d.Handle(), WM_COMMAND, IDC_SRCH_SEARCH, 0);
    SendMessageA(d.Handle(), WM_COMMAND, IDC_SRCH_STOP, 0);  // at once
    for (int i = 0; i < 200 && search.Searching(); ++i) PumpMessages(20);
    char text[128] = {};
    GetDlgItemTextA(d.Handle(), IDC_SRCH_STATUS, text, sizeof text);
    status = text;
    SendMessageA(d.Handle(), WM_COMMAND, IDCANCEL, 0);  // Esc closes the ended search too
    EXPECT_FALSE(IsWindowVisible(d.Handle()));
    if (IsWindowVisible(d.Handle())) SendMessageA(d.Handle(), WM_CLOSE, 0, 0);
  });
  w.BtnSearchClick();
  EXPECT_EQ(boxes, std::vector<std::string>{"Are you sure you want to abort the search?"});
  EXPECT_EQ(status, "Search is stopped.");
  form.reset();
  EXPECT_EQ(SavedTitles(), (std::vector<std::string>{"Known", "one", "TWO"}));
}

// Updating one small picture's facts never shows the dialog; deleting a category puts its
// backgrounds into the first one, as the library file shows at shutdown.
TEST_F(LibraryTest, UpdateAndCategoryDeletion) {
  WriteLibrary({{"One", 1}, {"Two", 0}});
  auto form = Start();
  TFrmBGLib& w = Open(*form);
  w.ChooseCategoryItem(2);
  Picture("One", 77);  // changed on disk
  bool shown = false;
  win::Dialog::OnNextModal([&shown](win::Dialog& d) {
    shown = true;
    SendMessageA(d.Handle(), WM_COMMAND, IDCANCEL, 0);
  });
  w.SelectRows({0});
  PumpMessages(20);
  SendMessageA(w.List(), WM_KEYDOWN, VK_F5, 0);
  EXPECT_FALSE(shown);
  win::Dialog::OnNextModal(nullptr);
  EXPECT_EQ(form->LibraryList()[0]->Width, 77);

  std::vector<std::string> boxes;
  AnswerMessageBoxes(boxes, IDYES);
  win::Dialog::OnNextModal([](win::Dialog& d) {
    auto& manage = static_cast<TFrmManCateg&>(d);
    manage.Select(1);
    manage.UpdateButtons();
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d.Handle(), IDC_MAN_UP)));
    SendMessageA(d.Handle(), WM_COMMAND, IDC_MAN_DELETE, 0);
    SendMessageA(d.Handle(), WM_COMMAND, IDOK, 0);
  });
  SendMessageA(w.Handle(), WM_COMMAND, IDC_LIB_MANCATEG, 0);
  // The dialog's list is gone; the pictures it shared with every other list are not.
  EXPECT_EQ(
      ImageList_GetImageCount(reinterpret_cast<HIMAGELIST>(SendMessageA(w.List(), LVM_GETIMAGELIST, LVSIL_SMALL, 0))),
      11);
  EXPECT_EQ(boxes, std::vector<std::string>{
                       "All the backgrounds in \"Holidays\" will be put into the Generic category.\rContinue anyway?"});
  EXPECT_EQ(form->Categories.Count, 1);
  form.reset();
  const std::string saved = ReadAll(dir.Path() + "tester\\bglib.cfg");
  EXPECT_EQ(saved.find("<ctg>1</ctg>"), std::string::npos);
}

// A category table that declares more categories than it holds is damage: the default
// table stands in, the user hears of it, the damaged file is kept, and Manage Categories
// works on the table as loaded.
TEST_F(LibraryTest, ACategoryTableDeclaringTooManyIsReplacedAtStart) {
  WriteLibrary({{"One", 0}, {"Two", 1}});
  TBGCategories damaged = MakeDefaultCategories();
  for (int i = 1; i < kMaxCategories; ++i) damaged.Names[static_cast<size_t>(i)] = std::to_string(i) + "C";
  damaged.Count = 262;
  const std::string bytes = RecordToBytes(damaged);
  WriteAll(dir.Path() + "tester\\category.cfg", bytes);
  auto form = std::make_unique<TFrmMain>(TestFormOptions(dir));
  ASSERT_TRUE(form->FormCreate());
  EXPECT_EQ(form->TrayIconMain.LastBalloon().Title, "Settings Damaged");
  EXPECT_EQ(form->TrayIconMain.LastBalloon().Text,
            "\"category.cfg\" declares 262 categories (0 to 100 fit) and was replaced by the default. The file as "
            "it was is kept as \"category.cfg.bak\".");
  EXPECT_EQ(form->Categories, MakeDefaultCategories());
  EXPECT_EQ(ReadAll(dir.Path() + "tester\\category.cfg.bak"), bytes);
  EXPECT_EQ(form->PopTray_Categ->Submenu->Count(), 3);  // Generic, a line, All Backgrounds

  TFrmBGLib& w = Open(*form);
  EXPECT_EQ(SendDlgItemMessageA(w.Handle(), IDC_LIB_CATEG, CB_GETCOUNT, 0, 0), 3);
  int rows = -1;
  win::Dialog::OnNextModal([&rows](win::Dialog& d) {
    auto& manage = static_cast<TFrmManCateg&>(d);
    rows = ListView_GetItemCount(GetDlgItem(d.Handle(), IDC_MAN_LIST));
    manage.Select(0);
    manage.UpdateButtons();
    for (int id : {IDC_MAN_DOWN, IDC_MAN_UP, IDC_MAN_RENAME, IDC_MAN_DELETE})
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d.Handle(), id))) << id;
    manage.BtnMoveClick(false);
    SendMessageA(d.Handle(), WM_COMMAND, IDOK, 0);
  });
  SendMessageA(w.Handle(), WM_COMMAND, IDC_LIB_MANCATEG, 0);
  EXPECT_EQ(rows, 1);
  form.reset();
  TBGCategories saved;
  RecordFromBytes(ReadAll(dir.Path() + "tester\\category.cfg"), saved);
  EXPECT_EQ(saved, MakeDefaultCategories());
}

// At its least size the window's buttons stay clear of each other, and that size never
// exceeds the screen's work area; a category name box takes no more than a name holds.
TEST_F(LibraryTest, TheLeastSizeKeepsTheButtonsApartAndTheNameBoxItsLimit) {
  WriteLibrary({{"One", 0}});
  auto form = Start();
  TFrmBGLib& w = Open(*form);
  MINMAXINFO info{};
  SendMessageA(w.Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  GetMonitorInfoA(MonitorFromWindow(w.Handle(), MONITOR_DEFAULTTONEAREST), &mi);
  EXPECT_LE(info.ptMinTrackSize.x, mi.rcWork.right - mi.rcWork.left);
  EXPECT_LE(info.ptMinTrackSize.y, mi.rcWork.bottom - mi.rcWork.top);
  ShowWindow(w.Handle(), SW_RESTORE);
  SetWindowPos(w.Handle(), nullptr, 0, 0, 1, 1, SWP_NOMOVE | SWP_NOZORDER);  // held to the least size
  PumpMessages(50);
  auto rectOf = [&w](int id) {
    RECT r;
    GetWindowRect(GetDlgItem(w.Handle(), id), &r);
    return r;
  };
  RECT overlap;
  for (int below : {IDC_LIB_HELP, IDC_LIB_CLOSE}) {
    const RECT a = rectOf(below), b = rectOf(IDC_LIB_OPTIONS);
    EXPECT_FALSE(IntersectRect(&overlap, &a, &b)) << below;
  }

  // A name in other scripts too long in bytes is told of as it is typed, and OK leaves the
  // box open with it until it is short enough.
  size_t limit = 0;
  std::string note, kept;
  win::Dialog::OnNextModal([&](win::Dialog& d) {
    auto& manage = static_cast<TFrmManCateg&>(d);
    win::Dialog::OnNextModal([&](win::Dialog& box) {
      limit = static_cast<size_t>(SendDlgItemMessageA(box.Handle(), IDC_INPUT_TEXT, EM_GETLIMITTEXT, 0, 0));
      const HWND text = GetDlgItem(box.Handle(), IDC_INPUT_TEXT);
      SetWindowTextW(text, L"\x424\x43E\x442\x43E \x39A\x3B1\x3C4\x3B7\x3B3\x3BF\x3C1\x3AF\x3B1 \x5199\x771F");
      note = win::WindowText(GetDlgItem(box.Handle(), IDC_INPUT_NOTE));
      SendMessageA(box.Handle(), WM_COMMAND, IDOK, 0);
      kept = IsWindow(box.Handle()) ? win::WindowText(text) : "";
      SetWindowTextW(text, L"\x424\x43E\x442\x43E");
      SendMessageA(box.Handle(), WM_COMMAND, IDOK, 0);
    });
    manage.BtnCreateClick();
    SendMessageA(d.Handle(), WM_COMMAND, IDOK, 0);
  });
  SendMessageA(w.Handle(), WM_COMMAND, IDC_LIB_MANCATEG, 0);
  EXPECT_EQ(limit, 30u);
  EXPECT_EQ(note, "Too long for a category name.");
  EXPECT_EQ(kept,
            "\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE \xCE\x9A\xCE\xB1\xCF\x84\xCE\xB7\xCE\xB3\xCE\xBF\xCF\x81\xCE\xAF\xCE\xB1 "
            "\xE5\x86\x99\xE7\x9C\x9F");
  EXPECT_EQ(form->Categories.Names[static_cast<size_t>(form->Categories.Count - 1)].Text(),
            "\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE");
}

// Files and a folder dragged from the shell onto the window: the two pictures go through
// the wizard, the folder through the search, which starts at once; the text file is
// counted in a message. While a dialog of the window is up, a drop is not taken.
TEST_F(LibraryTest, DroppedPicturesAndFoldersAreTakenIn) {
  WriteLibrary({{"Old", 0}});
  auto form = Start();
  TFrmBGLib& w = Open(*form);
  const std::string a = Picture("DropA", 30), b = Picture("DropB", 40);
  WriteAll(dir.Path() + "notes.txt", "text");
  CreateDirectoryA((dir.Path() + "more").c_str(), nullptr);
  TBitmap p;
  p.Resize(50, 20);
  WriteAll(dir.Path() + "more\\inside.bmp", EncodeBmp(p) + std::string(12000, '\0'));
  // A drop as the shell builds it: DROPFILES, then wide names, each ended by a NUL, and one
  // more NUL.
  auto makeDrop = [](const std::vector<std::string>& paths) {
    std::wstring names;
    for (const std::string& path : paths) {
      for (char c : path) names.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
      names.push_back(L'\0');
    }
    names.push_back(L'\0');
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + names.size() * sizeof(wchar_t));
    auto* df = static_cast<DROPFILES*>(GlobalLock(mem));
    df->pFiles = sizeof(DROPFILES);
    df->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(df) + sizeof(DROPFILES), names.data(), names.size() * sizeof(wchar_t));
    GlobalUnlock(mem);
    return reinterpret_cast<HDROP>(mem);
  };
  std::vector<std::string> boxes;
  // The notice of what was left out is information, under the program's name.
  win::SetMessageBoxHook([&boxes](const std::string& text, const std::string& caption, UINT flags) {
    boxes.push_back(caption + ((flags & MB_ICONMASK) == MB_ICONINFORMATION ? " (information): " : ": ") + text);
    return IDOK;
  });
  int wizardPages = 0;
  std::string searched, status;
  win::Dialog::OnNextModal([&](win::Dialog& d) {
    auto& wizard = static_cast<TFrmAddBG&>(d);
    for (int i = 0; i < 100 && !wizard.Prepared(); ++i) PumpMessages(20);
    char text[64] = {};
    GetDlgItemTextA(d.Handle(), IDC_ADD_TITLE, text, sizeof text);
    wizardPages = std::string(text) == "Background 1 of 2" ? 2 : -1;
    win::Dialog::OnNextModal([&](win::Dialog& s) {
      auto& search = static_cast<TFrmSearchBG&>(s);
      searched = win::WindowText(GetDlgItem(s.Handle(), IDC_SRCH_DIR));
      for (int i = 0; i < 200 && !search.Searching(); ++i) PumpMessages(10);  // it starts by itself
      for (int i = 0; i < 300 && search.Searching(); ++i) PumpMessages(20);
      status = win::WindowText(GetDlgItem(s.Handle(), IDC_SRCH_STATUS));
      SendMessageA(s.Handle(), WM_COMMAND, IDCANCEL, 0);
    });
    SendMessageA(d.Handle(), WM_COMMAND, IDOK, 0);  // Finish
  });
  SendMessageA(w.Handle(), WM_DROPFILES,
               reinterpret_cast<WPARAM>(makeDrop({a, dir.Path() + "notes.txt", dir.Path() + "more", b})), 0);
  win::Dialog::OnNextModal(nullptr);
  EXPECT_EQ(wizardPages, 2);
  EXPECT_EQ(searched, dir.Path() + "more");
  EXPECT_EQ(status, "Search is completed.");
  EXPECT_EQ(boxes, std::vector<std::string>{"Tapestrel (information): 1 dropped file(s) were not added: only "
                                            "Windows bitmap, GIF, JPEG and PNG pictures can be."});
  EXPECT_EQ(Titles(form->LibraryList()), (std::vector<std::string>{"Old", "DropA", "DropB", "inside"}));

  // With the window disabled, as under a dialog of its own, nothing is taken.
  EnableWindow(w.Handle(), FALSE);
  SendMessageA(w.Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(makeDrop({Picture("Late", 20)})), 0);
  EnableWindow(w.Handle(), TRUE);
  EXPECT_EQ(form->LibraryList().Count(), 4);
}

// Explorer's verb on a selection starts the program once for each file: the running one
// takes the files of starts that follow each other into one wizard, and says how many it
// added.
TEST_F(LibraryTest, FilesOfStartsThatFollowEachOtherAreAddedTogether) {
  WriteLibrary({{"Old", 0}});
  auto form = Start();
  const std::string a = Picture("ShellA", 30), b = Picture("ShellB", 40);
  int wizards = 0;
  std::string title;
  win::Dialog::OnNextModal([&](win::Dialog& d) {
    ++wizards;
    auto& wizard = static_cast<TFrmAddBG&>(d);
    for (int i = 0; i < 100 && !wizard.Prepared(); ++i) PumpMessages(20);
    title = win::WindowText(GetDlgItem(d.Handle(), IDC_ADD_TITLE));
    SendMessageA(d.Handle(), WM_COMMAND, IDOK, 0);  // Finish
  });
  for (const std::string& file : {a, b}) {
    std::string block = PackArguments({"/add", file});
    COPYDATASTRUCT data{kCopyDataArguments, static_cast<DWORD>(block.size()), block.data()};
    EXPECT_TRUE(SendMessageA(form->Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)));
    PumpMessages(300);
  }
  for (int i = 0; i < 100 && form->TrayIconMain.LastBalloon().Title.empty(); ++i) PumpMessages(50);
  win::Dialog::OnNextModal(nullptr);
  EXPECT_EQ(wizards, 1);
  EXPECT_EQ(title, "Background 1 of 2");
  EXPECT_EQ(Titles(form->LibraryList()), (std::vector<std::string>{"Old", "ShellA", "ShellB"}));
  EXPECT_EQ(form->TrayIconMain.LastBalloon().Title, "Pictures Added");
  EXPECT_EQ(form->TrayIconMain.LastBalloon().Text, "2 pictures were added to the Background Library.");
}

// A disk on which every picture takes a while to look at, and that remembers whether a
// picture was still being looked at once the library's file was being saved.
class SlowPictureDisk : public win::Win32FileSystem {
 public:
  std::optional<uint64_t> FileSize(const std::string& path) override {
    if (GetBGType(path) != bgtOther) {
      if (saving) lookedAtWhileSaving = true;
      ++looks;
      Sleep(30);
    }
    return Win32FileSystem::FileSize(path);
  }
  using Win32FileSystem::WriteFile;
  void WriteFile(const std::string& path, const ChunkSource& chunks) override {
    if (path.find("bglib.cfg") != std::string::npos) saving = true;
    Win32FileSystem::WriteFile(path, chunks);
  }
  std::atomic<bool> saving{false}, lookedAtWhileSaving{false};
  std::atomic<int> looks{0};
};

// The session ends (the main window closed, as at Shut Down or log-off) while "Update
// Backgrounds Info" runs: in its first half second, before its dialog shows, and while
// the dialog shows. The worker is stopped and waited for before anything is saved, and the
// library file keeps every record.
TEST_F(LibraryTest, TheSessionsEndDuringAnUpdateWaitsForItsWorker) {
  std::vector<std::pair<std::string, int>> records;
  for (int i = 0; i < 60; ++i) records.push_back({std::to_string(i) + "P", 0});
  for (bool dialogShown : {false, true}) {
    SCOPED_TRACE(dialogShown ? "dialog shown" : "first half second");
    WriteLibrary(records);
    SlowPictureDisk disk;
    MainFormOptions options = TestFormOptions(dir);
    options.FileSystem = &disk;
    auto form = std::make_unique<TFrmMain>(std::move(options));
    ASSERT_TRUE(form->FormCreate());
    TFrmBGLib& w = Open(*form);
    w.ChooseCategoryItem(1);  // all backgrounds
    std::vector<int> all(60);
    for (int i = 0; i < 60; ++i) all[static_cast<size_t>(i)] = i;
    w.SelectRows(all);
    HWND main = form->Handle();
    if (dialogShown)
      win::Dialog::OnNextModal([main](win::Dialog&) { SendMessageA(main, WM_CLOSE, 0, 0); });
    else
      PostMessageA(main, WM_CLOSE, 0, 0);  // handled in the update's first wait
    disk.looks = 0;
    w.PopLib_UpdateClick();
    win::Dialog::OnNextModal(nullptr);
    EXPECT_FALSE(IsWindow(main));
    EXPECT_TRUE(disk.saving);
    EXPECT_FALSE(disk.lookedAtWhileSaving);
    EXPECT_LT(disk.looks, 60);  // stopped, not run to its end
    form.reset();
    EXPECT_EQ(SavedTitles().size(), 60u);
  }
}

// The thumbnail view, with a few hundred pictures: chosen on the window and remembered;
// the thumbnails in sight are made (an unreadable picture marked as such) and kept in the
// cache file, so the next opening finds them there; the commands work as in the list of
// details; the list of details comes back.
TEST_F(LibraryTest, ThumbnailView) {
  std::vector<std::pair<std::string, int>> records;
  for (int i = 0; i < 300; ++i) records.push_back({"pic" + std::to_string(1000 + i), i % 2});
  WriteLibrary(records);
  WriteAll(dir.Path() + "pics\\pic1001.bmp", "BM not a picture");
  auto form = Start();
  form->Categories.Current = -1;
  FilterByCategory(form->LibraryList(), form->CurrentList(), -1);
  {
    TFrmBGLib& w = Open(*form);
    EXPECT_FALSE(w.ThumbnailView());
    CheckDlgButton(w.Handle(), IDC_LIB_THUMBS, BST_CHECKED);
    SendMessageA(w.Handle(), WM_COMMAND, MAKEWPARAM(IDC_LIB_THUMBS, BN_CLICKED), 0);
    ASSERT_TRUE(w.ThumbnailView());
    // The list of details with rows as tall as a thumbnail, and the first column wider by
    // the thumbnail's room.
    EXPECT_EQ(GetWindowLongPtrA(w.List(), GWL_STYLE) & LVS_TYPEMASK, LVS_REPORT);
    ThumbnailCache& cache = *w.Thumbnails();
    RECT row{};
    row.left = LVIR_BOUNDS;
    ASSERT_TRUE(SendMessageA(w.List(), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)));
    EXPECT_GE(row.bottom - row.top, cache.Edge());
    EXPECT_GE(SendMessageA(w.List(), LVM_GETCOLUMNWIDTH, 0, 0), cache.Edge());
    const std::string first = form->CurrentList()[0]->FileName, broken = form->CurrentList()[1]->FileName;
    for (int i = 0; i < 300 && !(cache.Find(first) && cache.Find(broken) && w.ThumbnailWorkers()->Idle()); ++i)
      PumpMessages(20);
    ASSERT_TRUE(cache.Find(first));
    EXPECT_FALSE(cache.Find(first)->Unreadable);
    EXPECT_LE(std::max(cache.Find(first)->Picture.Width, cache.Find(first)->Picture.Height), cache.Edge());
    EXPECT_TRUE(cache.Find(broken)->Unreadable);
    // Only what is in sight is made, not the whole library.
    EXPECT_FALSE(cache.Find(form->CurrentList()[299]->FileName));

    w.SelectRows({2, 3});
    PumpMessages(20);
    EXPECT_EQ(w.StatusText(1), "2 backgrounds selected");
    EXPECT_TRUE(w.LVDragDrop(0));
    EXPECT_EQ(form->CurrentList()[1]->Title(), "pic1002");
    SetDlgItemTextA(w.Handle(), IDC_LIB_FIND, "pic12");
    w.Find();
    EXPECT_EQ(form->CurrentList().Count(), 100);
    w.Close();
  }
  PumpMessages(20);
  EXPECT_NE(ReadAll(dir.Path() + "tester\\libview.cfg").find("Thumbnails=1"), std::string::npos);
  EXPECT_GT(ReadAll(dir.Path() + "tester\\thumbs.cache").size(), 1000u);

  TFrmBGLib& again = Open(*form);
  ASSERT_TRUE(again.ThumbnailView());
  EXPECT_EQ(IsDlgButtonChecked(again.Handle(), IDC_LIB_THUMBS), BST_CHECKED);
  EXPECT_GE(again.Thumbnails()->StoredCount(), 2u);
  CheckDlgButton(again.Handle(), IDC_LIB_THUMBS, BST_UNCHECKED);
  SendMessageA(again.Handle(), WM_COMMAND, MAKEWPARAM(IDC_LIB_THUMBS, BN_CLICKED), 0);
  EXPECT_FALSE(again.ThumbnailView());
  EXPECT_EQ(GetWindowLongPtrA(again.List(), GWL_STYLE) & LVS_TYPEMASK, LVS_REPORT);
  EXPECT_EQ(again.Thumbnails(), nullptr);
  form.reset();
  EXPECT_NE(ReadAll(dir.Path() + "tester\\libview.cfg").find("Thumbnails=0"), std::string::npos);
}

// The options: the Title column keeps its tick; moving a column takes its width along and
// OK shows the new order in the window; Cancel keeps the old settings but not a reverse
// already done; the statistics show the overview and a pie of the categories.
TEST_F(LibraryTest, OptionsColumnsUtilitiesAndStatistics) {
  WriteLibrary({{"A", 0}, {"B", 1}, {"C", 1}});
  auto form = Start();
  TFrmBGLib& w = Open(*form);
  w.ChooseCategoryItem(2);
  const TLibOption before = form->LibOption;
  win::Dialog::OnNextModal([](win::Dialog& d) {
    auto& o = static_cast<TFrmLibOption&>(d);
    HWND columns = o.Control(IDC_OPT_COLUMNS);
    ListView_SetCheckState(columns, 0, FALSE);  // Title
    EXPECT_TRUE(ListView_GetCheckState(columns, 0));
    ListView_SetItemState(columns, 3, LVIS_SELECTED, LVIS_SELECTED);  // Size
    o.BtnMoveClick(true);
    o.ShowPage(TFrmLibOption::pgUtilities);
    SendMessageA(o.Control(IDC_OPT_REVERSE), BM_CLICK, 0, 0);
    SendMessageA(d.Handle(), WM_COMMAND, IDCANCEL, 0);
  });
  w.BtnLibOptionClick();
  EXPECT_TRUE(form->LibOption == before);
  EXPECT_EQ(Titles(form->CurrentList()), (std::vector<std::string>{"C", "B", "A"}));

  const int32_t sizeWidth = form->LibOption.Columns[3].Width;
  win::Dialog::OnNextModal([](win::Dialog& d) {
    auto& o = static_cast<TFrmLibOption&>(d);
    ListView_SetItemState(o.Control(IDC_OPT_COLUMNS), 3, LVIS_SELECTED, LVIS_SELECTED);
    o.BtnMoveClick(true);
    o.ShowPage(TFrmLibOption::pgStatistics);
    char text[64] = {};
    ListView_GetItemText(o.Control(IDC_OPT_STATS_LIST), 0, 1, text, sizeof text);
    EXPECT_STREQ(text, "3");
    SendMessageA(o.Control(IDC_OPT_VIEW), CB_SETCURSEL, 1, 0);  // categories
    o.UpdateStats();
    const auto* slices = win::PieSlicesOf(o.Control(IDC_OPT_PIE));
    ASSERT_TRUE(slices);
    ASSERT_EQ(slices->size(), 2u);
    EXPECT_EQ((*slices)[0].Mark, "Generic: 1 (33.3%)");
    EXPECT_EQ((*slices)[1].Mark, "Holidays: 2 (66.7%)");
    SendMessageA(d.Handle(), WM_COMMAND, IDOK, 0);
  });
  w.BtnLibOptionClick();
  EXPECT_EQ(form->LibOption.Columns[2].Caption.Text(), "Size");
  EXPECT_EQ(form->LibOption.Columns[2].Width, sizeWidth);
  EXPECT_EQ(w.CellText(0, 2), SizeText(*form->CurrentList()[0]));
}

}  // namespace
}  // namespace tap::test

namespace tap::test {
namespace {

// The font height a control is drawn with.
int FontHeight(HWND control) {
  LOGFONTA lf{};
  GetObjectA(reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)), sizeof lf, &lf);
  return std::abs(lf.lfHeight);
}

RECT WindowRect(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  return r;
}

// Tells a window it moved onto a monitor of another scale, with the rectangle Windows
// suggests (its size grown by the same factor).
RECT MoveToScale(HWND window, int fromDpi, int toDpi) {
  const RECT now = WindowRect(window);
  const RECT suggested{now.left, now.top, now.left + MulDiv(now.right - now.left, toDpi, fromDpi),
                       now.top + MulDiv(now.bottom - now.top, toDpi, fromDpi)};
  SendMessageA(window, WM_DPICHANGED, MAKEWPARAM(toDpi, toDpi), reinterpret_cast<LPARAM>(&suggested));
  return suggested;
}

// Moved onto a monitor of 150 %, the library window and Settings take the suggested
// rectangle, their fonts, controls and columns grow by the same factor (anchored buttons
// keep their margin, grown too), and moved back they are as they were.
TEST_F(LibraryTest, MovedToAMonitorOfAnotherScaleTheWindowsGrow) {
  WriteLibrary({{"Sunset", 0}});
  auto form = Start();
  TFrmBGLib& w = Open(*form);
  ShowWindow(w.Handle(), SW_RESTORE);
  const int dpi = w.Dpi();
  HWND list = GetDlgItem(w.Handle(), IDC_LIB_LIST), close = GetDlgItem(w.Handle(), IDC_LIB_CLOSE);
  const int font = FontHeight(list);
  const int column = static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0));
  auto rightMargin = [&] {
    RECT client, button = WindowRect(close);
    GetClientRect(w.Handle(), &client);
    MapWindowPoints(nullptr, w.Handle(), reinterpret_cast<POINT*>(&button), 2);
    return client.right - button.right;
  };
  const int margin = rightMargin();
  const int buttonWidth = WindowRect(close).right - WindowRect(close).left;

  const RECT suggested = MoveToScale(w.Handle(), dpi, dpi * 3 / 2);
  const RECT now = WindowRect(w.Handle());
  EXPECT_EQ(std::make_tuple(now.left, now.top, now.right, now.bottom),
            std::make_tuple(suggested.left, suggested.top, suggested.right, suggested.bottom));
  EXPECT_EQ(w.Dpi(), dpi * 3 / 2);
  EXPECT_NEAR(FontHeight(list), font * 1.5, 1);
  EXPECT_NEAR(SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0), column * 1.5, 1);
  EXPECT_NEAR(WindowRect(close).right - WindowRect(close).left, buttonWidth * 1.5, 1);
  EXPECT_NEAR(rightMargin(), margin * 1.5, 2);

  MoveToScale(w.Handle(), dpi * 3 / 2, dpi);
  EXPECT_EQ(FontHeight(list), font);
  EXPECT_NEAR(SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0), column, 1);
  EXPECT_NEAR(rightMargin(), margin, 2);

  form->PopTray_Setting->OnClick();
  ASSERT_TRUE(form->Settings && form->Settings->Handle());
  TFrmSetting& d = *form->Settings;
  HWND radio = d.Control(IDC_SET_CHANGER0);
  const int radioFont = FontHeight(radio), radioWidth = WindowRect(radio).right - WindowRect(radio).left;
  MoveToScale(d.Handle(), dpi, dpi * 3 / 2);
  EXPECT_NEAR(FontHeight(radio), radioFont * 1.5, 1);
  EXPECT_NEAR(WindowRect(radio).right - WindowRect(radio).left, radioWidth * 1.5, 2);
  SendMessageA(d.Handle(), WM_COMMAND, IDOK, 0);
}

}  // namespace
}  // namespace tap::test
