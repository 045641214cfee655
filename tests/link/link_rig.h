#pragma once
// The real device link talking to a virtual amplifier, with posted messages collected.
#include <gtest/gtest.h>

#include <vector>

#include "link/device_link.h"
#include "link/messages.h"
#include "link/update_records.h"
#include "sim/virtual_amplifier.h"

namespace rm::sim::test {

struct LinkRig {
  explicit LinkRig(AmpOptions options = fast_rig_options()) : amp(clock, options), link(amp, poster, clock) {
    link.configure(LinkConfig{});
  }
  static AmpOptions fast_rig_options() {
    AmpOptions o;
    o.report_delay_ms = 0;
    return o;
  }

  bool connect() { return link.open().opened; }

  // Messages posted since the last call.
  std::vector<PostedMessage> take() { return poster.take(); }

  ManualClock clock;
  VirtualAmplifier amp;
  CollectingPoster poster;
  DeviceLink link;
};

// The records of type T among the messages with this id (and wparam, when given).
template <class T>
std::vector<const T*> records(const std::vector<PostedMessage>& messages, uint32_t id, int64_t wparam = -1) {
  std::vector<const T*> out;
  for (const auto& m : messages)
    if (m.id == id && (wparam < 0 || m.wparam == static_cast<uint64_t>(wparam)))
      if (const T* r = m.record<T>()) out.push_back(r);
  return out;
}

// Records point into the messages: a temporary list would leave them dangling.
template <class T>
std::vector<const T*> records(std::vector<PostedMessage>&& messages, uint32_t id, int64_t wparam = -1) = delete;

// The by-value parameters of the messages with this id and wparam.
inline std::vector<int64_t> values(const std::vector<PostedMessage>& messages, uint32_t id, uint64_t wparam) {
  std::vector<int64_t> out;
  for (const auto& m : messages)
    if (m.id == id && m.wparam == wparam && std::holds_alternative<int64_t>(m.lparam)) out.push_back(m.value());
  return out;
}

}  // namespace rm::sim::test
