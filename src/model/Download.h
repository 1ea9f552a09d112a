// Fetching a file from the web, as the core sees it: an interface the platform's web
// client implements, and the rule for what counts as a web address.
#pragma once

#include <string>

namespace tap {

// Fetches a web address into a local file. Implemented with the platform's web client.
class IDownloader {
 public:
  virtual ~IDownloader() = default;
  // True only when the whole file arrived and was written.
  virtual bool DownloadToFile(const std::string& url, const std::string& path) = 0;
};

// Whether an address may be opened, fetched or copied as a web address: http:// or
// https:// with a host, and nothing a shell could take for something else (no blanks,
// quotes or control characters). Anything else (a file path, a program, another scheme) is
// only ever shown as text.
bool IsWebAddress(const std::string& address);

}  // namespace tap
