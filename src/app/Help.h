// The help pages: HTML files in the "help" folder beside the program, opened in the
// user's browser at a topic such as "::/faqs.htm#bg_pos".
#pragma once

#include <string>

namespace tap {

// The file: address of a topic; the page's anchor is kept.
std::string HelpTopicUrl(const std::string& appPath, const std::string& topic);

// The About box's version line.
std::string AboutVersionText();

}  // namespace tap
