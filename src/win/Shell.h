// What the shell opens: documents and addresses in their programs, a file in its folder.
#pragma once

#include <string>

namespace tap::win {

// Opens a document or web address with its default program, maximised.
void OpenWithShell(const std::string& target);

// Opens the file's folder in Explorer with the file selected; false when the file is not
// there.
bool ShowInFolder(const std::string& file);

}  // namespace tap::win
