#pragma once
// A line for tests: the test plays the modem and the caller. It sets the modem status inputs,
// queues bytes for the board to receive, and sees every byte the board transmits (recorded, and
// passed to an optional listener); simple modem scripts are reply rules ("when the board has
// sent AT\r, queue OK\r\n"). It records what the UART set (DTR, RTS, speed, line control) and
// can refuse to take bytes, to test backpressure.
//
// Received bytes are handed to the UART at once (no pacing at the port rate) unless the test asks
// for pacing. Every change the test makes reaches the UART at once; the next wait of the PC (or
// its next port access) delivers the interrupts it causes.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/line/line_backend.h"

namespace tw::platform {

class TestLine final : public LineBackend {
 public:
  // The modem status inputs. The carrier starts off; CTS and DSR start on.
  void set_carrier(bool on);
  void set_clear_to_send(bool on);
  void set_data_set_ready(bool on);
  void set_ring(bool on);

  // Bytes for the board to receive, after those already queued.
  void queue(std::string_view bytes);
  [[nodiscard]] size_t queued() const { return to_board_.size(); }
  // Pace received bytes at the port rate, as a real line would.
  void set_paced(bool paced) { paced_ = paced; }

  // Everything the board has transmitted, and the part not yet taken.
  [[nodiscard]] const std::string& sent() const { return sent_; }
  [[nodiscard]] std::string take_sent();
  // Called with every transmitted byte (a test's modem, a dialogue's remote transcript:
  //   line.set_transmit_listener([&](uint8_t b) { d.remote().append(std::string(1, char(b))); });
  void set_transmit_listener(std::function<void(uint8_t)> listener) {
    listener_ = std::move(listener);
  }
  // Called whenever the UART changes DTR or RTS (a test's modem hangs up when DTR drops).
  void set_modem_control_listener(std::function<void(bool dtr, bool rts)> listener) {
    control_listener_ = std::move(listener);
  }
  // Whenever the bytes sent since the last rule fired end with `sent`, `reply` is queued.
  void reply(std::string sent, std::string reply);
  // False: the line takes no more bytes (can_transmit() is false) until set true again.
  void set_transmit_ready(bool ready);

  // What the UART set.
  [[nodiscard]] bool dtr() const { return dtr_; }
  [[nodiscard]] bool rts() const { return rts_; }
  [[nodiscard]] int32_t bits_per_second() const { return bits_per_second_; }
  [[nodiscard]] uint8_t line_control() const { return line_control_; }
  // Each DTR level the UART set, in order.
  [[nodiscard]] const std::vector<bool>& dtr_history() const { return dtr_history_; }

  // LineBackend
  void set_line(int32_t bits_per_second, uint8_t line_control) override;
  void set_modem_control(bool dtr, bool rts) override;
  [[nodiscard]] bool carrier() const override { return carrier_; }
  [[nodiscard]] bool clear_to_send() const override { return cts_; }
  [[nodiscard]] bool data_set_ready() const override { return dsr_; }
  [[nodiscard]] bool ring_indicator() const override { return ring_; }
  void transmit(uint8_t byte) override;
  [[nodiscard]] bool can_transmit() const override { return transmit_ready_; }
  [[nodiscard]] std::optional<uint8_t> receive() override;
  [[nodiscard]] std::string describe() const override { return "test line"; }
  // The terminal type the test's caller names; "" until set.
  void set_terminal_type(std::string name) { terminal_type_ = std::move(name); }
  [[nodiscard]] std::string caller_terminal_type() const override { return terminal_type_; }
  [[nodiscard]] bool receive_paced() const override { return paced_; }

  // EventSource: no descriptors; a wait returns at once after the test changed something.
  void prepare(PollSet&) override {}
  bool dispatch(const PollSet&) override;

 private:
  void changed();

  std::string terminal_type_;
  bool carrier_ = false;
  bool cts_ = true;
  bool dsr_ = true;
  bool ring_ = false;
  bool paced_ = false;
  bool transmit_ready_ = true;
  bool news_ = false;
  std::deque<uint8_t> to_board_;
  std::string sent_;
  size_t taken_ = 0;
  std::function<void(uint8_t)> listener_;
  std::function<void(bool, bool)> control_listener_;
  struct Rule {
    std::string sent;
    std::string reply;
  };
  std::vector<Rule> rules_;
  std::string since_rule_;
  bool dtr_ = false;
  bool rts_ = false;
  std::vector<bool> dtr_history_;
  int32_t bits_per_second_ = 0;
  uint8_t line_control_ = 0;
};

}  // namespace tw::platform
