#include "win/WinInetDownloader.h"

#include <wininet.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "win/Win32Util.h"
#include <optional>
#include <thread>

namespace tap::win {

namespace {

class InternetHandle {
 public:
  explicit InternetHandle(HINTERNET h) : h_(h) {}
  ~InternetHandle() {
    if (h_) InternetCloseHandle(h_);
  }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  HINTERNET get() const { return h_; }

 private:
  HINTERNET h_;
};

// An update file is a few lines; anything far larger is not one.
constexpr DWORD kMaxBytes = 64 * 1024;

// The web client's part, on a thread of its own: it fills the shared body, or leaves it
// empty on failure. Its own time-outs are not honoured everywhere (a server that accepts and
// never answers can hold it), so the caller waits for it only so long.
struct Fetch {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  std::optional<std::string> body;
};

void RunFetch(const std::shared_ptr<Fetch>& fetch, const std::string& agent, const std::string& url, DWORD timeoutMs) {
  std::optional<std::string> body;
  InternetHandle session(InternetOpenA(agent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (session.get()) {
    DWORD timeout = timeoutMs;
    for (DWORD option :
         {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT})
      InternetSetOptionA(session.get(), option, &timeout, sizeof timeout);
    InternetHandle request(InternetOpenUrlA(session.get(), url.c_str(), nullptr, 0,
                                            INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_UI |
                                                INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_PRAGMA_NOCACHE,
                                            0));
    DWORD status = 0, size = sizeof status;
    if (request.get() &&
        HttpQueryInfoA(request.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr) &&
        status == 200) {
      // A server that declares a length and closes early has sent part of the file, which
      // would read as a different one: only the whole file counts.
      DWORD declared = 0, declaredSize = sizeof declared;
      const bool hasLength = HttpQueryInfoA(request.get(), HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER,
                                            &declared, &declaredSize, nullptr) != FALSE;
      std::string data;
      char buffer[4096];
      for (;;) {
        DWORD got = 0;
        if (!InternetReadFile(request.get(), buffer, sizeof buffer, &got)) break;
        if (got == 0) {
          if (!hasLength || data.size() == declared) body = std::move(data);
          break;
        }
        data.append(buffer, got);
        if (data.size() > kMaxBytes) break;
      }
    }
  }
  std::lock_guard<std::mutex> lock(fetch->mutex);
  fetch->body = std::move(body);
  fetch->finished = true;
  fetch->done.notify_all();
}

}  // namespace

bool WinInetDownloader::DownloadToFile(const std::string& url, const std::string& path) {
  if (!IsWebAddress(url)) return false;
  auto fetch = std::make_shared<Fetch>();
  std::thread(RunFetch, fetch, agent_, url, timeoutMs_).detach();
  std::string body;
  {
    std::unique_lock<std::mutex> lock(fetch->mutex);
    if (!fetch->done.wait_for(lock, std::chrono::milliseconds(timeoutMs_), [&] { return fetch->finished; }))
      return false;  // the fetch ends by itself later and is dropped
    if (!fetch->body) return false;
    body = std::move(*fetch->body);
  }
  HANDLE file =
      CreateFileW(LongPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD wrote = 0;
  const bool ok =
      WriteFile(file, body.data(), static_cast<DWORD>(body.size()), &wrote, nullptr) && wrote == body.size();
  CloseHandle(file);
  return ok;
}

}  // namespace tap::win
