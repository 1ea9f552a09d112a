/*
 * Splits and tidies path text alone, without asking the file system whether anything exists. The
 * split functions all rest on NameStart and ExtStart, so they agree on where the name and the
 * extension begin. The normalizing ones start from Backslashed, since the split knows only "\" and
 * ":" as separators.
 */
#include "model/Paths.h"

#include "model/Text.h"

namespace tap {

namespace {

// Index just past the last folder separator ("\" or ":").
size_t NameStart(std::string_view fileName) {
  for (size_t i = fileName.size(); i > 0; --i)
    if (fileName[i - 1] == '\\' || fileName[i - 1] == ':') return i;
  return 0;
}

// Index of the extension's "." within the name part, or npos.
size_t ExtStart(std::string_view fileName) {
  const size_t dot = fileName.rfind('.');
  // A dot in a folder's name is no extension: in "C:\my.pics\photo" the dot is at 5 and the name
  // starts at 11.
  if (dot == std::string_view::npos || dot < NameStart(fileName)) return std::string_view::npos;
  return dot;
}

// A typed path with its blanks trimmed and every "/" made "\".
std::string Backslashed(std::string_view text) {
  std::string p(TrimBlanks(text));
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

}  // namespace

std::string IncludeBackslash(const std::string& path) {
  return (!path.empty() && path.back() != '\\') ? path + '\\' : path;
}

std::string FileFolder(std::string_view fileName) { return std::string(fileName.substr(0, NameStart(fileName))); }

std::string FileNameOnly(std::string_view fileName) { return std::string(fileName.substr(NameStart(fileName))); }

std::string_view FileTitle(std::string_view fileName) {
  const size_t start = NameStart(fileName), dot = ExtStart(fileName);
  return fileName.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
}

std::string FileExtension(std::string_view fileName) {
  const size_t dot = ExtStart(fileName);
  return dot == std::string_view::npos ? std::string() : std::string(fileName.substr(dot));
}

std::string GetFileExt(std::string_view fileName) {
  const size_t dot = ExtStart(fileName);
  return dot == std::string_view::npos ? std::string() : LowerAscii(fileName.substr(dot));
}

std::string NormalizeSearchPath(std::string_view text) {
  const std::string p = Backslashed(text);
  std::string out;
  // From the third character on, a "\" is dropped when the last one kept is a "\" too; out then
  // holds at least two characters, so back() is valid.
  for (size_t i = 0; i < p.size(); ++i)
    if (!(i >= 2 && p[i] == '\\' && out.back() == '\\')) out += p[i];
  return out;
}

// Unlike NormalizeSearchPath, this leaves doubled "\" inside the path.
std::string NormalizeFolder(std::string_view path) { return IncludeBackslash(Backslashed(path)); }

}  // namespace tap
