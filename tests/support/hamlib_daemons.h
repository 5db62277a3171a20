// What the follow tests run beside the program: the real hamlib daemons on
// free loopback ports, a fake daemon that misbehaves on purpose, and the
// program itself started in the background.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback.h"
#include "support/run_program.h"

namespace tletrack::testing_support {

// A loopback port nobody listens on now: the kernel's pick for port 0.
inline int FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  const sockaddr_in address = LoopbackAddress(0);
  bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  const int port = PortOf(fd);
  close(fd);
  return port;
}

inline int ConnectLoopback(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = LoopbackAddress(port);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Sends `command` and reads `lines` reply lines (at most two seconds), on one
// connection.
inline std::vector<std::string> AskOnce(int port, const std::string& command, std::size_t lines) {
  std::vector<std::string> reply;
  const int fd = ConnectLoopback(port);
  if (fd < 0) return reply;
  const std::string text = command + "\n";
  if (send(fd, text.data(), text.size(), MSG_NOSIGNAL) < 0) {
    close(fd);
    return reply;
  }
  std::string partial;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (reply.size() < lines && std::chrono::steady_clock::now() < end) {
    pollfd entry{fd, POLLIN, 0};
    if (poll(&entry, 1, 100) <= 0) continue;
    char buffer[512];
    const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    for (ssize_t i = 0; i < got; ++i) {
      if (buffer[i] == '\n') {
        reply.push_back(partial);
        partial.clear();
      } else {
        partial += buffer[i];
      }
    }
  }
  close(fd);
  return reply;
}

// AskOnce, on a new connection when one breaks off without the whole reply:
// the real daemons now and then reset a fresh connection on a loaded machine.
// For queries only, which may be asked twice.
inline std::vector<std::string> Ask(int port, const std::string& command, std::size_t lines) {
  std::vector<std::string> reply;
  for (int attempt = 0; attempt < 3 && reply.size() < lines; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    reply = AskOnce(port, command, lines);
  }
  return reply;
}

// rotctld or rigctld with its dummy device (-m 1) on a loopback port.
class HamlibDaemon {
 public:
  HamlibDaemon(const std::string& program, int port) : program_(program), port_(port) { Start(); }
  ~HamlibDaemon() { Kill(); }
  HamlibDaemon(const HamlibDaemon&) = delete;
  HamlibDaemon& operator=(const HamlibDaemon&) = delete;

  void Start() {
    pid_ = fork();
    if (pid_ == 0) {
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      const std::string port = std::to_string(port_);
      execlp(program_.c_str(), program_.c_str(), "-m", "1", "-T", "127.0.0.1", "-t", port.c_str(),
             static_cast<char*>(nullptr));
      _exit(127);
    }
    // Ready once it accepts a connection (a few seconds at most).
    for (int i = 0; i < 100; ++i) {
      const int fd = ConnectLoopback(port_);
      if (fd >= 0) {
        close(fd);
        return;
      }
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << program_ << " did not start on port " << port_
                  << " (scripts/install-deps.sh installs libhamlib-utils)";
  }

  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  int port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  std::string program_;
  int port_;
  pid_t pid_ = -1;
};

// A daemon written for the test: `answer` gets each line received and
// returns what to send back (nothing, garbage, an endless line...).
class FakeDaemon {
 public:
  using Answer = std::function<std::string(const std::string& line)>;

  explicit FakeDaemon(Answer answer) : answer_(std::move(answer)) {
    listener_ = ListenOnLoopback(0, 8);
    port_ = PortOf(listener_);
    thread_ = std::thread([this] { Serve(); });
  }
  ~FakeDaemon() {
    stop_ = true;
    thread_.join();
    close(listener_);
  }
  FakeDaemon(const FakeDaemon&) = delete;
  FakeDaemon& operator=(const FakeDaemon&) = delete;

  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  std::vector<std::string> received() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }
  int connections() const { return connections_; }
  // Connections that the client closed.
  int closed_by_client() const { return closed_by_client_; }

 private:
  void Serve() {
    std::vector<int> clients;
    std::vector<std::string> partial;
    while (!stop_) {
      std::vector<pollfd> entries = {{listener_, POLLIN, 0}};
      for (int fd : clients) entries.push_back({fd, POLLIN, 0});
      if (poll(entries.data(), entries.size(), 20) <= 0) continue;
      if (entries[0].revents & POLLIN) {
        const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
          clients.push_back(fd);
          partial.emplace_back();
          ++connections_;
        }
      }
      for (std::size_t i = 1; i < entries.size(); ++i) {
        if (!(entries[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const std::size_t c = i - 1;
        char buffer[512];
        const ssize_t got = recv(clients[c], buffer, sizeof buffer, 0);
        if (got <= 0) {
          ++closed_by_client_;
          close(clients[c]);
          clients[c] = -1;
          continue;
        }
        for (ssize_t k = 0; k < got; ++k) {
          if (buffer[k] != '\n') {
            partial[c] += buffer[k];
            continue;
          }
          const std::string line = partial[c];
          partial[c].clear();
          {
            std::lock_guard<std::mutex> lock(mutex_);
            received_.push_back(line);
          }
          const std::string reply = answer_(line);
          // Sent as far as the client takes it: a client that stops
          // reading must not stop this thread.
          for (std::size_t sent = 0; sent < reply.size() && !stop_;) {
            const ssize_t n = send(clients[c], reply.data() + sent, reply.size() - sent,
                                   MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
              sent += static_cast<std::size_t>(n);
            } else if (errno == EAGAIN) {
              pollfd out{clients[c], POLLOUT, 0};
              if (poll(&out, 1, 20) == 0 && stop_) break;
              if (out.revents & (POLLERR | POLLHUP)) break;
            } else {
              break;
            }
          }
        }
      }
      for (std::size_t c = clients.size(); c-- > 0;) {
        if (clients[c] < 0) {
          clients.erase(clients.begin() + static_cast<long>(c));
          partial.erase(partial.begin() + static_cast<long>(c));
        }
      }
    }
    for (int fd : clients) close(fd);
  }

  Answer answer_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::atomic<int> closed_by_client_{0};
  mutable std::mutex mutex_;
  std::vector<std::string> received_;
};

// Stands between the program and a daemon on `upstream_port`, passing
// everything both ways and noting each line the program sends.
class LoggingProxy {
 public:
  explicit LoggingProxy(int upstream_port) : upstream_port_(upstream_port) {
    listener_ = ListenOnLoopback(0, 8);
    port_ = PortOf(listener_);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoggingProxy() {
    stop_ = true;
    thread_.join();
    close(listener_);
  }
  LoggingProxy(const LoggingProxy&) = delete;
  LoggingProxy& operator=(const LoggingProxy&) = delete;

  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  std::vector<std::string> received() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }

 private:
  struct Pair {
    int client, daemon;
    std::string partial;
  };

  static bool Pass(int from, int to, std::string* text) {
    char buffer[4096];
    const ssize_t got = recv(from, buffer, sizeof buffer, 0);
    if (got <= 0) return false;
    if (text) text->append(buffer, static_cast<std::size_t>(got));
    for (ssize_t sent = 0; sent < got;) {
      const ssize_t n = send(to, buffer + sent, static_cast<std::size_t>(got - sent), MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += n;
    }
    return true;
  }

  void Serve() {
    std::vector<Pair> pairs;
    while (!stop_) {
      std::vector<pollfd> entries = {{listener_, POLLIN, 0}};
      for (const Pair& pair : pairs) {
        entries.push_back({pair.client, POLLIN, 0});
        entries.push_back({pair.daemon, POLLIN, 0});
      }
      if (poll(entries.data(), entries.size(), 20) <= 0) continue;
      if (entries[0].revents & POLLIN) {
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        const int daemon = client >= 0 ? ConnectLoopback(upstream_port_) : -1;
        if (daemon >= 0) {
          pairs.push_back({client, daemon, {}});
        } else if (client >= 0) {
          close(client);
        }
      }
      for (std::size_t i = 0; i + 1 < entries.size(); i += 2) {
        Pair& pair = pairs[i / 2];
        bool open = true;
        if (entries[i + 1].revents & (POLLIN | POLLHUP | POLLERR)) {
          open = Pass(pair.client, pair.daemon, &pair.partial);
          for (std::size_t end; (end = pair.partial.find('\n')) != std::string::npos;) {
            std::lock_guard<std::mutex> lock(mutex_);
            received_.push_back(pair.partial.substr(0, end));
            pair.partial.erase(0, end + 1);
          }
        }
        if (open && (entries[i + 2].revents & (POLLIN | POLLHUP | POLLERR))) {
          open = Pass(pair.daemon, pair.client, nullptr);
        }
        if (!open) {
          close(pair.client);
          close(pair.daemon);
          pair.client = -1;
        }
      }
      pairs.erase(std::remove_if(pairs.begin(), pairs.end(),
                                 [](const Pair& pair) { return pair.client < 0; }),
                  pairs.end());
    }
    for (const Pair& pair : pairs) {
      close(pair.client);
      close(pair.daemon);
    }
  }

  int upstream_port_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> received_;
};

// The program started in the background, its output going to files.
class StartedProgram {
 public:
  explicit StartedProgram(const std::vector<std::string>& args) {
    static int counter = 0;
    base_ = ::testing::TempDir() + "tletrack_started_" + std::to_string(getpid()) + "_" +
            std::to_string(++counter);
    pid_ = fork();
    if (pid_ == 0) {
      const int in = open("/dev/null", O_RDONLY);
      const int out = open((base_ + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = open((base_ + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(in, 0);
      dup2(out, 1);
      dup2(err, 2);
      std::vector<std::string> copies = args;
      std::string program = TLETRACK_EXE;
      std::vector<char*> argv = {program.data()};
      for (std::string& a : copies) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
  }
  ~StartedProgram() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    std::remove((base_ + ".out").c_str());
    std::remove((base_ + ".err").c_str());
  }
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  std::string out() const { return Slurp(base_ + ".out"); }
  void Signal(int signal) const { kill(pid_, signal); }
  pid_t pid() const { return pid_; }

  // Waits until the output holds `count` lines, at most `limit`.
  bool WaitForLines(std::size_t count, std::chrono::seconds limit) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (Lines(out()).size() >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // The result once the program has ended; status -1 when it had to be
  // killed after `limit` (a hang).
  ProgramResult Wait(std::chrono::seconds limit) {
    ProgramResult result;
    const auto end = std::chrono::steady_clock::now() + limit;
    int wstatus = 0;
    pid_t done = 0;
    while ((done = waitpid(pid_, &wstatus, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (done == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &wstatus, 0);
      result.status = -1;
    } else {
      result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    }
    pid_ = -1;
    result.out = Slurp(base_ + ".out");
    result.err = Slurp(base_ + ".err");
    return result;
  }

 private:
  std::string base_;
  pid_t pid_ = -1;
};

}  // namespace tletrack::testing_support
