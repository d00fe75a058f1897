/*
 * Plays the far end of a line from memory. Bytes for the board wait in to_board_ until receive()
 * takes them; bytes it transmits go to sent_, then to the listener, then to the reply rules, which
 * may queue an answer. Changes to the status inputs, the queue or transmit readiness go through
 * changed(), which alerts the UART and makes the next dispatch() report news.
 */
#include "platform/line/test_line.h"

namespace tw::platform {

void TestLine::changed() {
  news_ = true;
  notify_changed();
}

void TestLine::set_carrier(bool on) {
  carrier_ = on;
  changed();
}

void TestLine::set_clear_to_send(bool on) {
  cts_ = on;
  changed();
}

void TestLine::set_data_set_ready(bool on) {
  dsr_ = on;
  changed();
}

void TestLine::set_ring(bool on) {
  ring_ = on;
  changed();
}

void TestLine::queue(std::string_view bytes) {
  to_board_.insert(to_board_.end(), bytes.begin(), bytes.end());
  changed();
}

std::string TestLine::take_sent() {
  // sent_ stays whole; only the taken_ mark moves.
  std::string bytes = sent_.substr(taken_);
  taken_ = sent_.size();
  return bytes;
}

void TestLine::reply(std::string sent, std::string reply) {
  rules_.push_back({std::move(sent), std::move(reply)});
}

void TestLine::set_transmit_ready(bool ready) {
  transmit_ready_ = ready;
  changed();
}

void TestLine::set_line(int32_t bits_per_second, uint8_t line_control) {
  bits_per_second_ = bits_per_second;
  line_control_ = line_control;
}

void TestLine::set_modem_control(bool dtr, bool rts) {
  // The first level is recorded even when it equals the initial false.
  if (dtr != dtr_ || dtr_history_.empty()) dtr_history_.push_back(dtr);
  const bool news = dtr != dtr_ || rts != rts_;
  dtr_ = dtr;
  rts_ = rts;
  if (news && control_listener_) control_listener_(dtr, rts);
}

void TestLine::transmit(uint8_t byte) {
  sent_.push_back(static_cast<char>(byte));
  if (listener_) listener_(byte);
  if (rules_.empty()) return;
  since_rule_.push_back(static_cast<char>(byte));
  // At 513 bytes only the last 256 stay, which bounds the memory used when no rule fires.
  if (since_rule_.size() > 512) since_rule_.erase(0, since_rule_.size() - 256);
  for (const Rule& rule : rules_) {
    if (since_rule_.ends_with(rule.sent)) {
      // Cleared so these bytes cannot fire a rule twice. The earliest matching rule wins.
      since_rule_.clear();
      queue(rule.reply);
      return;
    }
  }
}

std::optional<uint8_t> TestLine::receive() {
  if (to_board_.empty()) return std::nullopt;
  const uint8_t byte = to_board_.front();
  to_board_.pop_front();
  return byte;
}

bool TestLine::dispatch(const PollSet&) {
  const bool news = news_;
  // Reported once, then reset until the next change.
  news_ = false;
  return news;
}

}  // namespace tw::platform
