#include "input/element_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

namespace tletrack::cli {

namespace {
constexpr const char* kBodySuffix = ".elements";
constexpr const char* kRecordSuffix = ".record";
constexpr const char* kLockSuffix = ".lock";
constexpr const char* kPartInfix = ".part.";
constexpr std::size_t kRecordLimit = 64 * 1024;  // a record is a few lines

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

// The whole of a small file that is no symbolic link; false when there is
// none or it is too long to be a record.
bool ReadSmallFile(const std::string& path, std::string* text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            static_cast<std::size_t>(info.st_size) <= kRecordLimit;
  char buffer[4096];
  while (ok) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    text->append(buffer, static_cast<std::size_t>(n));
    ok = text->size() <= kRecordLimit;
  }
  ::close(fd);
  return ok;
}

struct DigestDeleter {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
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

std::string CacheFolderProblem(const struct stat& folder, uid_t user) {
  if (!S_ISDIR(folder.st_mode)) return "is not a directory";
  if (folder.st_uid != user) return "belongs to another user";
  if ((folder.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return "may be written by users other than its owner (chmod go-w mends that)";
  }
  return "";
}

bool PrepareCacheDirectory(const std::string& directory, std::string* error) {
  if (!MakeDirectories(directory, error)) return false;
  struct stat info {};
  if (::stat(directory.c_str(), &info) != 0) {
    *error = SystemError("cannot use the cache directory", directory);
    return false;
  }
  const std::string problem = CacheFolderProblem(info, ::geteuid());
  if (!problem.empty()) {
    *error = "the cache directory '" + directory + "' " + problem;
    return false;
  }
  return true;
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

bool HashFile(int fd, std::int64_t* size, std::string* sha256) {
  const std::unique_ptr<EVP_MD_CTX, DigestDeleter> context(EVP_MD_CTX_new());
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return false;
  std::unique_ptr<unsigned char[]> buffer(new unsigned char[1 << 16]);
  *size = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buffer.get(), 1 << 16);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    if (EVP_DigestUpdate(context.get(), buffer.get(), static_cast<std::size_t>(n)) != 1) {
      return false;
    }
    *size += n;
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return false;
  sha256->clear();
  for (unsigned int i = 0; i < length; ++i) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", digest[i]);
    *sha256 += hex;
  }
  return true;
}

CacheEntry::CacheEntry(const std::string& directory, const std::string& url)
    : url_(url), base_(directory + "/" + CacheKey(url)), body_path_(base_ + kBodySuffix) {}

CacheEntry::~CacheEntry() {
  if (lock_fd_ >= 0) ::close(lock_fd_);  // closing releases the lock
}

CacheEntry::Lock CacheEntry::TakeLock(double seconds, const std::function<void()>& waiting,
                                      std::string* error) {
  const std::string lock_path = base_ + kLockSuffix;
  int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    // A folder the user may only read: a lock file already there still
    // keeps the turns, and flock needs no write access.
    fd = ::open(lock_path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  }
  if (fd < 0) {
    *error = SystemError("cannot open the cache lock", lock_path);
    return Lock::unavailable;
  }
  auto try_lock = [fd] {
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EINTR) return false;
    }
    return true;
  };
  if (try_lock()) {
    lock_fd_ = fd;
    return Lock::held;
  }
  if (errno != EWOULDBLOCK) {
    *error = SystemError("cannot lock the cache entry", lock_path);
    ::close(fd);
    return Lock::unavailable;
  }
  if (waiting) waiting();
  // Polled rather than blocked on: a lock held by a stopped or stuck run
  // must not hold this one longer than its own timeout.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (try_lock()) {
      lock_fd_ = fd;
      return Lock::held;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
  }
  ::close(fd);
  return Lock::timed_out;
}

