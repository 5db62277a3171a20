#include "input/element_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tletrack::cli {

namespace {
constexpr const char* kBodySuffix = ".elements";
constexpr const char* kRecordSuffix = ".record";
constexpr const char* kLockSuffix = ".lock";
constexpr const char* kPartInfix = ".part.";

std::string SystemError(const std::string& what, const std::string& path) {
  return what + " '" + path + "': " + std::strerror(errno);
}

// mkdir -p, private to the user: the records hold the URLs.
bool MakeDirectories(const std::string& path, std::string* error) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      *error = SystemError("cannot create the cache directory", part);
      return false;
    }
    if (slash == std::string::npos) break;
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    errno = ENOTDIR;
    *error = SystemError("cannot use the cache directory", path);
    return false;
  }
  return true;
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}
}  // namespace

bool CacheDirectory(std::string* directory, std::string* error) {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg != nullptr && xdg[0] == '/') {
    *directory = std::string(xdg) + "/tletrack";
    return true;
  }
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') {
    *directory = std::string(home) + "/.cache/tletrack";
    return true;
  }
  *error = "no cache directory: neither XDG_CACHE_HOME nor HOME is set to an absolute path";
  return false;
}

std::string CacheKey(const std::string& url) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : url) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

std::unique_ptr<CacheEntry> CacheEntry::Open(const std::string& directory, const std::string& url,
                                             const std::function<void()>& waiting,
                                             std::string* error) {
  if (!MakeDirectories(directory, error)) return nullptr;
  const std::string base = directory + "/" + CacheKey(url);
  const std::string lock_path = base + kLockSuffix;
  const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    *error = SystemError("cannot open the cache lock", lock_path);
    return nullptr;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK && waiting) waiting();
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    *error = SystemError("cannot lock the cache entry", lock_path);
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<CacheEntry>(new CacheEntry(url, base, fd));
}

CacheEntry::CacheEntry(std::string url, std::string base, int lock_fd)
    : url_(std::move(url)),
      base_(std::move(base)),
      body_path_(base_ + kBodySuffix),
      lock_fd_(lock_fd) {}

CacheEntry::~CacheEntry() { ::close(lock_fd_); }  // closing releases the lock

CachedCopy CacheEntry::Read() const {
  CachedCopy copy;
  struct stat body {};
  if (::stat(body_path_.c_str(), &body) != 0 || !S_ISREG(body.st_mode)) return copy;
  std::ifstream record(base_ + kRecordSuffix);
  if (!record) {
    // Left so by a run that died between moving the body and writing its
    // record: the body is complete, its validators are lost.
    copy.present = true;
    copy.fetched = static_cast<std::int64_t>(body.st_mtime);
    return copy;
  }
  std::string url;
  for (std::string line; std::getline(record, line);) {
    const std::size_t blank = line.find(' ');
    const std::string key = line.substr(0, blank);
    const std::string value = blank == std::string::npos ? "" : line.substr(blank + 1);
    if (key == "url") {
      url = value;
    } else if (key == "fetched") {
      copy.fetched = std::strtoll(value.c_str(), nullptr, 10);
    } else if (key == "etag") {
      copy.etag = value;
    } else if (key == "last-modified") {
      copy.last_modified = value;
    }
  }
  if (url != url_) return CachedCopy{};
  copy.present = true;
  return copy;
}

bool CacheEntry::NewTemporary(std::string* path, int* fd, std::string* error) {
  // The lock is held: a part file of this entry can only be a dead run's.
  const std::string directory = base_.substr(0, base_.rfind('/'));
  const std::string prefix = base_.substr(base_.rfind('/') + 1) + kPartInfix;
  if (DIR* dir = ::opendir(directory.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0) {
        ::unlink((directory + "/" + entry->d_name).c_str());
      }
    }
    ::closedir(dir);
  }
  std::string name = base_ + kPartInfix + "XXXXXX";
  *fd = ::mkstemp(name.data());
  if (*fd < 0) {
    *error = SystemError("cannot create a file in the cache", directory);
    return false;
  }
  *path = name;
  return true;
}

bool CacheEntry::WriteRecord(const CachedCopy& copy, std::string* error) {
  std::ostringstream text;
  text << "url " << url_ << "\nfetched " << copy.fetched << "\n";
  if (!copy.etag.empty()) text << "etag " << copy.etag << "\n";
  if (!copy.last_modified.empty()) text << "last-modified " << copy.last_modified << "\n";
  const std::string record = base_ + kRecordSuffix;
  std::string temporary = base_ + kPartInfix + "record-XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    *error = SystemError("cannot create a file in the cache", record);
    return false;
  }
  const bool written = WriteAll(fd, text.str());
  if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), record.c_str()) != 0) {
    *error = SystemError("cannot write", record);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

bool CacheEntry::Commit(const std::string& temporary, const CachedCopy& copy, std::string* error) {
  // The old record goes first, so that no moment pairs the new body with
  // the old validators.
  ::unlink((base_ + kRecordSuffix).c_str());
  if (::rename(temporary.c_str(), body_path_.c_str()) != 0) {
    *error = SystemError("cannot store", body_path_);
    return false;
  }
  return WriteRecord(copy, error);
}

bool CacheEntry::Confirm(const CachedCopy& copy, std::string* error) {
  return WriteRecord(copy, error);
}

}  // namespace tletrack::cli
