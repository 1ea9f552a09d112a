// The switches a user, a shortcut or a script gives the program: performed by the running
// instance (a later start hands them over and ends) or by a start that then stays.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tap {

enum class Switch { Next, Previous, Add, Pause, Resume, Settings, Library };

struct CommandLine {
  std::vector<Switch> Switches;    // in the order given
  std::vector<std::string> Files;  // the names after /add
  std::string Error;               // an unknown switch: the text of the box listing them
  bool AutoExit = false;           // "autoexit" alone, as the Run value gives it
  bool Ok() const { return Error.empty(); }
};

// Switches start with "/" or "-" and take no letter case into account; the names after
// /add run to the next switch.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// Whether the line does nothing but add files.
bool OnlyAdds(const CommandLine& line);

// The lines handed over one after another, to perform in order. Explorer starts its verb
// once for each file of a selection: a line that only adds files joins the line before it
// when that one only adds files too, so that a selection is added as one. Lines in error
// (their start has said so) are left out.
std::vector<CommandLine> GatherCommandLines(const std::vector<std::vector<std::string>>& pending);

// The arguments as one block for another instance (each followed by a NUL), and back.
std::string PackArguments(const std::vector<std::string>& args);
std::vector<std::string> UnpackArguments(std::string_view block);

}  // namespace tap
