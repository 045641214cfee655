// Image layouts in memory: the checksum, single images and merged images with their bounds, and
// the recognition of file names.
#include <gtest/gtest.h>

#include <string>

#include "image_builder.h"
#include "support/hex.h"
#include "upgrade/image_name.h"

namespace rm::upgrade::test {
namespace {

TEST(ImageChecksum, WorkedExampleMatchesItsStoredSum) {
  const Bytes file = rm::test::hex("01 5E 00 00 00 00 10 20 00 00 00 00 00 00 00 8F");
  // The checksum is the plain sum of the first 12 bytes, 0x01 + 0x5E + 0x10 + 0x20 = 0x8F, stored
  // in the last four bytes most significant first.
  EXPECT_EQ(image_checksum(std::span(file).first(12)), 0x8Fu);
  const ImageParse parse = parse_single_image(file, ImageRules{FW_ID_MCU});
  ASSERT_EQ(parse.status, UPG_FILE_VALID) << parse.problem;
  // The payload is the two bytes after the six leading framing bytes; four more bytes come before
  // the checksum.
  EXPECT_EQ(parse.image.payload, (Bytes{0x10, 0x20}));
  EXPECT_EQ(parse.image.stored_checksum, 0x8Fu);
}

TEST(ImageChecksum, SumWrapsAtThirtyTwoBitsAndTakesBytesUnsigned) {
  const Bytes ff(0x01010102, 0xFF);  // 16 843 010 bytes of 0xFF: the sum passes 2^32
  // The full sum is 0x1000000FE, so the 32-bit result is 0xFE; adding the bytes as signed char
  // would count each as -1.
  EXPECT_EQ(image_checksum(ff), static_cast<uint32_t>(0x01010102ull * 0xFF));
}

// Takes the image by value, so the caller's copy keeps its byte.
Bytes with_byte(Bytes b, size_t at, uint8_t value) {
  b[at] = value;
  return b;
}

// The stored checksum written least significant byte first.
Bytes little_endian_sum(Bytes b) {
  // Swapping the outer and the inner pair reverses the last four bytes, so 00 00 00 8F becomes 8F
  // 00 00 00; the image needs at least four bytes.
  const size_t n = b.size();
  std::swap(b[n - 4], b[n - 1]);
  std::swap(b[n - 3], b[n - 2]);
  return b;
}

struct SingleCase {
  const char* name;
  Bytes file;
  // -1 accepts either kind, as the MCU image passed as a flash file shows.
  int required_fw_id;
  int status;
};

TEST(SingleImage, CasesAcceptOrRefuseAsTheLayoutSays) {
  const Bytes wrong_model = build_single_image(FW_ID_MCU, 0x5D, {1, 2, 3, 4}, payload_of(40, 1));
  const Bytes wrong_kind = build_single_image(FW_ID_DSP, PC_MODEL_ID, {1, 2, 3, 4}, payload_of(40, 1));
  // Byte 20 lies inside the 40-byte payload, which starts at offset 6, so the stored sum no longer
  // matches.
  const Bytes bad_sum = with_byte(mcu_image(40), 20, static_cast<uint8_t>(mcu_image(40)[20] + 1));
  // Fourteen framing bytes plus this payload make a file of exactly MAX_SINGLE_IMAGE_FILE.
  const Bytes largest = build_single_image(FW_ID_DSP, PC_MODEL_ID, {}, payload_of(MAX_SINGLE_IMAGE_FILE - 14, 5));
  Bytes too_large = largest;
  too_large.push_back(0);
  const std::vector<SingleCase> cases = {
      {"empty payload", mcu_image(0), FW_ID_MCU, UPG_FILE_VALID},
      {"empty file", {}, FW_ID_MCU, UPG_FILE_INVALID},
      {"shorter than the framing", Bytes(13, 0), -1, UPG_FILE_INVALID},
      {"MCU image", mcu_image(90819), FW_ID_MCU, UPG_FILE_VALID},
      {"DSP image with kind 2 as MCU", wrong_kind, FW_ID_MCU, UPG_FILE_INVALID},
      {"flash file with kind 1", mcu_image(40), -1, UPG_FILE_VALID},
      {"another model", wrong_model, FW_ID_MCU, UPG_FILE_INVALID},
      {"payload byte changed", bad_sum, FW_ID_MCU, UPG_FILE_INVALID},
      {"checksum little-endian", little_endian_sum(mcu_image(40)), FW_ID_MCU, UPG_FILE_INVALID},
      {"exactly 1 MiB", largest, -1, UPG_FILE_VALID},
      {"1 MiB and a byte", too_large, -1, UPG_FILE_INVALID},
  };
  for (const SingleCase& c : cases) {
    const ImageParse parse = parse_single_image(c.file, ImageRules{c.required_fw_id});
    EXPECT_EQ(parse.status, c.status) << c.name << ": " << parse.problem;
    // problem is non-empty for every refusal and empty for every acceptance.
    EXPECT_EQ(parse.problem.empty(), c.status == UPG_FILE_VALID) << c.name;
  }
}

TEST(SingleImage, FieldsComeFromTheirOffsets) {
  // Each field reads back as passed to the builder: payload salt 3 and the trailing bytes 9 8 7 6
  // from mcu_image.
  const ImageParse parse = parse_single_image(mcu_image(70, {0x11, 0x22, 0x33, 0x44}), ImageRules{FW_ID_MCU});
  ASSERT_EQ(parse.status, UPG_FILE_VALID);
  EXPECT_EQ(parse.image.head, (std::array<uint8_t, 4>{0x11, 0x22, 0x33, 0x44}));
  EXPECT_EQ(parse.image.payload, payload_of(70, 3));
  EXPECT_EQ(parse.image.last, (std::array<uint8_t, 4>{9, 8, 7, 6}));
}

struct MergedCase {
  const char* name;
  Bytes file;
  int status;
};

// merged_image writes two head bytes, a count byte, one big-endian 32-bit size per part, then the
// parts; the parser must bound every declared size by the bytes actually present.
TEST(MergedImage, SizeTableIsBoundedAndEachPartChecked) {
  const Bytes mcu = mcu_image(100);
  const Bytes dsp = dsp_image(333);
  const uint32_t m = static_cast<uint32_t>(mcu.size());
  // Whole image sizes with framing included: m is 100 + 14 = 114 and d is 333 + 14 = 347.
  const uint32_t d = static_cast<uint32_t>(dsp.size());
  // Byte 30 lies in the DSP payload; xor 0x40 flips one bit of it.
  const Bytes bad_dsp = with_byte(dsp, 30, static_cast<uint8_t>(dsp[30] ^ 0x40));
  Bytes truncated = merged_image({mcu, dsp});
  // Dropping the last byte leaves the second part one byte short of its declared size.
  truncated.pop_back();
  // 0xFFFFFFF0 + 347 exceeds 2^32 and would wrap to 331 in 32-bit arithmetic, yet that case must
  // be refused; the short table declares five parts but holds two bytes of sizes.
  const std::vector<MergedCase> cases = {
      {"two parts", merged_image({mcu, dsp}), UPG_FILE_VALID},
      {"mark in the second head byte", merged_image({mcu, dsp}, {0x12, 0x73}), UPG_FILE_VALID},
      {"no mark", merged_image({mcu, dsp}, {0x12, 0x34}), UPG_FILE_INVALID},
      {"five parts", merged_image({mcu, dsp, dsp, dsp, dsp}), UPG_FILE_VALID},
      {"six parts", merged_image({mcu, dsp, dsp, dsp, dsp, dsp}), UPG_FILE_INVALID},
      {"one part", merged_image({mcu}), UPG_FILE_INVALID},
      {"a part under 14 bytes", merged_image({mcu, dsp}, {0x73, 0}, {m, d, 13}), UPG_FILE_INVALID},
      {"first size past the end", merged_image({mcu, dsp}, {0x73, 0}, {0xFFFFFFF0u, d}), UPG_FILE_INVALID},
      {"sizes past the end together", merged_image({mcu, dsp}, {0x73, 0}, {m, d + 1}), UPG_FILE_INVALID},
      {"file cut short", truncated, UPG_FILE_INVALID},
      {"table cut short", Bytes{0x73, 0, 5, 0, 0}, UPG_FILE_INVALID},
      {"parts swapped", merged_image({dsp, mcu}), UPG_FILE_INVALID},
      {"DSP part checksum", merged_image({mcu, bad_dsp}), UPG_FILE_INVALID},
      {"header only", Bytes{0x73, 0x73}, UPG_FILE_INVALID},
  };
  for (const MergedCase& c : cases) {
    const MergedParse parse = parse_merged_image(c.file, PC_MODEL_ID, false);
    EXPECT_EQ(parse.status, c.status) << c.name << ": " << parse.problem;
  }
  const MergedParse ok = parse_merged_image(merged_image({mcu, dsp}), PC_MODEL_ID, false);
  // Each part's payload comes back intact: salt 3 for the MCU part, 71 for the DSP part.
  EXPECT_EQ(ok.mcu.payload, payload_of(100, 3));
  EXPECT_EQ(ok.dsp.payload, payload_of(333, 71));
  // The parts carry PC_MODEL_ID, so asking for another model refuses the same file.
  EXPECT_EQ(parse_merged_image(merged_image({mcu, dsp}), 0x5D, false).status, UPG_FILE_INVALID);
}

TEST(ImageName, RecognisedFromTheBaseNameAlone) {
  // Only the text after the last '/' or '\\' counts, matched without regard to case and anywhere
  // in it: "MCU_UPG.bin.old" is still MCU, a name with both marks is Bootloader, and a folder
  // named MCU_UPG.BIN gives Unknown.
  const std::vector<std::pair<std::string, ImageFileKind>> cases = {
      {"C:\\fw\\RM-2260QPRO_MCU_UPG.bin", ImageFileKind::Mcu},
      {"/home/u/fw/RM-2260QPRO_MCU_UPG.bin", ImageFileKind::Mcu},
      {"rm-2260qpro_mcu_upg.bin", ImageFileKind::Mcu},
      {"/tmp/x/FLASH_UPG.bin", ImageFileKind::Flash},
      {"C:/mixed\\path/RM-2260QPRO_FLASH_UPG.bin", ImageFileKind::Flash},
      {"MCU_UPG.bin.old", ImageFileKind::Mcu},
      {"BL_UPG.BIN_MCU_UPG.BIN", ImageFileKind::Bootloader},
      {"amp_upg_fw.BIN", ImageFileKind::Merged},
      {"C:\\MCU_UPG.BIN\\notes.txt", ImageFileKind::Unknown},
      {"/srv/MCU_UPG.BIN/notes.txt", ImageFileKind::Unknown},
      {"tools\\DOWNLOAD.BAT", ImageFileKind::DownloadTool},
      {"MCU_UPG.BIN", ImageFileKind::Mcu},
      {"firmware.bin", ImageFileKind::Unknown},
      {"", ImageFileKind::Unknown},
  };
  for (const auto& [path, kind] : cases) EXPECT_EQ(recognise_image_name(path), kind) << path;
  // Both separators split the path; a name without one comes back whole.
  EXPECT_EQ(image_base_name("a\\b/c"), "c");
  EXPECT_EQ(image_base_name("plain"), "plain");
}

}  // namespace
}  // namespace rm::upgrade::test
