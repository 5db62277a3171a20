// One HTTP or HTTPS transfer of an element file into an open file, with the
// limits a client of the public sources should keep.
#pragma once

#include <cstdint>
#include <string>

namespace tletrack::cli {

// True for text that starts with http:// or https:// (any case).
bool IsElementUrl(const std::string& text);

struct FetchSettings {
  double connect_timeout = 10;   // seconds
  double transfer_timeout = 60;  // seconds, the whole transfer
  std::int64_t max_bytes = 0;    // a longer body is cut off and refused
  // A body is cut off and refused as soon as it passes kElementSearchLimit
  // bytes without an element set in them, as the reader would refuse it.
  bool refuse_without_sets = false;
  int max_redirects = 5;
  bool insecure = false;  // certificates not verified
  bool progress = false;  // show progress on standard error after a second
  // Validators of a copy already held, sent so that the server may answer 304.
  std::string etag;
  std::string last_modified;
};

enum class FetchOutcome { body, not_modified, fault };

struct FetchResult {
  FetchOutcome outcome = FetchOutcome::fault;
  std::string cause;  // for a fault: what went wrong, one line of printable text
  std::string etag;   // validators of the answer
  std::string last_modified;
  std::string content_type;
  std::int64_t bytes = 0;
};

// GETs `url`, writing a 2xx body to `fd`. Only http and https are spoken,
// also after a redirect.
FetchResult FetchUrl(const std::string& url, const FetchSettings& settings, int fd);

// Text a server sent, made safe for a terminal: every byte outside
// printable ASCII (controls and escapes, C1 controls, other bytes) is a '?'.
std::string PrintableServerText(const std::string& text);

// "2 s", "0.0004 s": durations in messages.
std::string SecondsText(double seconds);

// "1.5 MiB", "200 bytes": sizes in messages and progress.
std::string ByteText(double bytes);

}  // namespace tletrack::cli
