// A detached tmux session of its own server, for running the display on a
// real terminal: keys in, screen text out. The server goes with the guard.
#pragma once

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "run_program.h"
#include "temp_file.h"

namespace tletrack::testing_support {

inline bool TmuxInstalled() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// Standard output of a shell command.
inline std::string Output(const std::string& command) {
  std::string text;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
      text.append(buffer.data(), n);
    pclose(pipe);
  }
  return text;
}

inline std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

class TmuxSession {
 public:
  // Runs `command` (a program and its words, redirections allowed) from
  // `directory` in a new session. Once it ends, its exit status goes to a
  // file, the pane shows "PROMPT-BACK" and stays open.
  TmuxSession(const std::string& directory, const std::string& command, int columns = 80,
              int rows = 25) {
    static int counter = 0;
    socket_ = "tletrack_test_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    script_ = std::make_unique<TempFile>(
        // Ctrl-C and Ctrl-\ reach the whole foreground group: the script must
        // outlive them.
        "trap true INT QUIT\ncd " + Quoted(directory) + "\n" + "sh -c 'echo $$ > " + pid_.path() +
            "; exec \"$0\" \"$@\"' " + command + "\n" + "echo EXIT=$? > " + exit_.path() +
            "\necho PROMPT-BACK\nexec sleep 600\n",
        ".sh");
    std::remove(exit_.path().c_str());
    std::remove(pid_.path().c_str());
    Tmux("new-session -d -s main -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
         " " + Quoted("sh " + script_->path()));
  }
  ~TmuxSession() { Tmux("kill-server"); }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  std::string Tmux(const std::string& arguments) const {
    return Output("tmux -L " + socket_ + " -f /dev/null " + arguments + " 2>&1");
  }

  // The screen, one string per row (row 1 first), trailing blanks dropped.
  std::vector<std::string> Screen() const {
    std::vector<std::string> rows;
    std::istringstream in(Tmux("capture-pane -p -t main"));
    for (std::string row; std::getline(in, row);) rows.push_back(row);
    return rows;
  }
  std::string Row(int row) const {
    const std::vector<std::string> rows = Screen();
    return row >= 1 && row <= static_cast<int>(rows.size())
               ? rows[static_cast<std::size_t>(row - 1)]
               : std::string();
  }

  // Polls the screen until `ok` holds, up to 10 s.
  bool WaitFor(const std::function<bool(const std::vector<std::string>&)>& ok) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (ok(Screen())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return ok(Screen());
  }
  bool WaitForRow(int row, const std::string& text) const {
    return WaitFor([&](const std::vector<std::string>& rows) {
      return row <= static_cast<int>(rows.size()) &&
             rows[static_cast<std::size_t>(row - 1)].find(text) != std::string::npos;
    });
  }

  void Keys(const std::string& keys) const { Tmux("send-keys -t main " + keys); }
  std::string Query(const std::string& format) const {
    std::string value = Tmux("display-message -p -t main " + Quoted(format));
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }

  // "EXIT=status" once the command has ended, polled up to 10 s.
  std::string ExitLine() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      std::string text = Slurp(exit_.path());
      if (!text.empty() || std::chrono::steady_clock::now() >= deadline) {
        while (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  std::string Pid() const {
    std::string pid = Slurp(pid_.path());
    while (!pid.empty() && pid.back() == '\n') pid.pop_back();
    return pid;
  }

 private:
  std::string socket_;
  TempFile exit_{"", ".exit"};
  TempFile pid_{"", ".pid"};
  std::unique_ptr<TempFile> script_;
};

}  // namespace tletrack::testing_support
