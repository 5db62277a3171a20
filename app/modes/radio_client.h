// The radio behind rigctld: the receive frequency (F) and, with an uplink,
// split operation (S 1 VFOB, once) and the transmit frequency (I), each sent
// only when it has changed by a hertz or more.
#pragma once

#include <optional>
#include <vector>

#include "modes/daemon_link.h"

namespace tletrack::cli {

constexpr int kRigctldPort = 4532;

class RadioClient : public DaemonProtocol {
 public:
  // The frequencies to be on now, whole Hz; none leaves that one alone.
  void Tune(std::optional<long long> downlink, std::optional<long long> uplink);

  void Restart() override;
  std::optional<Request> NextRequest() override;
  bool Answered(const Request& request, int code, const std::vector<std::string>& values) override;

 private:
  enum Tag { kDownlink = 1, kSplit, kUplink };

  std::optional<long long> downlink_, uplink_;            // wanted
  std::optional<long long> sent_downlink_, sent_uplink_;  // as last sent
  bool split_sent_ = false;
};

}  // namespace tletrack::cli
