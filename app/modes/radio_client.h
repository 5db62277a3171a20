// The radio behind rigctld: its mode (M, and X for the transmit side with
// an uplink, once), the receive frequency (F) and, with an uplink, split
// operation (S 1 VFOB, once) and the transmit frequency (I), each sent only
// when it has changed by a hertz or more.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "modes/daemon_link.h"

namespace tletrack::cli {

constexpr int kRigctldPort = 4532;

class RadioClient : public DaemonProtocol {
 public:
  // `mode`: hamlib's name of the mode to set (FM, USB...); empty: none.
  explicit RadioClient(std::string mode = {}) : mode_(std::move(mode)) {}

  // The frequencies to be on now, whole Hz; none leaves that one alone.
  void Tune(std::optional<long long> downlink, std::optional<long long> uplink);

  void Restart() override;
  std::optional<Request> NextRequest() override;
  bool Answered(const Request& request, int code, const std::vector<std::string>& values) override;

 private:
  enum Tag { kDownlink = 1, kSplit, kUplink, kMode, kTransmitMode };

  std::string mode_;
  bool mode_sent_ = false, transmit_mode_sent_ = false;

  std::optional<long long> downlink_, uplink_;            // wanted
  std::optional<long long> sent_downlink_, sent_uplink_;  // as last sent
  bool split_sent_ = false;
};

}  // namespace tletrack::cli
