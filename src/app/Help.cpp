/*
 * Builds the browser address of a help page and the version line of the About box.
 */
#include "app/Help.h"

#include "Version.h"
#include "model/Text.h"

namespace tap {

std::string HelpTopicUrl(const std::string& appPath, const std::string& topic) {
  std::string page = topic.rfind("::/", 0) == 0 ? topic.substr(3) : topic;
  if (page.empty()) page = "index.htm";
  std::string url = "file:///";
  for (char c : appPath + "help\\" + page) {
    if (c == '\\')
      url += '/';
    else if (c == ' ')
      url += "%20";
    else
      url += c;
  }
  return url;
}

std::string AboutVersionText() { return Format("Version %s, %s Release", TAP_VERSION, TAP_RELEASE_DATE); }

}  // namespace tap
