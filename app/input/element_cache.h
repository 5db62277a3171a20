// The copies of element files fetched from the network: one per URL under
// $XDG_CACHE_HOME/tletrack/ (default ~/.cache/tletrack/), named by a hash of
// the URL, replaced only by a complete body that a caller has checked, and
// recorded with its size and SHA-256 so that a copy changed since is known.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tletrack::cli {

// What is known of the copy of one URL.
struct CachedCopy {
  bool present = false;      // a body that matches its record of this URL
  std::int64_t fetched = 0;  // clock seconds when the server last gave or confirmed it
  std::string etag;          // validators the server sent with it, empty when none
  std::string last_modified;
  std::int64_t size = 0;  // of the body, as recorded
  std::string sha256;     // of the body, 64 hexadecimal digits, as recorded
  bool damaged = false;   // a body that does not match its record, or has none
};

// $XDG_CACHE_HOME/tletrack when that is an absolute path, else
// $HOME/.cache/tletrack. False with a message when neither is set.
bool CacheDirectory(std::string* directory, std::string* error);

// Why a folder with these attributes may not hold the cache of `user`
// ("belongs to another user"), empty when it may: the copies are trusted,
// so only the user may write there.
std::string CacheFolderProblem(const struct stat& folder, uid_t user);

// Creates the directory when missing, private to the user, and checks it
// as above. False with a message when it cannot be used.
bool PrepareCacheDirectory(const std::string& directory, std::string* error);

// 16 hexadecimal digits of a 64-bit FNV-1a hash of the URL's text: the file
// name never comes from the URL or the server.
std::string CacheKey(const std::string& url);

// Size and SHA-256 (hexadecimal) of what `fd` holds from its position on.
bool HashFile(int fd, std::int64_t* size, std::string* sha256);

// One URL's entry. Reading needs no lock (every change is a rename and the
// record tells a stale pairing); writing is done under the entry's
// exclusive lock, so that runs at the same time take turns.
class CacheEntry {
 public:
  CacheEntry(const std::string& directory, const std::string& url);
  ~CacheEntry();  // releases the lock
  CacheEntry(const CacheEntry&) = delete;
  CacheEntry& operator=(const CacheEntry&) = delete;

  enum class Lock { held, timed_out, unavailable };
  // Takes the lock, waiting at most `seconds` and calling `waiting` first
  // when another run holds it. unavailable (with a message) when the lock
  // file cannot be opened, as in a folder the user may not write.
  Lock TakeLock(double seconds, const std::function<void()>& waiting, std::string* error);

  // The file name of the body.
  const std::string& body_path() const { return body_path_; }

  // The stored copy: absent when there is no body or its record is of
  // another URL of the same hash or carries no size and hash; damaged when
  // the body has no record, is a symbolic link or differs from its record
  // in size or hash. For a present copy, with
  // body_fd, the body opened for reading (the caller closes it): what was
  // checked is what is read, whatever replaces the file later.
  CachedCopy Read(int* body_fd = nullptr) const;

  // A new empty file beside the entry for a download, open for reading and
  // writing on *fd. Leftovers of runs that died on this URL are removed
  // first. Only with the lock held.
  bool NewTemporary(std::string* path, int* fd, std::string* error);

  // Moves a complete, checked download into place with its record, whose
  // size and hash are taken from the file. Only with the lock held.
  bool Commit(const std::string& temporary, const CachedCopy& copy, std::string* error);

  // Rewrites the record only: the server confirmed the body (304).
  bool Confirm(const CachedCopy& copy, std::string* error);

 private:
  bool WriteRecord(const CachedCopy& copy, std::string* temporary, std::string* error);

  std::string url_;
  std::string base_;  // directory/key
  std::string body_path_;
  int lock_fd_ = -1;
};

}  // namespace tletrack::cli
