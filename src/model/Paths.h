// Windows paths as the program holds them (backslashes, drive letters): their parts, and
// the forms in which folders are kept and compared.
#pragma once

#include <string>
#include <string_view>

namespace tap {

// The folder with one trailing backslash (an empty path stays empty).
std::string IncludeBackslash(const std::string& path);

// The parts of a full file name: its folder with the trailing "\" (empty when none), its
// name with the extension, its name without it, and the extension as written with its "."
// (empty when none: a "." must follow the last "\" or ":").
std::string FileFolder(std::string_view fileName);
std::string FileNameOnly(std::string_view fileName);
std::string_view FileTitle(std::string_view fileName);
std::string FileExtension(std::string_view fileName);
// The extension with ASCII letters lower-cased.
std::string GetFileExt(std::string_view fileName);

// The folder text as searched: blanks trimmed, "/" made "\", runs of "\" after the first two
// characters made one (a network path keeps its leading pair).
std::string NormalizeSearchPath(std::string_view text);
// The folder as it is kept and compared: "/" made "\", one trailing "\".
std::string NormalizeFolder(std::string_view path);

}  // namespace tap
