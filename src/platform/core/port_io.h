#pragma once
// The PC's I/O port space: INP and OUT. Devices (the 8259 at 20h-21h, the UARTs at 3F8h, 2F8h,
// 3E8h and 2E8h) claim port ranges; a port nobody claims reads FFh and ignores writes. After
// every access, pending interrupts are delivered.

#include <cstdint>
#include <vector>

namespace tw::platform {

class InterruptController;

class IoDevice {
 public:
  virtual ~IoDevice() = default;
  virtual uint8_t in(uint16_t port) = 0;
  virtual void out(uint16_t port, uint8_t value) = 0;
};

class PortIo {
 public:
  explicit PortIo(InterruptController& cpu);
  void attach(uint16_t first_port, uint16_t last_port, IoDevice* device);
  void detach(IoDevice* device);
  uint8_t in(uint16_t port);
  void out(uint16_t port, uint8_t value);

 private:
  struct Range {
    uint16_t first;
    uint16_t last;
    IoDevice* device;
  };
  InterruptController& cpu_;
  std::vector<Range> ranges_;
};

}  // namespace tw::platform
