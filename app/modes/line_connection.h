// A TCP connection that speaks one text line at a time, as the hamlib
// daemons do: never blocking, with every reply line bounded in length.
#pragma once

#include <sys/socket.h>

#include <chrono>
#include <string>
#include <vector>

namespace tletrack::cli {

// A reply line longer than this (line end not counted) is a fault of the
// daemon, never a reason to keep reading.
constexpr std::size_t kMaxReplyLine = 1024;

struct DaemonAddress {
  std::string text;  // "127.0.0.1:4533" or "[::1]:4533", as messages show it
  sockaddr_storage socket_address{};
  socklen_t length = 0;
};

// Splits HOST[:PORT] ("[::1]:4533" for an IPv6 literal) without resolving.
// False with a message when the text is not of that form.
bool SplitHostPort(const std::string& text, int default_port, std::string* host, int* port,
                   std::string* error);

// Splits and resolves HOST[:PORT] into every address the name has (a name
// such as localhost may stand for ::1 and 127.0.0.1). Resolution happens
// here only, before a run, so that nothing later can wait on a name server.
bool ResolveDaemonAddress(const std::string& text, int default_port,
                          std::vector<DaemonAddress>* addresses, std::string* error);

class LineConnection {
 public:
  LineConnection() = default;
  ~LineConnection();
  LineConnection(const LineConnection&) = delete;
  LineConnection& operator=(const LineConnection&) = delete;

  enum class Progress { done, waiting, failed };

  // Starts to connect; `waiting` means: call FinishOpen when the socket
  // turns writable.
  Progress Open(const DaemonAddress& address, std::string* reason);
  Progress FinishOpen(std::string* reason);
  // Open and FinishOpen, waiting at most `timeout`, or until `stop_fd`
  // (when not -1) turns readable.
  bool OpenWithin(const DaemonAddress& address, std::chrono::milliseconds timeout,
                  std::string* reason, int stop_fd = -1);

  // Queues the line and its line end and writes what the socket takes.
  bool Send(const std::string& line, std::string* reason);
  // Writes more of the queue; call when the socket is writable.
  bool Flush(std::string* reason);
  bool WantsWrite() const { return !out_.empty(); }

  // Appends every complete line that has arrived (without line end). False
  // with a reason when the daemon closed the connection, on a socket error
  // or on a line longer than kMaxReplyLine.
  bool Receive(std::vector<std::string>* lines, std::string* reason);

  int fd() const { return fd_; }
  bool open() const { return fd_ >= 0; }
  void Close();

 private:
  int fd_ = -1;
  std::string in_;   // the line being received, at most kMaxReplyLine bytes
  std::string out_;  // what the socket has not taken yet
};

}  // namespace tletrack::cli
