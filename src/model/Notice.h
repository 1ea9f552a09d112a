// A notice for the user: the title and text of a balloon on the tray icon.
#pragma once

#include <string>

namespace tap {

struct Notice {
  std::string Title;
  std::string Text;
};

}  // namespace tap
