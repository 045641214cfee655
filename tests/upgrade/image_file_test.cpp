// Image files on disk: reading with its size limit, the parsers filling the upgrade context, and
// the private folder images are written into.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "upgrade/image_file.h"
#include "upgrade_rig.h"

namespace rm::upgrade::test {
namespace {

TEST(ImageFile, ReadRefusesMissingFoldersAndOversizedFiles) {
  auto dir = PrivateTempDir::create();
  ASSERT_TRUE(dir);
  std::filesystem::path exact, over;
  // write_file reports the written path through its last argument; a file of exactly
  // MAX_SINGLE_IMAGE_FILE bytes is read whole.
  ASSERT_EQ(dir->write_file("exact.bin", Bytes(MAX_SINGLE_IMAGE_FILE, 1), exact), IMAGE_WRITE_OK);
  ASSERT_EQ(dir->write_file("over.bin", Bytes(MAX_SINGLE_IMAGE_FILE + 1, 1), over), IMAGE_WRITE_OK);
  EXPECT_EQ(read_image_file(exact, MAX_SINGLE_IMAGE_FILE).bytes.size(), MAX_SINGLE_IMAGE_FILE);
  // One byte over the limit is refused as UPG_FILE_INVALID with no bytes kept.
  const FileRead too_big = read_image_file(over, MAX_SINGLE_IMAGE_FILE);
  EXPECT_EQ(too_big.status, UPG_FILE_INVALID);
  EXPECT_TRUE(too_big.bytes.empty());
  EXPECT_EQ(read_image_file(dir->path() / "absent.bin", MAX_SINGLE_IMAGE_FILE).status, UPG_FILE_OPEN_ERROR);
  // A folder path fails like a missing file.
  EXPECT_EQ(read_image_file(dir->path(), MAX_SINGLE_IMAGE_FILE).status, UPG_FILE_OPEN_ERROR);
}

TEST(PrivateTempDir, OnlyTheUserEntersItAndItGoesAway) {
  std::filesystem::path folder, image;
  {
    auto dir = PrivateTempDir::create();
    ASSERT_TRUE(dir);
    folder = dir->path();
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // Permission bits: the folder is for its owner only, 0700, and each written image is 0600.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(dir->write_file("MCU_UPG.bin", mcu_image(64), image), IMAGE_WRITE_OK);
    ASSERT_EQ(::stat(image.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(image.parent_path(), folder);
    std::filesystem::path again;
    // write_file never overwrites: a second write under an existing name fails, an empty image is
    // refused with its own status, and a name already taken by a symbolic link is refused, not
    // followed.
    EXPECT_EQ(dir->write_file("MCU_UPG.bin", mcu_image(64), again), IMAGE_WRITE_CREATE_FAIL);
    EXPECT_EQ(dir->write_file("FLASH_UPG.bin", {}, again), IMAGE_WRITE_EMPTY);
    std::filesystem::create_symlink("/dev/null", folder / "link.bin");
    EXPECT_EQ(dir->write_file("link.bin", mcu_image(64), again), IMAGE_WRITE_CREATE_FAIL);
  }
  // Leaving the block destroys dir, which removes the folder and what was written in it.
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(ImageParsers, FillTheContextOrLeaveNothingLoaded) {
  UpgradeRig rig;
  ASSERT_TRUE(rig.connect());
  FirmwareUpgrade& u = rig.upgrade;
  // A valid MCU file loads its size, the untransferred count, the head bytes from the image,
  // target MCU and state UPG_ENTER.
  EXPECT_EQ(u.MCUUpgParsingFile(rig.file("MCU_UPG.bin", mcu_image(1000, {4, 3, 2, 1}))), UPG_FILE_VALID);
  EXPECT_EQ(u.mcu_image_size(), 1000u);
  EXPECT_EQ(u.mcu_remaining(), 1000u);
  EXPECT_EQ(u.mcu_head(), (std::array<uint8_t, 4>{4, 3, 2, 1}));
  EXPECT_EQ(u.target(), UPG_TARGET_MCU);
  EXPECT_EQ(u.state(), UPG_ENTER);

  // A model id other than PC_MODEL_ID.
  const Bytes other_model = build_single_image(FW_ID_MCU, 0x5D, {}, payload_of(100, 0));
  EXPECT_EQ(u.MCUUpgBLParsingFile(rig.file("BL_UPG.bin", other_model)), UPG_FILE_INVALID);
  // A refused file leaves no image loaded, yet target() already names the parser that ran.
  EXPECT_EQ(u.mcu_image_size(), 0u);
  EXPECT_EQ(u.target(), UPG_TARGET_BOOTLOADER);
  EXPECT_EQ(u.MCUUpgParsingFile(rig.dir->path() / "absent_MCU_UPG.bin"), UPG_FILE_OPEN_ERROR);

  EXPECT_EQ(u.FlashUpgParsingFile(rig.file("FLASH_UPG.bin", dsp_image(777))), UPG_FILE_VALID);
  EXPECT_EQ(u.flash_image_size(), 777u);
  // The flash parser leaves the state at UPG_START, not UPG_ENTER.
  EXPECT_EQ(u.state(), UPG_START);

  EXPECT_EQ(u.ParsingUpgFWFile(rig.file("UPG_FW.bin", merged_image({mcu_image(64), dsp_image(90)}))), UPG_FILE_VALID);
  // The merged file loads both parts and sets the flash target.
  EXPECT_EQ(u.target(), UPG_TARGET_FLASH);
  EXPECT_EQ(u.flash_image_size(), 90u);
  EXPECT_EQ(u.mcu_image_size(), 64u);
  // A merged file with one part is refused, clearing both sizes the previous parse left.
  EXPECT_EQ(u.ParsingUpgFWFile(rig.file("bad_UPG_FW.bin", merged_image({mcu_image(64)}))), UPG_FILE_INVALID);
  EXPECT_EQ(u.flash_image_size() + u.mcu_image_size(), 0u);

  rig.link.close(false);
  // With the link closed, valid files are refused with UPG_CONNECT_FAIL.
  EXPECT_EQ(u.MCUUpgParsingFile(rig.file("MCU_UPG2.bin", mcu_image(64))), UPG_CONNECT_FAIL);
  EXPECT_EQ(u.FlashUpgParsingFile(rig.file("FLASH_UPG2.bin", dsp_image(64))), UPG_CONNECT_FAIL);
}

}  // namespace
}  // namespace rm::upgrade::test
