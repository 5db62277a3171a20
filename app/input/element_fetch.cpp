#include "input/element_fetch.h"

#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "tletrack.h"

namespace tletrack::cli {

namespace {
using SteadyClock = std::chrono::steady_clock;

struct Transfer {
  int fd = -1;
  std::int64_t max_bytes = 0;
  std::int64_t bytes = 0;
  bool too_big = false;
  // The start of the body, kept until it shows an element set or is
  // refused for showing none.
  bool probing = false;
  bool no_sets = false;
  std::string head;
  bool headers_done = false;  // the blank line after the final response's headers came
  int write_errno = 0;
  // Of the latest response: a redirect starts a new one.
  std::string reason;
  std::string etag;
  std::string last_modified;
  std::string content_type;
  // Progress, once shown, is taken back at the end.
  bool progress_shown = false;
  SteadyClock::time_point start = SteadyClock::now();
  SteadyClock::time_point last_shown{};
};

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  const std::size_t n = std::strlen(prefix);
  if (text.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

std::string Trim(std::string text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  std::size_t first = 0;
  while (first < text.size() && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
  return text.substr(first);
}

// Validators go back to the server in a header and into the cache's
// line-based record: one with a control character in it is not kept.
std::string Validator(const std::string& text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return "";
  }
  return text;
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  if (transfer->bytes + static_cast<std::int64_t>(length) > transfer->max_bytes) {
    transfer->too_big = true;
    return 0;  // anything but `length` aborts the transfer
  }
  if (transfer->probing) {
    const std::size_t wanted = kElementSearchLimit - transfer->head.size();
    transfer->head.append(data, std::min(wanted, length));
    if (length > wanted) {
      // Past the first MiB: the reader would refuse a file that shows no
      // set by now, so the rest is not worth having.
      transfer->probing = false;
      if (!ShowsElementSets(transfer->head.data(), transfer->head.size())) {
        transfer->no_sets = true;
        return 0;
      }
      std::string().swap(transfer->head);
    }
  }
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = ::write(transfer->fd, data + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      transfer->write_errno = n < 0 ? errno : ENOSPC;
      return 0;
    }
    done += static_cast<std::size_t>(n);
  }
  transfer->bytes += static_cast<std::int64_t>(length);
  return length;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  const std::string line(data, length);
  if (line == "\r\n" || line == "\n") {
    transfer->headers_done = true;
  } else if (StartsWithNoCase(line, "http/")) {
    // "HTTP/1.1 404 Not Found": keep the reason phrase.
    transfer->headers_done = false;
    transfer->etag.clear();
    transfer->last_modified.clear();
    transfer->content_type.clear();
    const std::size_t code = line.find(' ');
    const std::size_t reason = code == std::string::npos ? code : line.find(' ', code + 1);
    transfer->reason = reason == std::string::npos ? "" : Trim(line.substr(reason + 1));
  } else if (StartsWithNoCase(line, "etag:")) {
    transfer->etag = Validator(Trim(line.substr(5)));
  } else if (StartsWithNoCase(line, "last-modified:")) {
    transfer->last_modified = Validator(Trim(line.substr(14)));
  } else if (StartsWithNoCase(line, "content-type:")) {
    transfer->content_type = Trim(line.substr(13));
  }
  return length;
}

int OnProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto* transfer = static_cast<Transfer*>(user);
  const SteadyClock::time_point at = SteadyClock::now();
  const double elapsed = std::chrono::duration<double>(at - transfer->start).count();
  // Quick transfers stay quiet; slow ones update a few times a second.
  if (elapsed < 1.0 || at - transfer->last_shown < std::chrono::milliseconds(250)) return 0;
  transfer->last_shown = at;
  transfer->progress_shown = true;
  const std::string so_far = ByteText(static_cast<double>(now));
  const std::string of = total > 0 ? " of " + ByteText(static_cast<double>(total)) : "";
  const std::string rate = ByteText(static_cast<double>(now) / elapsed);
  std::fprintf(stderr, "\rtletrack: fetching: %s%s, %s/s\033[K", so_far.c_str(), of.c_str(),
               rate.c_str());
  std::fflush(stderr);
  return 0;
}

// libcurl reads 0 as no limit at all: a timeout below a millisecond is
// kept as one millisecond, not lost.
long Milliseconds(double seconds) {
  return std::max(1L, static_cast<long>(std::ceil(seconds * 1000)));
}

// The cause of a failed transfer, in a few words.
std::string Cause(CURL* curl, CURLcode code, const Transfer& transfer,
                  const FetchSettings& settings, const char* detail) {
  const std::string said = detail[0] != '\0' ? detail : curl_easy_strerror(code);
  switch (code) {
    case CURLE_COULDNT_CONNECT: {
      long os_errno = 0;
      curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &os_errno);
      return os_errno != 0 ? std::strerror(static_cast<int>(os_errno)) : said;
    }
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return said;  // "Could not resolve host: NAME"
    case CURLE_OPERATION_TIMEDOUT: {
      curl_off_t connected = 0;
      curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connected);
      if (connected == 0) {
        // The whole transfer's bound holds while connecting too.
        return "no connection within " +
               SecondsText(std::min(settings.connect_timeout, settings.transfer_timeout));
      }
      return "no complete answer within " + SecondsText(settings.transfer_timeout);
    }
    case CURLE_HTTP_RETURNED_ERROR: {
      long status = 0;
      curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
      return "HTTP " + std::to_string(status) +
             (transfer.reason.empty() ? "" : " " + transfer.reason);
    }
    case CURLE_PARTIAL_FILE: {
      curl_off_t expected = -1;
      curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
      return "the answer was cut off after " + ByteText(static_cast<double>(transfer.bytes)) +
             (expected > 0 ? " of " + ByteText(static_cast<double>(expected)) : "");
    }
    case CURLE_FILESIZE_EXCEEDED:
    case CURLE_WRITE_ERROR:
      if (transfer.no_sets) {
        static_assert(kElementSearchLimit == std::size_t{1} << 20, "the words below");
        return "the answer is refused: no element set in its first 1 MiB (not an element file?)";
      }
      if (code == CURLE_FILESIZE_EXCEEDED || transfer.too_big) {
        return "the answer is larger than " + ByteText(static_cast<double>(settings.max_bytes)) +
               ", the most an element file may hold";
      }
      return std::string("cannot write the download: ") +
             std::strerror(transfer.write_errno != 0 ? transfer.write_errno : EIO);
    case CURLE_TOO_MANY_REDIRECTS:
      return "more than " + std::to_string(settings.max_redirects) + " redirects";
    case CURLE_UNSUPPORTED_PROTOCOL: {
      long redirects = 0;
      curl_easy_getinfo(curl, CURLINFO_REDIRECT_COUNT, &redirects);
      return redirects > 0 ? "redirected to a URL that is not http or https" : said;
    }
    case CURLE_OUT_OF_MEMORY:
      // What libcurl answers to a header line past its bound.
      if (!transfer.headers_done && transfer.bytes == 0) {
        return "a header of the answer is too long";
      }
      return said;
    case CURLE_PEER_FAILED_VERIFICATION:
      return "the server's certificate cannot be verified: " + said;
    default: return said;
  }
}

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct HeaderListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
}  // namespace

