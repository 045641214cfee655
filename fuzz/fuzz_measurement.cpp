// Arbitrary text through the measurement reader: it never crashes, and what it accepts is a
// measurement the fit can rely on (enough points, frequencies rising above 0 Hz, finite values,
// phase for every point or none); refused text leaves nothing behind.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "rew/measurement_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const rm::rew::MeasurementRead r = rm::rew::ReadMeasurement(text);
  const rm::rew::Measurement& m = r.measurement;
  if (r.error) {
    if (!m.freq.empty() || !m.spl.empty() || !m.phase.empty()) std::abort();
    return 0;
  }
  if (m.freq.size() < rm::rew::kMinMeasurementPoints || m.spl.size() != m.freq.size()) std::abort();
  if (!m.phase.empty() && m.phase.size() != m.freq.size()) std::abort();
  for (size_t i = 0; i < m.freq.size(); ++i) {
    if (!(m.freq[i] > 0) || !std::isfinite(m.freq[i]) || !std::isfinite(m.spl[i])) std::abort();
    if (i > 0 && !(m.freq[i] > m.freq[i - 1])) std::abort();
  }
  return 0;
}
