#include "input/element_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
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
  // Counted, not held: a large download is not kept in memory twice.
  const ElementFilter none = [](const ZvSatelliteData&) { return false; };
  if (!LoadElementFile(path, &records, &report, reason, none)) return -1;
  *hint = report.hint;
  return static_cast<int>(report.sets);
}

HeldElementFile::~HeldElementFile() {
  if (fd_ >= 0) ::close(fd_);
}

void HeldElementFile::Hold(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

namespace {
// One open file, closed unless handed on.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int* out() {
    Reset();
    return &fd_;
  }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// The name by which the reader opens a file held open here: the same file,
// whatever has since been renamed over its name in the cache.
std::string DescriptorPath(int fd) { return "/dev/fd/" + std::to_string(fd); }

// A file for a download that is not kept: removed at once, gone with the run.
int AnonymousFile(std::string* error) {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string name =
      std::string(tmpdir != nullptr && tmpdir[0] == '/' ? tmpdir : "/tmp") + "/tletrack-XXXXXX";
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    *error = "cannot create a temporary file in '" + name.substr(0, name.rfind('/')) +
             "': " + std::strerror(errno);
    return -1;
  }
  ::unlink(name.c_str());
  return fd;
}

void Warn(const std::string& text) {
  std::fprintf(stderr, "tletrack: warning: %s\n", text.c_str());
}

// The URL in *path becomes the name of a file that holds its sets.
bool Resolve(const Options& options, HeldElementFile* held, std::string* path, std::string* error) {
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
  auto use = [held, path](Descriptor* file) {
    *path = DescriptorPath(file->get());
    held->Hold(file->Release());
    return true;
  };

  std::string directory, detail;
  std::unique_ptr<CacheEntry> entry;
  if (CacheDirectory(&directory, &detail) && PrepareCacheDirectory(directory, &detail)) {
    entry = std::make_unique<CacheEntry>(directory, url);
  } else {
    Warn("cannot keep a copy of " + url + ": " + detail);
  }
  const std::int64_t now = Now();
  auto fresh = [&options, now](const CachedCopy& copy) {
    return copy.present && now >= copy.fetched && now - copy.fetched < options.max_age;
  };

  CachedCopy copy;
  Descriptor copy_file;
  bool writable = false;
  if (entry) {
    copy = entry->Read(copy_file.out());
    if (fresh(copy)) return use(&copy_file);
    if (copy.damaged) {
      Warn("the copy of " + url + " in the cache does not match its record: fetching it again");
    }
    bool waited = false;
    auto waiting = [&] {
      waited = true;
      std::fprintf(stderr, "tletrack: waiting up to %s for another run fetching %s\n",
                   SecondsText(settings.transfer_timeout).c_str(), url.c_str());
    };
    switch (entry->TakeLock(settings.transfer_timeout, waiting, &detail)) {
      case CacheEntry::Lock::held: writable = true; break;
      case CacheEntry::Lock::timed_out:
        std::fprintf(stderr,
                     "tletrack: another run is still fetching %s: fetching without keeping a "
                     "copy\n",
                     url.c_str());
        break;
      case CacheEntry::Lock::unavailable: Warn("cannot keep a copy of " + url + ": " + detail);
    }
    if (waited) {
      // A copy stored or confirmed while this run waited is as good as one
      // it fetched itself, even for --max-age 0.
      Descriptor again_file;
      const CachedCopy again = entry->Read(again_file.out());
      const bool changed =
          !copy.present || again.sha256 != copy.sha256 || again.fetched != copy.fetched;
      if (again.present && (fresh(again) || changed)) return use(&again_file);
      if (again.present) {
        copy = again;
        *copy_file.out() = again_file.Release();
      }
    }
  }

  std::string temporary;
  Descriptor download;
  if (writable && !entry->NewTemporary(&temporary, download.out(), &detail)) {
    Warn("cannot keep a copy of " + url + ": " + detail);
    writable = false;
  }
  if (!writable) {
    *download.out() = AnonymousFile(&detail);
    if (download.get() < 0) {
      *error = "cannot fetch " + url + ": " + detail;
      return false;
    }
  }
  if (copy.present) {
    settings.etag = copy.etag;
    settings.last_modified = copy.last_modified;
  }
  if (options.insecure) {
    std::fprintf(stderr, "tletrack: warning: --insecure: the certificate of %s is not verified\n",
                 url.c_str());
  }
  const FetchResult fetched = FetchUrl(url, settings, download.get());
  const bool stored = ::fsync(download.get()) == 0;

  std::string cause;
  if (fetched.outcome == FetchOutcome::body && !stored) {
    cause = std::string("cannot write the download: ") + std::strerror(errno);
  } else if (fetched.outcome == FetchOutcome::body) {
    std::string reason, hint;
    const int sets = CountElementSets(DescriptorPath(download.get()), &reason, &hint);
    if (sets > 0) {
      if (writable) {
        CachedCopy got;
        got.present = true;
        got.fetched = now;
        got.etag = fetched.etag;
        got.last_modified = fetched.last_modified;
        if (!entry->Commit(temporary, got, &detail)) {
          ::unlink(temporary.c_str());
          // What arrived is still good for this run.
          Warn("cannot keep a copy of " + url + ": " + detail);
        }
      }
      return use(&download);
    }
    // The reader's words may quote the answer.
    cause = PrintableServerText(sets < 0 ? "the answer is refused: " + reason
                                : IsHtml(fetched.content_type)
                                    ? "the answer is an HTML page, not element sets"
                                    : "no element sets in the answer" +
                                          (hint.empty() ? "" : ": " + hint));
  } else if (fetched.outcome == FetchOutcome::not_modified) {
    if (writable) {
      ::unlink(temporary.c_str());
      CachedCopy confirmed = copy;
      confirmed.fetched = now;
      if (!fetched.etag.empty()) confirmed.etag = fetched.etag;
      if (!fetched.last_modified.empty()) confirmed.last_modified = fetched.last_modified;
      if (!entry->Confirm(confirmed, &detail)) {
        // The copy is still good; the next run merely asks again.
        Warn(detail);
      }
    }
    return use(&copy_file);
  } else {
    cause = fetched.cause;
  }
  if (writable) ::unlink(temporary.c_str());
  if (copy.present) {
    std::fprintf(stderr, "tletrack: using the copy of %s from %s: %s\n", url.c_str(),
                 IsoTime(copy.fetched).c_str(), cause.c_str());
    return use(&copy_file);
  }
  *error = "cannot fetch " + url + ": " + cause;
  return false;
}

}  // namespace

bool ResolveElementSource(Options* options, HeldElementFile* held, std::string* error) {
  if (!IsElementUrl(options->keps_file)) return true;
  const std::string url = options->keps_file;
  if (!Resolve(*options, held, &options->keps_file, error)) return false;
  options->keps_name = url;
  return true;
}

}  // namespace tletrack::cli
