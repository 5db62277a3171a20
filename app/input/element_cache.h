// The copies of element files fetched from the network: one per URL under
// $XDG_CACHE_HOME/tletrack/ (default ~/.cache/tletrack/), named by a hash of
// the URL, and replaced only by a complete body that a caller has checked.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tletrack::cli {

// What is known of the copy of one URL.
struct CachedCopy {
  bool present = false;
  std::int64_t fetched = 0;  // clock seconds when the server last gave or confirmed it
  std::string etag;          // validators the server sent with it, empty when none
  std::string last_modified;
};

// $XDG_CACHE_HOME/tletrack when that is an absolute path, else
// $HOME/.cache/tletrack. False with a message when neither is set.
bool CacheDirectory(std::string* directory, std::string* error);

// 16 hexadecimal digits of a 64-bit FNV-1a hash of the URL's text: the file
// name never comes from the URL or the server.
std::string CacheKey(const std::string& url);

// One URL's entry, held under an exclusive lock so that runs at the same time
// take turns: the second finds what the first stored.
class CacheEntry {
 public:
  // Creates the directory when missing and waits for the URL's lock,
  // calling `waiting` first when another run holds it. Null with a message
  // when the directory or the lock cannot be had.
  static std::unique_ptr<CacheEntry> Open(const std::string& directory, const std::string& url,
                                          const std::function<void()>& waiting, std::string* error);
  ~CacheEntry();
  CacheEntry(const CacheEntry&) = delete;
  CacheEntry& operator=(const CacheEntry&) = delete;

  // The file the element reader is given.
  const std::string& body_path() const { return body_path_; }

  // The stored copy; absent when there is no body or it belongs to another
  // URL of the same hash. A body without its record counts from its time.
  CachedCopy Read() const;

  // A new empty file beside the entry for a download, open for writing on
  // *fd. Leftovers of runs that died on this URL are removed first.
  bool NewTemporary(std::string* path, int* fd, std::string* error);

  // Moves a complete, checked download into place with its record.
  bool Commit(const std::string& temporary, const CachedCopy& copy, std::string* error);

  // Rewrites the record only: the server confirmed the body (304).
  bool Confirm(const CachedCopy& copy, std::string* error);

 private:
  CacheEntry(std::string url, std::string base, int lock_fd);
  bool WriteRecord(const CachedCopy& copy, std::string* error);

  std::string url_;
  std::string base_;  // directory/key
  std::string body_path_;
  int lock_fd_;
};

}  // namespace tletrack::cli
