// The virtual amplifier's state file: everything the amplifier keeps comes back whole, and a file
// that is not a whole state is refused without touching the amplifier.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "sim/amp_state_file.h"
#include "support/log_capture.h"

namespace rm::sim {
namespace {

// A device whose every kind of state differs from the factory's.
AmpDevice ChangedDevice() {
  // The device starts from default options. Each following line changes one kind of kept state:
  // versions, scene bookkeeping, live and slot settings, a slot's lock, a name, a stored scalar,
  // the password and a memory word.
  AmpDevice d{AmpOptions{}};
  d.set_versions(1, 30);
  d.restore_scenes(0x0005, 3, 1);
  d.live().eq_band(2, 4)[4] = 0x55;
  d.slot(3).eq_band(0, 0)[0] = 0x12;
  d.slot(10).lock = 1;
  d.name(3) = {'R', 'o', 'a', 'd'};
  d.settings().scalar(3, 0x0B) = {1, 2, 3, 4};
  d.settings().password = {'a', 'b'};
  d.settings().memory[0x1000] = 0xDEADBEEF;
  return d;
}

// Restoring the text into a factory device must return an empty error. Serialising the result
// again must give the same text, which covers every field the text holds. The later checks confirm
// the restored values through the device's own accessors.
TEST(AmpState, EverythingTheAmplifierKeepsComesBack) {
  AmpDevice changed = ChangedDevice();
  const std::string text = AmpStateText(changed);
  AmpDevice fresh{AmpOptions{}};
  ASSERT_EQ(RestoreAmpState(text, fresh), "");
  EXPECT_EQ(AmpStateText(fresh), text);
  EXPECT_EQ(fresh.slave_version(), 30);
  EXPECT_EQ(fresh.valid_mask(), 0x0005);
  EXPECT_EQ(fresh.current_scene(), 3);
  EXPECT_EQ(fresh.live(), changed.live());
  EXPECT_EQ(fresh.slot(3), changed.slot(3));
  EXPECT_EQ(fresh.slot(10).lock, 1);
  EXPECT_EQ(fresh.name(3), changed.name(3));
  EXPECT_EQ(fresh.settings().scalar(3, 0x0B), (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(fresh.settings().memory.at(0x1000), 0xDEADBEEFu);
}

// without(from) keeps the text up to the first occurrence of from. shortImage removes the two hex
// digits after "live ", one byte of the image, and badHex puts zz in their place. Every variant
// must return a non-empty error and leave the target's text as it was. So restoring checks the
// whole input before it changes the device.
TEST(AmpState, AnythingButAWholeStateIsRefusedAndChangesNothing) {
  AmpDevice source = ChangedDevice();
  const std::string good = AmpStateText(source);
  const auto without = [&](const std::string& from) { return good.substr(0, good.find(from)); };
  std::string shortImage = good;
  shortImage.replace(shortImage.find("live ") + 5, 2, "");
  std::string badHex = good;
  badHex.replace(badHex.find("live ") + 5, 2, "zz");
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"another format", "rm2260-virtual-amp-state 2\n" + good.substr(good.find('\n') + 1)},
      {"cut short", without("end\n")},
      {"no live settings", without("live ") + good.substr(good.find("slot 1 "))},
      {"an image of the wrong size", shortImage},
      {"not hex", badHex},
      {"slot 11", without("end\n") + "slot 11 00\nend\n"},
      {"an unknown line", without("end\n") + "volume 3\nend\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AmpDevice target{AmpOptions{}};
    const std::string before = AmpStateText(target);
    EXPECT_NE(RestoreAmpState(c.text, target), "");
    EXPECT_EQ(AmpStateText(target), before);
  }
}

// A missing file loads successfully, reports existed as false and leaves factory state. Saving
// over a file holding "old" replaces it, and the folder then holds a single entry, so no side file
// is left behind. Saving into a folder that does not exist fails with an error containing that
// folder's name, and a junk file does not load.
TEST(AmpState, FilesAreReplacedWholeAndAMissingOneMeansFactoryState) {
  const std::filesystem::path dir = rm::test::make_temp_dir();
  const std::filesystem::path file = dir / "amp.state";
  AmpDevice device{AmpOptions{}};
  bool existed = true;
  ASSERT_TRUE(LoadAmpStateFile(file, device, &existed).ok);
  EXPECT_FALSE(existed);

  std::ofstream(file) << "old";
  AmpDevice changed = ChangedDevice();
  ASSERT_TRUE(SaveAmpStateFile(changed, file).ok);
  EXPECT_EQ(rm::test::read_file(file), AmpStateText(changed));
  // Only the state is left in the folder: the new file took the old one's place.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
  ASSERT_TRUE(LoadAmpStateFile(file, device, &existed).ok);
  EXPECT_TRUE(existed);
  EXPECT_EQ(AmpStateText(device), AmpStateText(changed));

  const AmpStateIo nowhere = SaveAmpStateFile(changed, dir / "missing" / "amp.state");
  EXPECT_FALSE(nowhere.ok);
  EXPECT_NE(nowhere.error.find("missing"), std::string::npos);
  std::ofstream(dir / "junk.state") << "not a state\n";
  EXPECT_FALSE(LoadAmpStateFile(dir / "junk.state", device).ok);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rm::sim