CachedCopy CacheEntry::Read(int* body_fd) const {
  CachedCopy copy;
  struct stat link {};
  if (::lstat(body_path_.c_str(), &link) != 0) return copy;
  std::string text;
  if (!ReadSmallFile(base_ + kRecordSuffix, &text)) {
    // A body without its record has nothing to be checked against.
    copy.damaged = true;
    return copy;
  }
  std::string url;
  std::istringstream record(text);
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
    } else if (key == "size") {
      copy.size = std::strtoll(value.c_str(), nullptr, 10);
    } else if (key == "sha256") {
      copy.sha256 = value;
    }
  }
  // Another URL's, or written before copies were checked: no copy, and
  // nothing to warn about.
  if (url != url_ || copy.sha256.empty()) return CachedCopy{};
  // Not followed if it is a link, not waited on if it is a FIFO.
  const int fd = ::open(body_path_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat body {};
  std::int64_t size = 0;
  std::string sha256;
  const bool matches = fd >= 0 && ::fstat(fd, &body) == 0 && S_ISREG(body.st_mode) &&
                       body.st_size == copy.size && HashFile(fd, &size, &sha256) &&
                       size == copy.size && sha256 == copy.sha256 && ::lseek(fd, 0, SEEK_SET) == 0;
  if (!matches) {
    if (fd >= 0) ::close(fd);
    CachedCopy damaged;
    damaged.damaged = true;
    return damaged;
  }
  copy.present = true;
  if (body_fd != nullptr) {
    *body_fd = fd;
  } else {
    ::close(fd);
  }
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
  *fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (*fd < 0) {
    *error = SystemError("cannot create a file in the cache", directory);
    return false;
  }
  *path = name;
  return true;
}

bool CacheEntry::WriteRecord(const CachedCopy& copy, std::string* temporary, std::string* error) {
  std::ostringstream text;
  text << "url " << url_ << "\nfetched " << copy.fetched << "\nsize " << copy.size << "\nsha256 "
       << copy.sha256 << "\n";
  if (!copy.etag.empty()) text << "etag " << copy.etag << "\n";
  if (!copy.last_modified.empty()) text << "last-modified " << copy.last_modified << "\n";
  *temporary = base_ + kPartInfix + "record-XXXXXX";
  const int fd = ::mkostemp(temporary->data(), O_CLOEXEC);
  if (fd < 0) {
    *error = SystemError("cannot create a file in the cache", base_ + kRecordSuffix);
    return false;
  }
  const bool written = WriteAll(fd, text.str()) && ::fsync(fd) == 0;
  if (::close(fd) != 0 || !written) {
    *error = SystemError("cannot write", base_ + kRecordSuffix);
    ::unlink(temporary->c_str());
    return false;
  }
  return true;
}

bool CacheEntry::Commit(const std::string& temporary, const CachedCopy& copy, std::string* error) {
  CachedCopy checked = copy;
  const int fd = ::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  const bool hashed = fd >= 0 && HashFile(fd, &checked.size, &checked.sha256);
  if (fd >= 0) ::close(fd);
  if (!hashed) {
    *error = SystemError("cannot read", temporary);
    return false;
  }
  std::string record;
  if (!WriteRecord(checked, &record, error)) return false;
  // Between the two renames the body and the record disagree, which a
  // reader takes for a damaged copy: never the new body with old validators.
  if (::rename(temporary.c_str(), body_path_.c_str()) != 0) {
    *error = SystemError("cannot store", body_path_);
    ::unlink(record.c_str());
    return false;
  }
  if (::rename(record.c_str(), (base_ + kRecordSuffix).c_str()) != 0) {
    *error = SystemError("cannot write", base_ + kRecordSuffix);
    ::unlink(record.c_str());
    return false;
  }
  return true;
}

bool CacheEntry::Confirm(const CachedCopy& copy, std::string* error) {
  std::string record;
  if (!WriteRecord(copy, &record, error)) return false;
  if (::rename(record.c_str(), (base_ + kRecordSuffix).c_str()) != 0) {
    *error = SystemError("cannot write", base_ + kRecordSuffix);
    ::unlink(record.c_str());
    return false;
  }
  return true;
}

}  // namespace tletrack::cli
