// A small HTTP/1.1 server on 127.0.0.1 for tests of the program's fetching:
// each request is answered by a handler that the test sets, which may also
// cut the body, send it slowly or never answer at all.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/loopback.h"

namespace tletrack::testing_support {

struct HttpRequest {
  std::string method;
  std::string target;
  std::map<std::string, std::string> headers;  // names in lower case

  std::string Header(const std::string& name) const {
    const auto found = headers.find(name);
    return found == headers.end() ? "" : found->second;
  }
};

struct HttpReply {
  int status = 200;
  std::string reason = "OK";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  bool hang = false;                          // accept, read the request, never answer
  std::size_t cut_after = std::string::npos;  // send this much of the body, then close
  int pieces = 1;                             // the body in this many writes...
  int pause_ms = 0;                           // ...with this pause before each
  bool no_length = false;                     // no Content-Length: the close ends the body
};

class LoopbackHttpServer {
 public:
  using Handler = std::function<HttpReply(const HttpRequest&)>;

  explicit LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = ListenOnLoopback(0, 16);
    port_ = listener_ < 0 ? 0 : PortOf(listener_);
    if (port_ == 0 || ::pipe2(stop_pipe_, O_CLOEXEC) != 0) {
      throw std::runtime_error("cannot start the loopback server");
    }
    acceptor_ = std::thread([this] { AcceptLoop(); });
  }

  ~LoopbackHttpServer() { Stop(); }
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  // Closes the port (later connections are refused) and ends every answer.
  void Stop() {
    if (stopped_.exchange(true)) return;
    const char byte = 0;
    (void)!::write(stop_pipe_[1], &byte, 1);
    acceptor_.join();
    std::vector<std::thread> workers;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      workers.swap(workers_);
    }
    for (std::thread& worker : workers) worker.join();
    ::close(listener_);
    ::close(stop_pipe_[0]);
    ::close(stop_pipe_[1]);
  }

  int port() const { return port_; }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  void SetHandler(Handler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    handler_ = std::move(handler);
  }

  std::vector<HttpRequest> Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

 private:
  void AcceptLoop() {
    for (;;) {
      pollfd fds[2] = {{listener_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents != 0) return;
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      std::lock_guard<std::mutex> lock(mutex_);
      workers_.emplace_back([this, client] {
        Serve(client);
        ::close(client);
      });
    }
  }

  // Waits up to `ms` (forever when negative) unless the server stops. False when stopping.
  bool Pause(int ms) const {
    pollfd fd = {stop_pipe_[0], POLLIN, 0};
    return ::poll(&fd, 1, ms) == 0;
  }

  bool Send(int client, const std::string& text) const {
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::send(client, text.data() + done, text.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  void Serve(int client) {
    std::string received;
    char buffer[4096];
    while (received.find("\r\n\r\n") == std::string::npos) {
      pollfd fds[2] = {{client, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0 || fds[1].revents != 0) return;
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      received.append(buffer, static_cast<std::size_t>(n));
    }
    HttpRequest request = Parse(received.substr(0, received.find("\r\n\r\n")));
    Handler handler;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(request);
      handler = handler_;
    }
    const HttpReply reply = handler(request);
    if (reply.hang) {
      Pause(-1);
      return;
    }
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason + "\r\n";
    for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
    const bool has_body = reply.status != 304 && reply.status != 204;
    if (has_body && !reply.no_length) {
      head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    if (!Send(client, head) || !has_body) return;
    const std::string body = reply.body.substr(0, reply.cut_after);
    const std::size_t piece = body.size() / static_cast<std::size_t>(reply.pieces) + 1;
    for (std::size_t at = 0; at < body.size(); at += piece) {
      if (reply.pause_ms > 0 && !Pause(reply.pause_ms)) return;
      if (!Send(client, body.substr(at, piece))) return;
    }
  }

  static HttpRequest Parse(const std::string& head) {
    HttpRequest request;
    std::size_t line_end = head.find("\r\n");
    const std::string first = head.substr(0, line_end);
    const std::size_t blank = first.find(' ');
    request.method = first.substr(0, blank);
    request.target = first.substr(blank + 1, first.find(' ', blank + 1) - blank - 1);
    while (line_end != std::string::npos) {
      const std::size_t start = line_end + 2;
      line_end = head.find("\r\n", start);
      const std::string line = head.substr(start, line_end - start);
      const std::size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::string name = line.substr(0, colon);
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      std::size_t value = colon + 1;
      while (value < line.size() && line[value] == ' ') ++value;
      request.headers[name] = line.substr(value);
    }
    return request;
  }

  Handler handler_;
  int listener_ = -1;
  int stop_pipe_[2] = {-1, -1};
  int port_ = 0;
  std::atomic<bool> stopped_{false};
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::vector<std::thread> workers_;
  std::vector<HttpRequest> requests_;
};

// A port on 127.0.0.1 whose queue of connections waiting to be accepted is
// full: a new connection is neither made nor refused.
class FullListenQueue {
 public:
  explicit FullListenQueue(int port) {
    listener_ = ListenOnLoopback(port, 0);
    if (listener_ < 0) throw std::runtime_error("cannot listen on the port");
    const sockaddr_in address = LoopbackAddress(port);
    // The queue holds one more than its length; a few more make sure.
    for (int i = 0; i < 4; ++i) {
      const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      (void)::connect(filler, reinterpret_cast<const sockaddr*>(&address), sizeof address);
      fillers_.push_back(filler);
    }
  }
  ~FullListenQueue() {
    for (const int filler : fillers_) ::close(filler);
    ::close(listener_);
  }
  FullListenQueue(const FullListenQueue&) = delete;
  FullListenQueue& operator=(const FullListenQueue&) = delete;

 private:
  int listener_ = -1;
  std::vector<int> fillers_;
};

}  // namespace tletrack::testing_support
