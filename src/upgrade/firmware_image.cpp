/*
 * Parses firmware images held in memory and builds single images. parse_single_image splits off
 * the 14 framing bytes around the payload, then checks kind, model and checksum in that order and
 * reports the first failure. parse_merged_image checks the header and the size table, then runs
 * parse_single_image on the first part with MCU rules and the second part with DSP rules.
 * build_single_image writes the same layout, so its output parses back to the fields it was given.
 */
#include "upgrade/firmware_image.h"

#include <algorithm>

namespace rm::upgrade {
namespace {

// Reads four bytes most significant first: 00 00 01 02 gives 0x102.
uint32_t be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         static_cast<uint32_t>(p[3]);
}

// Keeps the fields already parsed, so callers can still log the kind, model and both sums of a
// refused image.
ImageParse refuse(ImageParse parse, ImageFault fault, std::string why) {
  parse.status = UPG_FILE_INVALID;
  parse.fault = fault;
  parse.problem = std::move(why);
  return parse;
}

MergedParse refuse(ImageFault fault, std::string why) {
  MergedParse parse;
  parse.fault = fault;
  parse.problem = std::move(why);
  return parse;
}

}  // namespace

uint32_t image_checksum(std::span<const uint8_t> bytes) {
  uint32_t sum = 0;
  // Wraps modulo 2^32; bytes 01 FF sum to 0x100.
  for (uint8_t b : bytes) sum += b;
  return sum;
}

ImageParse parse_single_image(std::span<const uint8_t> bytes, const ImageRules& rules) {
  ImageParse parse;
  if (bytes.size() < IMAGE_FRAMING_BYTES)
    return refuse(std::move(parse), ImageFault::Size, "shorter than an image's framing");
  if (bytes.size() > MAX_SINGLE_IMAGE_FILE) return refuse(std::move(parse), ImageFault::Size, "larger than 1 MiB");
  // The payload is what lies between the 6 leading bytes (kind, model, HEAD) and the 8 trailing
  // bytes (last, checksum). A 20-byte file has a 6-byte payload; a 14-byte file has an empty one.
  const size_t n = bytes.size() - IMAGE_FRAMING_BYTES;
  FirmwareImage& img = parse.image;
  img.fw_id = bytes[0];
  img.model_id = bytes[1];
  std::copy_n(bytes.begin() + 2, 4, img.head.begin());
  img.payload.assign(bytes.begin() + 6, bytes.begin() + 6 + static_cast<ptrdiff_t>(n));
  std::copy_n(bytes.begin() + 6 + static_cast<ptrdiff_t>(n), 4, img.last.begin());
  img.stored_checksum = be32(bytes.data() + bytes.size() - 4);
  // The sum covers every byte except the stored checksum itself, including `last`.
  img.computed_checksum = image_checksum(bytes.first(bytes.size() - 4));

  // Kind is checked before model and checksum, so a file failing several checks reports Kind.
  if (rules.required_fw_id >= 0 && img.fw_id != rules.required_fw_id)
    return refuse(std::move(parse), ImageFault::Kind, "wrong image kind");
  if (!rules.no_check_id && img.model_id != rules.model_id)
    return refuse(std::move(parse), ImageFault::Model, "image for another model");
  if (!img.checksum_matches()) return refuse(std::move(parse), ImageFault::Checksum, "checksum mismatch");
  parse.status = UPG_FILE_VALID;
  parse.fault = ImageFault::None;
  return parse;
}

MergedParse parse_merged_image(std::span<const uint8_t> bytes, uint8_t model_id, bool no_check_id) {
  if (bytes.size() > MAX_MERGED_IMAGE_FILE) return refuse(ImageFault::Size, "larger than 2 MiB");
  if (bytes.size() < 3) return refuse(ImageFault::Size, "shorter than the merged header");
  // Refused only when neither of the first two bytes is the mark; either one suffices.
  if (bytes[0] != MERGED_HEAD_MARK && bytes[1] != MERGED_HEAD_MARK)
    return refuse(ImageFault::Layout, "upg FW not match");
  const size_t parts = bytes[2];
  if (parts < 2) return refuse(ImageFault::Layout, "fewer than the two parts a merged image carries");
  if (parts > MAX_MERGED_PARTS) return refuse(ImageFault::Layout, "more parts than the size table holds");
  // Each part's size takes 4 big-endian bytes after the 3 header bytes: with two parts, the table
  // ends at byte 11.
  const size_t table_end = 3 + 4 * parts;
  if (bytes.size() < table_end) return refuse(ImageFault::Layout, "size table runs past the end");

  // Sizes and the running end are 64-bit, so adding up to five 32-bit sizes cannot wrap before the
  // end check.
  std::array<uint64_t, MAX_MERGED_PARTS> sizes{};
  uint64_t end = table_end;
  for (size_t i = 0; i < parts; ++i) {
    sizes[i] = be32(bytes.data() + 3 + 4 * i);
    if (sizes[i] < IMAGE_FRAMING_BYTES) return refuse(ImageFault::Layout, "part shorter than an image's framing");
    end += sizes[i];
    // Checked cumulatively for every declared part, so parts after the second must also fit in the
    // file, although only the first two are parsed.
    if (end > bytes.size()) return refuse(ImageFault::Layout, "parts run past the end of the file");
  }

  MergedParse merged;
  // The first part is taken as MCU and the second as DSP; any further parts are only size-checked.
  const auto mcu_bytes = bytes.subspan(table_end, static_cast<size_t>(sizes[0]));
  const auto dsp_bytes = bytes.subspan(table_end + static_cast<size_t>(sizes[0]), static_cast<size_t>(sizes[1]));
  ImageParse mcu = parse_single_image(mcu_bytes, ImageRules{FW_ID_MCU, model_id, no_check_id});
  // The part's own fault is passed on, so a DSP image in the MCU place yields Kind, with the
  // problem text prefixed "MCU part: ".
  if (mcu.status != UPG_FILE_VALID) return refuse(mcu.fault, "MCU part: " + mcu.problem);
  ImageParse dsp = parse_single_image(dsp_bytes, ImageRules{FW_ID_DSP, model_id, no_check_id});
  if (dsp.status != UPG_FILE_VALID) return refuse(dsp.fault, "DSP part: " + dsp.problem);
  merged.status = UPG_FILE_VALID;
  merged.fault = ImageFault::None;
  merged.mcu = std::move(mcu.image);
  merged.dsp = std::move(dsp.image);
  return merged;
}

std::vector<uint8_t> build_single_image(uint8_t fw_id, uint8_t model_id, const std::array<uint8_t, 4>& head,
                                        std::span<const uint8_t> payload, const std::array<uint8_t, 4>& last) {
  std::vector<uint8_t> out;
  out.reserve(payload.size() + IMAGE_FRAMING_BYTES);
  out.push_back(fw_id);
  out.push_back(model_id);
  out.insert(out.end(), head.begin(), head.end());
  out.insert(out.end(), payload.begin(), payload.end());
  out.insert(out.end(), last.begin(), last.end());
  const uint32_t sum = image_checksum(out);
  // Appends the checksum big-endian (shifts 24, 16, 8, 0), the order be32 reads it back.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(sum >> shift));
  return out;
}

}  // namespace rm::upgrade
