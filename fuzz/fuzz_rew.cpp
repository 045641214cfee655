// Arbitrary text through the REW filter reader, for both band counts. Whatever it accepts is
// written and read again: the second writing must equal the first (values once limited and
// rounded to the text's precision stay put).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "rew/rew_filters.h"

namespace {

std::vector<rm::EqBand> Taken(const rm::rew::RewImport& in) {
  std::vector<rm::EqBand> out;
  for (const auto& b : in.bands) out.push_back(b.value_or(rm::EqBand{0.0f, 5.8f, 1000, 1, 0}));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (int count : {21, 11}) {
    const rm::rew::RewImport first = rm::rew::ReadRewFilters(text, count);
    (void)rm::rew::DescribeImport(first);
    if (first.error) continue;
    const std::string once = rm::rew::WriteRewFilters(Taken(first), "fuzz").text;
    const rm::rew::RewImport second = rm::rew::ReadRewFilters(once, count);
    if (second.error || rm::rew::WriteRewFilters(Taken(second), "fuzz").text != once) std::abort();
  }
  return 0;
}
