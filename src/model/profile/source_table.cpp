/*
 * Constant tables for the nine sources and for the lookup of device source codes. Each function
 * returns a neutral value (nullopt, 0, false or the fallback source) for an index or code that the
 * tables do not cover.
 */
#include "model/profile/source_table.h"

#include <array>

namespace rm {
namespace {

// Index = source; each row holds the skin item, the input count and whether the source is shown at
// start.
constexpr std::array<SourceInfo, kSourceCount> kSources = {{
    {"source_opt", 2, true},
    {"source_coax", 0, false},
    {"source_bt", 2, true},
    {"source_aux", 0, false},
    {"source_low", 8, true},
    {"source_hi", 8, true},
    {"source_dmp", 2, true},
    {"source_udp", 0, false},
    {"source_scp", 0, false},
}};

struct CodeRow {
  uint32_t code;
  int source;
};
// 0x55 is absent on purpose: it selects the fallback source like any unknown code.
constexpr std::array<CodeRow, 8> kSourceCodes = {{
    {0x51, 0},
    {0x52, 1},
    {0x53, 2},
    {0x54, 3},
    {0x56, 5},
    {0x57, 6},
    {0x58, 7},
    {0x59, 8},
}};

}  // namespace

bool IsValidSource(int s) { return s >= 0 && s < kSourceCount; }

std::optional<SourceInfo> SourceInfoOf(int s) {
  if (!IsValidSource(s)) return std::nullopt;
  return kSources[static_cast<size_t>(s)];
}

int InputCount(int s) { return IsValidSource(s) ? kSources[static_cast<size_t>(s)].inputs : 0; }

// Linear search over the eight known codes; any other code returns kFallbackSource (4).
int SourceFromCode(uint32_t code) {
  for (const CodeRow& row : kSourceCodes) {
    if (row.code == code) return row.source;
  }
  return kFallbackSource;
}

// Source 0 has 2 inputs, so buttons 1 and 2 are enabled and button 3 is not. An invalid source has
// count 0, so no button is enabled.
bool IsInputButtonEnabled(int s, int k) { return k >= 1 && k <= kMaxInputsPerSource && k <= InputCount(s); }

// Selects source 8 when the option is set, else source 7.
int UsbSourceFor(bool usbUdpOrScp) { return usbUdpOrScp ? kSourceUsbScp : kSourceUsbUdp; }

}  // namespace rm
