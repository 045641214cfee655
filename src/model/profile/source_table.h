#pragma once
// The nine input sources: skin item names, input counts, device codes.
#include <cstdint>
#include <optional>
#include <string_view>

namespace rm {

inline constexpr int kSourceCount = 9;
inline constexpr int kMaxInputsPerSource = 8;
// The two USB sources; only one of them is offered, chosen by the USB power-pin option.
inline constexpr int kSourceUsbUdp = 7;
inline constexpr int kSourceUsbScp = 8;
// Source selected for the code 0x55 and for any code the table does not know.
inline constexpr int kFallbackSource = 4;
// Device code of source s: 0x51 + s.
inline constexpr uint8_t kSourceCodeBase = 0x51;

struct SourceInfo {
  std::string_view item;  // skin item name
  int inputs;             // inputs the source carries
  bool shownAtStart;
};

bool IsValidSource(int s);
std::optional<SourceInfo> SourceInfoOf(int s);
// 2 for sources 0, 2, 6; 8 for sources 4, 5; 0 otherwise (also for an invalid source).
int InputCount(int s);
// Source index of a device source code (0x51 -> 0 ... 0x59 -> 8; 0x55 and unknown codes -> 4).
int SourceFromCode(uint32_t code);
// Input button k (1..8) of an output is enabled only when k <= the source's input count.
bool IsInputButtonEnabled(int s, int k);
// The USB source shown for the USB power-pin option.
int UsbSourceFor(bool usbUdpOrScp);

}  // namespace rm
