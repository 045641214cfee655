#pragma once
// What the virtual amplifier holds, read under its lock, for tests that check what an edit sent.
#include <cstdint>
#include <vector>

#include "sim/amp_profile.h"
#include "sim/amp_protocol.h"
#include "support/eventually.h"
#include "model/sync/sync_rig.h"

namespace rm::sync_test {

// The bytes of output (or input) c in the channel family of subcommand sub, for a source.
template <class Rig>
std::vector<uint8_t> AmpEntry(Rig& rig, uint8_t sub, int c, int source = 0) {
  const sim::ChannelFamily* family = sim::find_channel_family(sub);
  if (!family) return {};
  return rig.amp.with_device([&](sim::AmpDevice& d) {
    const uint8_t* e = d.live().entry(*family, source, c);
    return e ? std::vector<uint8_t>(e, e + family->width) : std::vector<uint8_t>{};
  });
}

// First byte of that entry, or -1.
template <class Rig>
int AmpByte(Rig& rig, uint8_t sub, int c, int source = 0) {
  const std::vector<uint8_t> e = AmpEntry(rig, sub, c, source);
  return e.empty() ? -1 : e[0];
}

// A device-wide value (no scene), first byte, or -1.
template <class Rig>
int AmpScalar(Rig& rig, uint8_t cls, uint8_t sub) {
  return rig.amp.with_device([&](sim::AmpDevice& d) {
    const std::vector<uint8_t>& v = d.settings().scalar(cls, sub);
    return v.empty() ? -1 : static_cast<int>(v[0]);
  });
}

// The input-mix level byte of (source, input, output), or -1.
template <class Rig>
int AmpMixLevel(Rig& rig, int source, int input, int output) {
  return rig.amp.with_device([&](sim::AmpDevice& d) {
    const uint8_t* e = d.live().mix_trim_at(source, input, output);
    return e ? static_cast<int>(*e) : -1;
  });
}

// The mix mask of (source, output) as the amplifier stored it (two bytes, high first).
template <class Rig>
int AmpMixMask(Rig& rig, int source, int output) {
  const std::vector<uint8_t> e = AmpEntry(rig, 11, output, source);
  return e.size() == 2 ? (e[0] << 8 | e[1]) : -1;
}

// The six bytes of output band b (frequency high/low, Q, Q fraction, gain byte, gain tenths).
template <class Rig>
std::vector<uint8_t> AmpBand(Rig& rig, int output, int band) {
  return rig.amp.with_device([&](sim::AmpDevice& d) {
    const uint8_t* e = d.live().eq_band(output, band);
    return e ? std::vector<uint8_t>(e, e + sim::EQ_BAND_BYTES) : std::vector<uint8_t>{};
  });
}

// Waits until the link has sent everything queued (its worker found the queue empty).
template <class Rig>
bool Drained(Rig& rig) {
  return test::eventually([&] { return rig.link.idle(); });
}

}  // namespace rm::sync_test
