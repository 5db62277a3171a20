#include "modes/radio_client.h"

#include <string>

namespace tletrack::cli {

void RadioClient::Tune(std::optional<long long> downlink, std::optional<long long> uplink) {
  downlink_ = downlink;
  uplink_ = uplink;
}

void RadioClient::Restart() {
  // A restarted daemon knows none of what was set before.
  sent_downlink_.reset();
  sent_uplink_.reset();
  split_sent_ = false;
  mode_sent_ = transmit_mode_sent_ = false;
}

std::optional<Request> RadioClient::NextRequest() {
  // The mode first: a radio may retune when its mode changes. Passband 0 is
  // the radio's own for the mode.
  if (!mode_.empty() && !mode_sent_ && (downlink_ || uplink_)) {
    mode_sent_ = true;
    return Request{"M " + mode_ + " 0", 0, kMode};
  }
  if (downlink_ && downlink_ != sent_downlink_) {
    // Counted as sent at once: a refusal is reported, not repeated until the
    // frequency moves on.
    sent_downlink_ = downlink_;
    return Request{"F " + std::to_string(*downlink_), 0, kDownlink};
  }
  if (uplink_ && !split_sent_) {
    split_sent_ = true;
    return Request{"S 1 VFOB", 0, kSplit};
  }
  if (uplink_ && !mode_.empty() && !transmit_mode_sent_) {
    transmit_mode_sent_ = true;
    return Request{"X " + mode_ + " 0", 0, kTransmitMode};
  }
  if (uplink_ && uplink_ != sent_uplink_) {
    sent_uplink_ = uplink_;
    return Request{"I " + std::to_string(*uplink_), 0, kUplink};
  }
  return std::nullopt;
}

bool RadioClient::Answered(const Request&, int, const std::vector<std::string>&) { return true; }

}  // namespace tletrack::cli