bool IsElementUrl(const std::string& text) {
  return StartsWithNoCase(text, "http://") || StartsWithNoCase(text, "https://");
}

std::string PrintableServerText(const std::string& text) {
  std::string shown = text;
  for (char& c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7f) c = '?';
  }
  return shown;
}

std::string SecondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", seconds);
  return text;
}

std::string ByteText(double bytes) {
  char text[32];
  if (bytes < 1024) {
    std::snprintf(text, sizeof text, "%.0f bytes", bytes);
  } else if (bytes < 1024.0 * 1024) {
    std::snprintf(text, sizeof text, "%.1f KiB", bytes / 1024);
  } else if (bytes < 1024.0 * 1024 * 1024) {
    std::snprintf(text, sizeof text, "%.1f MiB", bytes / (1024.0 * 1024));
  } else {
    std::snprintf(text, sizeof text, "%.1f GiB", bytes / (1024.0 * 1024 * 1024));
  }
  return text;
}

FetchResult FetchUrl(const std::string& url, const FetchSettings& settings, int fd) {
  FetchResult result;
  const std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) {
    result.cause = "cannot start the network library";
    return result;
  }
  Transfer transfer;
  transfer.fd = fd;
  transfer.max_bytes = settings.max_bytes;
  transfer.probing = settings.refuse_without_sets;

  std::unique_ptr<curl_slist, HeaderListDeleter> headers;
  auto add_header = [&headers](const std::string& header) {
    headers.reset(curl_slist_append(headers.release(), header.c_str()));
  };
  if (!settings.etag.empty()) add_header("If-None-Match: " + settings.etag);
  if (!settings.last_modified.empty()) add_header("If-Modified-Since: " + settings.last_modified);

  char detail[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, static_cast<long>(settings.max_redirects));
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(settings.connect_timeout));
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, Milliseconds(settings.transfer_timeout));
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings.max_bytes));
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");  // compressed answers where offered
  curl_easy_setopt(c, CURLOPT_USERAGENT, "tletrack/" TLETRACK_VERSION);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
  if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  if (settings.insecure) {
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 0L);
  }
  if (settings.progress) {
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  }

  const CURLcode code = curl_easy_perform(c);
  if (transfer.progress_shown) {
    std::fputs("\r\033[K", stderr);  // the line is taken back, the terminal left clean
    std::fflush(stderr);
  }
  result.bytes = transfer.bytes;
  result.etag = transfer.etag;
  result.last_modified = transfer.last_modified;
  result.content_type = transfer.content_type;
  if (code != CURLE_OK) {
    result.cause = PrintableServerText(Cause(c, code, transfer, settings, detail));
    return result;
  }
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (status == 304 && (!settings.etag.empty() || !settings.last_modified.empty())) {
    result.outcome = FetchOutcome::not_modified;
  } else if (status >= 200 && status < 300) {
    result.outcome = FetchOutcome::body;
  } else {
    result.cause = PrintableServerText("unexpected answer HTTP " + std::to_string(status) +
                                       (transfer.reason.empty() ? "" : " " + transfer.reason));
  }
  return result;
}

}  // namespace tletrack::cli
