/*
 * Turns argument lists into CommandLine values and carries such lists between instances as one
 * block of bytes. ParseCommandLine looks each switch up in kSwitches, the same table from which
 * Help builds its error text, so a new row there is both accepted and listed. GatherCommandLines
 * parses every pending list and uses OnlyAdds to decide which neighbours to join.
 */
#include "app/CommandLine.h"

#include <algorithm>

#include "app/Startup.h"
#include "model/AppIds.h"
#include "model/Text.h"

namespace tap {

namespace {
struct Known {
  const char* Name;
  Switch Which;
  const char* Meaning;
};
const Known kSwitches[] = {
    {"next", Switch::Next, "change the background now"},
    {"previous", Switch::Previous, "go back to the background shown before"},
    {"add", Switch::Add, "add the pictures named after it to the library"},
    {"pause", Switch::Pause, "pause the background change"},
    {"resume", Switch::Resume, "resume the background change"},
    {"settings", Switch::Settings, "open the Settings dialog"},
    {"library", Switch::Library, "open the Background Library"},
};

std::string Help(const std::string& unknown) {
  std::string text = Format("\"%s\" is not a switch %s knows. It takes:\r\r", unknown.c_str(), kAppTitle);
  for (const Known& k : kSwitches) text += std::string("/") + k.Name + "\t" + k.Meaning + "\r";
  return text + "\rSeveral may be given; a running " + kAppTitle + " performs them.";
}
}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine out;
  if (IsAutoExitRequest(args)) {
    out.AutoExit = true;
    return out;
  }
  // True only while the last switch was /add: in "/add a.jpg /next b.jpg" the second name is an
  // error, as /next ended the run.
  bool adding = false;
  for (const std::string& arg : args) {
    // An empty argument would otherwise be taken for a file name.
    if (arg.empty()) continue;
    if (arg[0] != '/' && arg[0] != '-') {
      if (!adding) {
        out.Error = Help(arg);
        return out;
      }
      out.Files.push_back(arg);
      continue;
    }
    const Known* found = nullptr;
    for (const Known& k : kSwitches)
      if (SameTextAscii(arg.substr(1), k.Name)) found = &k;
    if (!found) {
      // Switches found before this one stay in the result, so callers must test Ok() before using
      // them.
      out.Error = Help(arg);
      return out;
    }
    adding = found->Which == Switch::Add;
    out.Switches.push_back(found->Which);
  }
  return out;
}

bool OnlyAdds(const CommandLine& line) {
  // all_of is true for an empty range, so a line without switches has to be ruled out first.
  return !line.Switches.empty() &&
         std::all_of(line.Switches.begin(), line.Switches.end(), [](Switch s) { return s == Switch::Add; });
}

std::vector<CommandLine> GatherCommandLines(const std::vector<std::vector<std::string>>& pending) {
  std::vector<CommandLine> lines;
  for (const std::vector<std::string>& args : pending) {
    CommandLine line = ParseCommandLine(args);
    if (!line.Ok() || line.Switches.empty()) continue;
    // Only neighbours join, which keeps the order: "/add a", "/add b", "/next", "/add c" become
    // three lines, the first with files a and b. Its Switches stay as they were.
    if (!lines.empty() && OnlyAdds(lines.back()) && OnlyAdds(line)) {
      std::vector<std::string>& files = lines.back().Files;
      files.insert(files.end(), line.Files.begin(), line.Files.end());
    } else {
      lines.push_back(std::move(line));
    }
  }
  return lines;
}

std::string PackArguments(const std::vector<std::string>& args) {
  std::string block;
  for (const std::string& arg : args) block += arg + '\0';
  return block;
}

std::vector<std::string> UnpackArguments(std::string_view block) {
  std::vector<std::string> args;
  while (!block.empty()) {
    const size_t end = block.find('\0');
    args.emplace_back(block.substr(0, end));
    // A last piece without its NUL is still kept as an argument.
    if (end == std::string_view::npos) break;
    block.remove_prefix(end + 1);
  }
  return args;
}

}  // namespace tap
