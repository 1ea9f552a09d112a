// Fetches a web address into a file with the system's web client (WinINet), bounded in
// time: a server that accepts and never answers ends as a failure when the time is up.
#pragma once

#include <windows.h>

#include <string>

#include "model/Download.h"

namespace tap::win {

class WinInetDownloader : public IDownloader {
 public:
  // agent names the program to the server; timeoutMs bounds the whole download.
  WinInetDownloader(std::string agent, DWORD timeoutMs) : agent_(std::move(agent)), timeoutMs_(timeoutMs) {}
  bool DownloadToFile(const std::string& url, const std::string& path) override;

 private:
  std::string agent_;
  DWORD timeoutMs_;
};

}  // namespace tap::win
