// Arbitrary bytes through the firmware image parsers (single and merged) and the file-name
// recognition. Nothing may crash or read past the input, and whatever is accepted must hold
// together: the payload is the file less its framing and its sum is the stored one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "upgrade/firmware_image.h"
#include "upgrade/image_name.h"

namespace {

using namespace rm::upgrade;

void require(bool condition) {
  if (!condition) std::abort();
}

void check_image(const FirmwareImage& image, size_t file_size) {
  require(image.payload.size() + IMAGE_FRAMING_BYTES == file_size);
  require(image.checksum_matches());
  require(image.model_id == PC_MODEL_ID);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::span<const uint8_t> body(data + 1, size - 1);
  switch (data[0] % 4) {
    case 0: {
      const ImageParse p = parse_single_image(body, ImageRules{FW_ID_MCU});
      if (p.status == UPG_FILE_VALID) {
        check_image(p.image, body.size());
        require(p.image.fw_id == FW_ID_MCU);
      }
      break;
    }
    case 1: {
      const ImageParse p = parse_single_image(body, ImageRules{-1});
      if (p.status == UPG_FILE_VALID) check_image(p.image, body.size());
      break;
    }
    case 2: {
      const MergedParse p = parse_merged_image(body, PC_MODEL_ID, false);
      if (p.status == UPG_FILE_VALID) {
        require(p.mcu.fw_id == FW_ID_MCU && p.dsp.fw_id == FW_ID_DSP);
        require(p.mcu.payload.size() + p.dsp.payload.size() + 2 * IMAGE_FRAMING_BYTES <= body.size());
      }
      break;
    }
    default: {
      const std::string_view name(reinterpret_cast<const char*>(body.data()), body.size());
      const std::string_view base = image_base_name(name);
      require(base.size() <= name.size());
      require(base.find_first_of("\\/") == std::string_view::npos);
      // Only the base name decides: a folder in front changes nothing.
      require(recognise_image_name(name) == recognise_image_name(base));
      break;
    }
  }
  return 0;
}
