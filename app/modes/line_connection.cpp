/*
 * Turns a HOST[:PORT] text into socket addresses and runs a non-blocking TCP connection to one of
 * them, trading raw bytes for whole text lines. A connection goes from Open through FinishOpen, or
 * through OpenWithin, which waits for both, before Send, Flush and Receive can use it. Outgoing
 * text waits in out_ until the socket takes it, and an unfinished incoming line waits in in_ for
 * the next Receive. A failed connect closes the socket, while a failed Send or Receive leaves it
 * open until Close, the next Open or the destructor.
 */
#include "modes/line_connection.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tletrack::cli {

namespace {
// One Receive reads at most this much, so that a daemon that floods the
// connection cannot keep the program from its other work.
constexpr std::size_t kMostPerReceive = 64 * 1024;

// Takes digits only, so a sign or a space fails. At most five of them keep value within 99999, far
// from overflow: "00080" gives 80, "65536" fails the range check. *port is written only on
// success.
bool ParsePort(const std::string& text, int* port) {
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 65535) return false;
  *port = value;
  return true;
}
}  // namespace

// Brackets separate an IPv6 address from its port: "[::1]:4533" gives "::1" and 4533, while
// "::1:4533" has several colons and is taken whole as the host, with default_port.
bool SplitHostPort(const std::string& text, int default_port, std::string* host, int* port,
                   std::string* error) {
  std::string port_text;
  if (!text.empty() && text[0] == '[') {
    const std::size_t close = text.find(']');
    if (close == std::string::npos || close == 1) {
      *error = "invalid address '" + text + "' (expected HOST[:PORT] or [IPv6]:PORT)";
      return false;
    }
    *host = text.substr(1, close - 1);
    const std::string rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (rest[0] != ':') {
        *error = "invalid address '" + text + "' (expected HOST[:PORT] or [IPv6]:PORT)";
        return false;
      }
      port_text = rest.substr(1);
      if (port_text.empty()) port_text = "-";  // "[::1]:" names no port
    }
  } else {
    const std::size_t colon = text.find(':');
    if (colon != std::string::npos && text.find(':', colon + 1) == std::string::npos) {
      *host = text.substr(0, colon);
      port_text = text.substr(colon + 1);
      // The dash is no digit, so ParsePort refuses "localhost:" instead of the default port being
      // used silently.
      if (port_text.empty()) port_text = "-";
    } else {
      // No colon, or several: an IPv6 literal without a port.
      *host = text;
    }
  }
  if (host->empty()) {
    *error = "invalid address '" + text + "' (no host)";
    return false;
  }
  *port = default_port;
  if (!port_text.empty() && !ParsePort(port_text, port)) {
    *error = "invalid address '" + text + "' (the port must be 1 to 65535)";
    return false;
  }
  return true;
}

bool ResolveDaemonAddress(const std::string& text, int default_port,
                          std::vector<DaemonAddress>* addresses, std::string* error) {
  std::string host;
  int port = 0;
  if (!SplitHostPort(text, default_port, &host, &port, error)) return false;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a socket type, getaddrinfo may list the same address once for each type.
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  const int status = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (status != 0 || found == nullptr) {
    *error = "cannot resolve '" + host + "': " + gai_strerror(status);
    return false;
  }
  const bool literal_ipv6 = host.find(':') != std::string::npos;
  for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    DaemonAddress address;
    // sockaddr_storage has room for an address of either IP family; the copy outlives the list
    // freed below.
    std::memcpy(&address.socket_address, entry->ai_addr, entry->ai_addrlen);
    address.length = entry->ai_addrlen;
    // All addresses of one name share this text, since it shows the host as given; an IPv6 literal
    // gets its brackets back.
    address.text = (literal_ipv6 ? "[" + host + "]" : host) + ":" + service;
    addresses->push_back(address);
  }
  freeaddrinfo(found);
  return true;
}

LineConnection::~LineConnection() { Close(); }

// Can be called repeatedly. Both buffers go with the socket, so the next connection cannot begin
// with half a line of this one.
void LineConnection::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  in_.clear();
  out_.clear();
}

