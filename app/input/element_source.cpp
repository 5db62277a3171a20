#include "input/element_source.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "input/element_cache.h"
#include "input/element_fetch.h"
#include "options/time_text.h"
#include "tletrack.h"

namespace tletrack::cli {

namespace {
// Seconds from the environment, for slow links and for tests that cannot
// wait a minute for a server that never answers.
bool SecondsFromEnvironment(const char* name, double* seconds, std::string* error) {
  const char* text = std::getenv(name);
  if (text == nullptr || text[0] == '\0') return true;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (*end != '\0' || !std::isfinite(value) || value <= 0 || value > 86400) {
    *error = std::string("invalid ") + name + " '" + text + "' (expected seconds above 0)";
    return false;
  }
  *seconds = value;
  return true;
}

bool IsHtml(const std::string& content_type) {
  std::string lower;
  for (const char c : content_type) {
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return lower.rfind("text/html", 0) == 0 || lower.rfind("application/xhtml", 0) == 0;
}
}  // namespace

int CountElementSets(const std::string& path, std::string* reason, std::string* hint) {
  std::vector<ZvSatelliteData> records;
  ElementReadReport report;
  if (!LoadElementFile(path, &records, &report, reason)) return -1;
  *hint = report.hint;
  return static_cast<int>(records.size());
}

namespace {
// The URL in *path becomes the name of its cached copy.
bool Resolve(const Options& options, std::string* path, std::string* error) {
  const std::string url = *path;
  for (const char c : url) {
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) {
      *error = "invalid URL '" + url + "': blanks and control characters must be percent-encoded";
      return false;
    }
  }
  FetchSettings settings;
  if (!SecondsFromEnvironment("TLETRACK_CONNECT_TIMEOUT", &settings.connect_timeout, error) ||
      !SecondsFromEnvironment("TLETRACK_TRANSFER_TIMEOUT", &settings.transfer_timeout, error)) {
    return false;
  }
  settings.max_bytes = static_cast<std::int64_t>(kElementInputLimit);  // the reader's bounds
  settings.refuse_without_sets = true;
  settings.insecure = options.insecure;
  settings.progress = ::isatty(STDERR_FILENO) == 1;

  std::string directory;
  std::string detail;
  if (!CacheDirectory(&directory, &detail)) {
    *error = "cannot keep a copy of " + url + ": " + detail;
    return false;
  }
  auto waiting = [&url, &settings] {
    // Another run is fetching the same URL; this one then uses its copy.
    if (settings.progress) {
      std::fprintf(stderr, "tletrack: waiting for another run fetching %s\n", url.c_str());
    }
  };
  const std::unique_ptr<CacheEntry> entry = CacheEntry::Open(directory, url, waiting, &detail);
  if (!entry) {
    *error = "cannot keep a copy of " + url + ": " + detail;
    return false;
  }
  const CachedCopy copy = entry->Read();
  const std::int64_t now = Now();
  if (copy.present && now >= copy.fetched && now - copy.fetched < options.max_age) {
    *path = entry->body_path();
    return true;
  }

  std::string temporary;
  int fd = -1;
  if (!entry->NewTemporary(&temporary, &fd, &detail)) {
    *error = "cannot keep a copy of " + url + ": " + detail;
    return false;
  }
  if (copy.present) {
    settings.etag = copy.etag;
    settings.last_modified = copy.last_modified;
  }
  if (options.insecure) {
    std::fprintf(stderr, "tletrack: warning: --insecure: the certificate of %s is not verified\n",
                 url.c_str());
  }
  const FetchResult fetched = FetchUrl(url, settings, fd);
  const bool synced = ::fsync(fd) == 0;
  const bool stored = ::close(fd) == 0 && synced;

  std::string cause;
  if (fetched.outcome == FetchOutcome::body && !stored) {
    cause = std::string("cannot write the download: ") + std::strerror(errno);
  } else if (fetched.outcome == FetchOutcome::body) {
    std::string reason, hint;
    const int sets = CountElementSets(temporary, &reason, &hint);
    if (sets > 0) {
      const CachedCopy fresh{true, now, fetched.etag, fetched.last_modified};
      if (!entry->Commit(temporary, fresh, &detail)) {
        ::unlink(temporary.c_str());
        *error = "cannot keep a copy of " + url + ": " + detail;
        return false;
      }
      *path = entry->body_path();
      return true;
    }
    // The reader's words may quote the answer.
    cause = PrintableServerText(sets < 0 ? "the answer is refused: " + reason
                                : IsHtml(fetched.content_type)
                                    ? "the answer is an HTML page, not element sets"
                                    : "no element sets in the answer" +
                                          (hint.empty() ? "" : ": " + hint));
  } else if (fetched.outcome == FetchOutcome::not_modified) {
    ::unlink(temporary.c_str());
    CachedCopy confirmed = copy;
    confirmed.fetched = now;
    if (!fetched.etag.empty()) confirmed.etag = fetched.etag;
    if (!fetched.last_modified.empty()) confirmed.last_modified = fetched.last_modified;
    if (!entry->Confirm(confirmed, &detail)) {
      // The copy is still good; the next run merely asks again.
      std::fprintf(stderr, "tletrack: warning: %s\n", detail.c_str());
    }
    *path = entry->body_path();
    return true;
  } else {
    cause = fetched.cause;
  }
  ::unlink(temporary.c_str());
  if (copy.present) {
    std::fprintf(stderr, "tletrack: using the copy of %s from %s: %s\n", url.c_str(),
                 IsoTime(copy.fetched).c_str(), cause.c_str());
    *path = entry->body_path();
    return true;
  }
  *error = "cannot fetch " + url + ": " + cause;
  return false;
}

}  // namespace

bool ResolveElementSource(Options* options, std::string* error) {
  if (!IsElementUrl(options->keps_file)) return true;
  const std::string url = options->keps_file;
  if (!Resolve(*options, &options->keps_file, error)) return false;
  options->keps_name = url;
  return true;
}

}  // namespace tletrack::cli
