// The edit history on disk: a save and a load give the same steps, at most 500 of them are kept,
// a damaged file is set aside (not deleted) and a fresh history starts, and each amplifier has a
// file of its own.
#include "preset/history_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "model/history/profile_fields.h"
#include "preset/preset_file.h"

namespace rm {
namespace {

namespace fs = std::filesystem;

class HistoryFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("rm_history_test_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

  fs::path dir_;
};

SceneProfile Edited(SceneProfile p, int i) {
  p.Band(i % kOutputCount, i % 11)->eqGain = static_cast<float>(i % 25) * 0.5f - 6.0f;
  return p;
}

// A history of `count` one-band steps, with `undone` of them undone.
EditHistory Made(size_t count, size_t undone = 0) {
  EditHistory h;
  SceneProfile p;
  for (size_t i = 0; i < count; ++i) {
    SceneProfile next = Edited(p, static_cast<int>(i));
    if (!h.Record(p, next, "step " + std::to_string(i), static_cast<int64_t>(i) * 10000)) {
      next.mainVolume = p.mainVolume == 0 ? 1 : 0;
      h.Record(p, next, "step " + std::to_string(i), static_cast<int64_t>(i) * 10000);
    }
    p = next;
  }
  for (size_t i = 0; i < undone; ++i) p = *h.Undo(p).target;
  return h;
}

TEST_F(HistoryFileTest, SavedAndLoadedHistoryHasTheSameSteps) {
  // Steps that touch settings beyond the scene file's: a band type, a compressor, a mixer level.
  EditHistory h;
  SceneProfile p0;
  SceneProfile p1 = p0;
  p1.Band(8, 3)->type = kBandTypeAllpassCode;
  SceneProfile p2 = p1;
  p2.compressor.at(1)->threshold = -20.5f;
  p2.inputMix.level.at(3)->set(2, 4, 17);
  // The amplifier changed between the steps: the next step does not start where the last ended.
  SceneProfile p3 = p2;
  p3.outputs.at(4)->delay = 2.125f;
  SceneProfile p4 = p3;
  p4.Band(0, 0)->eqFactor = 0.7f;
  h.Record(p0, p1, "band type", 0, "output 9 band 4 type");
  h.Record(p1, p2, "compressor", 10000);
  h.Record(p3, p4, "q", 20000);
  h.Undo(p4);

  const fs::path file = HistoryFilePath(dir_, "amp-X1");
  ASSERT_TRUE(SaveHistoryFile(file, h).ok);
  const HistoryLoad load = LoadHistoryFile(file);
  ASSERT_EQ(load.outcome, HistoryLoad::Outcome::kLoaded) << load.message;
  ASSERT_EQ(load.history.steps.size(), 3u);
  EXPECT_EQ(load.history.position, 2u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const HistoryStep& want = h.Steps()[i];
    const HistoryStep& got = load.history.steps[i];
    EXPECT_EQ(got.label, want.label);
    EXPECT_EQ(got.source, want.source);
    EXPECT_EQ(ProfileFieldValues(got.before), ProfileFieldValues(want.before));
    EXPECT_EQ(ProfileFieldValues(got.after), ProfileFieldValues(want.after));
  }
}

TEST_F(HistoryFileTest, AtMostTheLimitIsKeptOldestDroppedAndTheFileStaysSmall) {
  const EditHistory h = Made(EditHistory::kLimit + 30, 5);
  const fs::path file = HistoryFilePath(dir_, "virtual");
  ASSERT_TRUE(SaveHistoryFile(file, h).ok);
  // A profile is written once whole; each step then costs its label and the settings it changed.
  EXPECT_LT(fs::file_size(file), 200u * 1024u);
  const HistoryLoad load = LoadHistoryFile(file);
  ASSERT_EQ(load.outcome, HistoryLoad::Outcome::kLoaded) << load.message;
  ASSERT_EQ(load.history.steps.size(), EditHistory::kLimit);
  EXPECT_EQ(load.history.steps.front().label, h.Steps().front().label);
  EXPECT_EQ(load.history.position, EditHistory::kLimit - 5);

  // An EditHistory that somehow holds more (its own bound) is written at the limit too.
  std::vector<HistoryStep> more = h.Steps();
  more.insert(more.begin(), more.begin(), more.begin() + 20);
  EditHistory restored;
  restored.Restore(more, more.size());
  ASSERT_TRUE(SaveHistoryFile(file, restored).ok);
  EXPECT_EQ(LoadHistoryFile(file).history.steps.size(), EditHistory::kLimit);
}

TEST_F(HistoryFileTest, DamagedFileIsSetAsideAndAFreshHistoryStarts) {
  const fs::path good = dir_ / "good.json";
  ASSERT_TRUE(SaveHistoryFile(good, Made(3)).ok);
  const std::string text = Read(good);
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = text;
    const size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? t : t.replace(at, from.size(), to);
  };
  struct Case {
    const char* name;
    std::string text;
    const char* reason;
  };
  const std::string fields = std::to_string(ProfileFieldNames().size());
  std::string many_steps;
  for (size_t i = 0; i <= EditHistory::kLimit; ++i) many_steps += R"({"label":"x","source":"x","before":0,"after":0},)";
  const Case cases[] = {
      {"not JSON", text.substr(0, text.size() / 2), "not JSON"},
      {"empty", "", "not JSON"},
      {"another program's JSON", R"({"format":"other"})", "not an edit history"},
      {"a later version", replaced("\"version\":1", "\"version\":2"), "version"},
      {"profiles of another size", replaced("\"fields\":" + fields, "\"fields\":12"), "another size"},
      {"a step on a missing profile", replaced("\"after\":1", "\"after\":99"), "no such profile"},
      {"position past the steps", replaced("\"position\":3", "\"position\":4"), "position"},
      {"a profile of the wrong length", replaced("\"profiles\":[[", "\"profiles\":[[0,0,"), "settings"},
      {"more steps than are ever kept", replaced("\"steps\":[", "\"steps\":[" + many_steps), "too many steps"},
      {"a saved tune of the wrong length", replaced("\"steps\":[", "\"saved\":[1,2],\"steps\":["), "saved tune"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir_ / "amp-1.json";
    Write(file, c.text);
    const HistoryLoad load = LoadHistoryFile(file);
    EXPECT_EQ(load.outcome, HistoryLoad::Outcome::kSetAside);
    EXPECT_TRUE(load.history.steps.empty());
    EXPECT_NE(load.message.find(c.reason), std::string::npos) << load.message;
    EXPECT_FALSE(fs::exists(file));
    const fs::path aside = dir_ / "amp-1.json.damaged";
    EXPECT_NE(load.message.find(PathText(aside)), std::string::npos) << load.message;
    EXPECT_EQ(Read(aside), c.text);
    fs::remove(aside);
  }
  // A second damaged file does not replace the first one set aside.
  Write(dir_ / "amp-1.json", "one");
  LoadHistoryFile(dir_ / "amp-1.json");
  Write(dir_ / "amp-1.json", "two");
  LoadHistoryFile(dir_ / "amp-1.json");
  EXPECT_EQ(Read(dir_ / "amp-1.json.damaged"), "one");
  EXPECT_EQ(Read(dir_ / "amp-1.json.damaged-2"), "two");
  EXPECT_EQ(LoadHistoryFile(dir_ / "none.json").outcome, HistoryLoad::Outcome::kNoFile);
}

TEST_F(HistoryFileTest, TakenUpWithTheTuneLastSaved) {
  // Two steps on band 1 of output 1; the tune was saved after the first.
  const SceneProfile p0;
  SceneProfile p1 = p0;
  p1.Band(0, 1)->eqGain = -2.0f;
  SceneProfile p2 = p1;
  p2.Band(0, 1)->eqGain = -5.0f;
  EditHistory kept;
  kept.Record(p0, p1, "a", 0);
  kept.MarkSaved(p1);
  kept.Record(p1, p2, "b", 10000);
  const fs::path file = HistoryFilePath(dir_, "amp-S");
  ASSERT_TRUE(SaveHistoryFile(file, kept).ok);
  SceneProfile elsewhere = p2;
  elsewhere.outputs.at(5)->mute = 1;

  struct Case {
    const char* name;
    bool damage;
    const SceneProfile* amplifier;
    size_t steps;
    const SceneProfile* saved;
    const char* reason;  // empty: taken up
  };
  const Case cases[] = {
      {"where the history left it", false, &p2, 2, &p1, ""},
      {"changed meanwhile: the steps go, the saved tune stays", false, &elsewhere, 0, &p1, "output 6 mute"},
      {"damaged: what the amplifier holds counts as saved", true, &p2, 0, &p2, "damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SaveHistoryFile(file, kept).ok);
    if (c.damage) Write(file, "{");
    EditHistory h;
    h.Record(p0, elsewhere, "left from before", 0);
    const std::string reason = TakeUpHistory(LoadHistoryFile(file), *c.amplifier, h);
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    EXPECT_EQ(reason.empty(), *c.reason == '\0');
    EXPECT_EQ(h.Steps().size(), c.steps);
    ASSERT_TRUE(h.Saved().has_value());
    EXPECT_EQ(ProfileFieldValues(*h.Saved()), ProfileFieldValues(*c.saved));
    fs::remove(dir_ / "amp-S.json.damaged");
  }

  // A history of no steps keeps its saved tune alone; with no file, the amplifier's tune counts.
  EditHistory only_saved;
  only_saved.MarkSaved(p2);
  ASSERT_TRUE(SaveHistoryFile(file, only_saved).ok);
  EditHistory h;
  EXPECT_EQ(TakeUpHistory(LoadHistoryFile(file), p0, h), "");
  EXPECT_TRUE(h.Unsaved(p0));
  EXPECT_EQ(TakeUpHistory(LoadHistoryFile(dir_ / "none.json"), p0, h), "");
  EXPECT_FALSE(h.Unsaved(p0));
  // A history never saved leaves "saved" out of its file.
  ASSERT_TRUE(SaveHistoryFile(file, Made(2)).ok);
  EXPECT_EQ(Read(file).find("\"saved\""), std::string::npos);
  EXPECT_FALSE(LoadHistoryFile(file).history.saved.has_value());
}

TEST_F(HistoryFileTest, EachAmplifierHasAFileOfItsOwn) {
  EXPECT_EQ(HistoryKeyForSerial("VA2260-000001"), "amp-VA2260-000001");
  EXPECT_EQ(HistoryKeyForSerial(""), std::nullopt);
  // Characters a path could take in another sense are replaced, and a hash keeps serials apart.
  const std::string dotted = *HistoryKeyForSerial("../a/b");
  EXPECT_EQ(dotted.find_first_of("./\\"), std::string::npos) << dotted;
  EXPECT_NE(dotted, *HistoryKeyForSerial("../a\\b"));
  // One state file, however it is named, is one key; another file is another.
  fs::create_directories(dir_ / "sub");
  const std::string state = HistoryKeyForStateFile(dir_ / "state.json");
  EXPECT_EQ(state.rfind("virtual-", 0), 0u) << state;
  EXPECT_EQ(HistoryKeyForStateFile(dir_ / "sub" / ".." / "state.json"), state);
  EXPECT_NE(HistoryKeyForStateFile(dir_ / "other.json"), state);
  EXPECT_EQ(HistoryFilePath(dir_, "amp-7"), dir_ / "history" / "amp-7.json");
}

}  // namespace
}  // namespace rm