LineConnection::Progress LineConnection::Open(const DaemonAddress& address, std::string* reason) {
  Close();
  fd_ = ::socket(address.socket_address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) {
    *reason = std::strerror(errno);
    return Progress::failed;
  }
  // Commands are single short lines: send each at once.
  const int one = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address.socket_address), address.length) ==
      0) {
    return Progress::done;
  }
  if (errno == EINPROGRESS) return Progress::waiting;
  *reason = std::strerror(errno);
  // Close comes after the message is made, because closing may change errno.
  Close();
  return Progress::failed;
}

// Call this once the socket has been reported writable: SO_ERROR is also 0 while a connect is
// still under way, and that would count as done.
LineConnection::Progress LineConnection::FinishOpen(std::string* reason) {
  int error = 0;
  socklen_t length = sizeof error;
  if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
  if (error == 0) return Progress::done;
  if (error == EINPROGRESS) return Progress::waiting;
  *reason = std::strerror(error);
  Close();
  return Progress::failed;
}

bool LineConnection::OpenWithin(const DaemonAddress& address, std::chrono::milliseconds timeout,
                                std::string* reason, int stop_fd) {
  Progress progress = Open(address, reason);
  // A fixed end on the steady clock: neither interrupted waits nor a change of the system time can
  // stretch the timeout.
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (progress == Progress::waiting) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      char text[64];
      std::snprintf(text, sizeof text, "no answer within %.1f s", timeout.count() / 1000.0);
      *reason = text;
      Close();
      return false;
    }
    // poll ignores a negative descriptor and leaves its revents at 0, so a stop_fd of -1 needs no
    // case of its own.
    pollfd entries[2] = {{fd_, POLLOUT, 0}, {stop_fd, POLLIN, 0}};
    const int ready = ::poll(entries, 2, static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) {
      *reason = std::strerror(errno);
      Close();
      return false;
    }
    // Looked at before the socket, so a stop wins even when the connect completes in the same
    // wait.
    if (entries[1].revents != 0) {
      *reason = "stopped";
      Close();
      return false;
    }
    // Any event counts, not just POLLOUT: a refused connect also shows as POLLERR or POLLHUP, and
    // FinishOpen fetches its reason.
    if (ready > 0 && entries[0].revents != 0) progress = FinishOpen(reason);
  }
  return progress == Progress::done;
}

bool LineConnection::Send(const std::string& line, std::string* reason) {
  out_ += line;
  out_ += '\n';
  return Flush(reason);
}

bool LineConnection::Flush(std::string* reason) {
  while (!out_.empty()) {
    // With MSG_NOSIGNAL a connection closed by the other side gives EPIPE here instead of a
    // SIGPIPE that could end the program.
    const ssize_t sent = ::send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      // A full socket is no failure: the rest stays in out_ and WantsWrite remains true.
      if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
      if (errno == EINTR) continue;
      *reason = std::strerror(errno);
      return false;
    }
    out_.erase(0, static_cast<std::size_t>(sent));
  }
  return true;
}

// When this returns false, lines completed earlier in the same call are already in *lines.
bool LineConnection::Receive(std::vector<std::string>* lines, std::string* reason) {
  char buffer[4096];
  std::size_t total = 0;
  while (total < kMostPerReceive) {
    const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
    if (got == 0) {
      *reason = "the daemon closed the connection";
      return false;
    }
    if (got < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
      if (errno == EINTR) continue;
      *reason = std::strerror(errno);
      return false;
    }
    total += static_cast<std::size_t>(got);
    for (ssize_t i = 0; i < got; ++i) {
      const char c = buffer[i];
      if (c == '\n') {
        if (!in_.empty() && in_.back() == '\r') in_.pop_back();
        // A moved-from string has no specified content, hence the clear that follows.
        lines->push_back(std::move(in_));
        in_.clear();
      } else {
        in_ += c;
        // One byte more is room for the carriage return of a CR LF line end.
        if (in_.size() > kMaxReplyLine + (c == '\r' ? 1 : 0)) {
          *reason = "a reply line longer than " + std::to_string(kMaxReplyLine) + " bytes";
          return false;
        }
      }
    }
  }
  return true;
}

}  // namespace tletrack::cli
