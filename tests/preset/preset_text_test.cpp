// The two preset formats as text: what is written, in which order, and what a reader accepts.
#include "preset/preset_text.h"

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "preset/preset_fixture.h"

namespace rm {
namespace {

using test::Edited;
using test::kDropLast;
using test::kRemove;

// On failure this records an error and returns "", so the test goes on and fails at its own
// comparisons instead of throwing on an empty optional.
std::string SceneText(const SceneFileContent& content) {
  auto text = SceneFileText(content);
  EXPECT_TRUE(text.has_value());
  return text.value_or("");
}

// This does the same for the whole-configuration format.
std::string WholeText(const WholeFileContent& content) {
  auto text = WholeFileText(content);
  EXPECT_TRUE(text.has_value());
  return text.value_or("");
}

// The keys of the object at path ("" = the top level), in written order.
std::vector<std::string> KeysAt(const std::string& text, const std::string& path) {
  // The walk follows the path segments. An array step is parsed as an index with std::stoi, and an
  // object step matches its key case-sensitively. A missing step leaves o null, so no keys are
  // returned.
  std::unique_ptr<cJSON, decltype(&cJSON_Delete)> root(cJSON_Parse(text.c_str()), &cJSON_Delete);
  const cJSON* o = root.get();
  size_t start = 0;
  // With an empty path the loop does not run, and o stays the top-level object.
  while (o != nullptr && !path.empty() && start <= path.size()) {
    const size_t slash = path.find('/', start);
    const std::string step = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    o = cJSON_IsArray(o) ? cJSON_GetArrayItem(o, std::stoi(step)) : cJSON_GetObjectItemCaseSensitive(o, step.c_str());
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  std::vector<std::string> keys;
  // cJSON keeps an object's members as a linked list in parse order, so following child and then
  // next yields the keys in written order. Array elements have no key and give "".
  for (const cJSON* e = o ? o->child : nullptr; e != nullptr; e = e->next)
    keys.emplace_back(e->string ? e->string : "");
  return keys;
}

using Keys = std::vector<std::string>;
// Both formats share these key orders for a channel, its crossover, each of the crossover's two
// filters, and a band.
const Keys kChannelKeys = {"eqSize", "gain", "mute", "delay", "solo", "phase", "bypass", "crossover", "eqArray"};
const Keys kCrossoverKeys = {"bpType", "hp", "lp"};
const Keys kFilterKeys = {"fs", "type", "slope", "bypass"};
const Keys kBandKeys = {"freq", "eqFactor", "eqGain", "enable"};

// The scene format puts header values first, then the ten channels, then the input, mix and vice
// tables, then the output tables and the modes.
TEST(PresetText, SceneFileKeepsItsKeyOrder) {
  const std::string text = SceneText(test::SceneContent(1));
  EXPECT_EQ(KeysAt(text, ""),
            (Keys{"model",          "model_name", "source",     "mainVolume",     "acc",           "subVolume",
                  "mainVolumeMute", "channels",   "inputs",     "inputMixVolume", "csmViceSource", "csmViceCh",
                  "csmViceGain",    "outputs",    "outputs_bk", "linkOutputs",    "bridgeOutputs", "showOutChEqualizer",
                  "currOutChannel", "linkMode",   "lockMode",   "inMixPhase"}));
  // Channel 9 is the last of the ten channels, which the "nine channels" case below requires, so
  // the order is checked at the far end of the array.
  EXPECT_EQ(KeysAt(text, "channels/9"), kChannelKeys);
  EXPECT_EQ(KeysAt(text, "channels/9/crossover"), kCrossoverKeys);
  EXPECT_EQ(KeysAt(text, "channels/9/crossover/lp"), kFilterKeys);
  EXPECT_EQ(KeysAt(text, "channels/9/eqArray/10"), kBandKeys);
}

// The whole format moves the vice tables to the top level for the live profile. As a result,
// currentProfile has inMixPhase but no csmVice keys, while each entry of sceneArray has its own
// csmVice keys and no inMixPhase.
TEST(PresetText, WholeFileKeepsItsKeyOrder) {
  const std::string text = WholeText(*test::WholeContent(1));
  EXPECT_EQ(KeysAt(text, ""),
            (Keys{"model", "model_name", "source", "mainVolume", "acc", "subVolume", "mainVolumeMute", "sceneName",
                  "csmViceSource", "csmViceCh", "csmViceGain", "currentProfile", "sceneArray"}));
  EXPECT_EQ(KeysAt(text, "currentProfile"),
            (Keys{"channels", "inputs", "inputMixVolume", "inMixPhase", "outputs", "outputs_bk", "linkOutputs",
                  "bridgeOutputs", "showOutChEqualizer", "currOutChannel", "linkMode", "lockMode"}));
  EXPECT_EQ(KeysAt(text, "sceneArray/9"), (Keys{"channels", "inputs", "inputMixVolume", "csmViceSource", "csmViceCh",
                                                "csmViceGain", "outputs", "outputs_bk", "linkOutputs", "bridgeOutputs",
                                                "showOutChEqualizer", "currOutChannel", "linkMode", "lockMode"}));
  EXPECT_EQ(KeysAt(text, "sceneArray/0/channels/4"), kChannelKeys);
  // Band 20 of channel 0 is the 21st band, the most that channel 0 holds.
  EXPECT_EQ(KeysAt(text, "currentProfile/channels/0/eqArray/20"), kBandKeys);
}

TEST(PresetText, ChannelIsPrintedUnformattedWithFloatsWidened) {
  SceneFileContent content;
  ChannelSettings& ch = *content.profile.outputs.at(4);
  ch.eqSize = 2;  // two bands keep the golden text short
  ch.gain = -3.5f;
  ch.delay = 1.25f;
  ch.mute = 1;
  ch.crossover = {kBpTypeBoth, {80, 1, 2, 0}, {12000, 0, 4, 0}};
  *content.profile.Band(4, 0) = {-2.5f, 0.7f, 63, 1, 0};
  *content.profile.Band(4, 1) = {3.0f, 1.41f, 20000, 0, 1};
  // All other channels keep their defaults, so the golden text can be matched as a substring
  // wherever channel 4 lands.
  const std::string text = SceneText(content);
  // The double of a float prints with as many digits as the JSON library needs to read it back
  // (0.7f as 0.699999988079071); narrowed again it is the same float.
  const std::string golden =
      R"({"eqSize":2,"gain":-3.5,"mute":1,"delay":1.25,"solo":0,"phase":0,"bypass":0,)"
      R"("crossover":{"bpType":3,"hp":{"fs":80,"type":1,"slope":2,"bypass":0},"lp":{"fs":12000,"type":0,"slope":4,"bypass":0}},)"
      R"("eqArray":[{"freq":63,"eqFactor":0.699999988079071,"eqGain":-2.5,"enable":1},)"
      R"({"freq":20000,"eqFactor":1.4099999666213989,"eqGain":3,"enable":0}]})";
  // eqGain 3.0f prints as 3, with no decimal point, and an integer-valued float such as -3.5 needs
  // no extra digits.
  EXPECT_NE(text.find(golden), std::string::npos) << text.substr(0, 300);
  // rfind starting at 0 finds a match only at the very beginning, so this checks that the text
  // opens with the default header and that the first channel has 21 bands.
  EXPECT_EQ(text.rfind(R"({"model":94,"model_name":"RM-2260QPRO","source":0,"mainVolume":30,"acc":0,"subVolume":0,)"
                       R"("mainVolumeMute":0,"channels":[{"eqSize":21,)",
                       0),
            0u);
  // Every byte must lie between a space and 0x7F, exclusive. This proves the text has no
  // formatting whitespace and no raw bytes above ASCII.
  for (const char c : text) {
    ASSERT_TRUE(c > ' ' && static_cast<unsigned char>(c) < 0x80) << "white space or non-ASCII byte " << int(c);
  }
}

TEST(PresetText, SceneRoundTripKeepsEveryField) {
  const SceneFileContent written = test::SceneContent(2);
  // The fixture sets output 0 to exactly -3.5 for every seed, and this check makes sure it still
  // does, so the final check tests an exactly representable value.
  ASSERT_EQ(written.profile.outputs.at(0)->gain, -3.5f);
  SceneFileContent read;
  const PresetResult result = ParseSceneText(SceneText(written), read);
  ASSERT_TRUE(result.ok()) << result.detail;
  // Each field holds a value seeded to differ from the others, so whole-profile equality catches a
  // skipped or swapped field.
  EXPECT_EQ(read.profile, written.profile);
  EXPECT_EQ(read.focusedOutput, written.focusedOutput);
  EXPECT_EQ(read.profile.outputs.at(0)->gain, -3.5f);
}

TEST(PresetText, WholeRoundTripKeepsEveryFieldAndName) {
  auto written = test::WholeContent(3);
  written->whole.names[0] = "0123456789ABCDEF";  // all 16 bytes in use
  written->whole.names[1] = "\xBF\xCD\xCC\xFC";  // a GBK name: raw bytes travel unchanged
  written->whole.names[2] = "";
  auto read = std::make_unique<WholeFileContent>();
  const PresetResult result = ParseWholeText(WholeText(*written), *read);
  ASSERT_TRUE(result.ok()) << result.detail;
  EXPECT_EQ(read->whole.live, written->whole.live);
  // The ten slots are compared one at a time so that a failure names the slot index.
  for (size_t k = 0; k < 10; ++k) EXPECT_EQ(read->whole.slot_profiles[k], written->whole.slot_profiles[k]) << k;
  EXPECT_EQ(read->whole.names, written->whole.names);
  EXPECT_EQ(read->focusedOutput, written->focusedOutput);
}

// Each name is padded with zero bytes to its 16-byte field and then encoded, which gives 24
// characters ending in "==". "Car" becomes Car followed by 13 NUL bytes, and the empty name
// becomes 16 NUL bytes, so its text is mostly A's.
TEST(PresetText, SceneNamesAreTheirWhole16BytesInBase64) {
  auto content = test::WholeContent(0);
  content->whole.names[0] = "0123456789ABCDEF";
  content->whole.names[1] = "";
  content->whole.names[2] = "Car";
  const std::string text = WholeText(*content);
  EXPECT_NE(
      text.find(R"("sceneName":["MDEyMzQ1Njc4OUFCQ0RFRg==","AAAAAAAAAAAAAAAAAAAAAA==","Q2FyAAAAAAAAAAAAAAAAAA==",)"),
      std::string::npos);
}

// Each case gives a key path into a good text, the replacement JSON (or kRemove or kDropLast), and
// the status expected from parsing the edited text.
struct Edit {
  const char* what;
  const char* path;
  const char* replacement;
  PresetStatus expected;
};

// Each bad file fails with its message and leaves the target exactly as it was.
TEST(PresetText, BadSceneFilesFailAndChangeNothing) {
  // The good text comes from seed 4 and the target from seed 7. Because the two differ, an
  // unchanged target shows that no field was partly written.
  const std::string good = SceneText(test::SceneContent(4));
  const Edit edits[] = {
      {"another model", "model", "93", PresetStatus::ModelMismatch},
      {"no model", "model", kRemove, PresetStatus::LoadError},
      {"model as text", "model", R"("94")", PresetStatus::LoadError},
      {"nine channels", "channels", kDropLast, PresetStatus::LoadError},
      {"a band fewer than eqSize", "channels/2/eqArray", kDropLast, PresetStatus::LoadError},
      {"mute as true", "channels/0/mute", "true", PresetStatus::LoadError},
      {"gain as null", "channels/1/gain", "null", PresetStatus::LoadError},
      {"delay as text", "channels/1/delay", R"("1.5")", PresetStatus::LoadError},
      {"enable as text", "channels/3/eqArray/0/enable", R"("1")", PresetStatus::LoadError},
      {"band not an object", "channels/3/eqArray/4", "[]", PresetStatus::LoadError},
      {"channel not an object", "channels/4", "7", PresetStatus::LoadError},
      {"no low-pass", "channels/9/crossover/lp", kRemove, PresetStatus::LoadError},
      {"bpType false", "channels/9/crossover/bpType", "false", PresetStatus::LoadError},
      {"eight sources of inputs", "inputs", kDropLast, PresetStatus::LoadError},
      {"short inputs row", "inputs/4", kDropLast, PresetStatus::LoadError},
      {"short input-mix row", "inputMixVolume/8/9", kDropLast, PresetStatus::LoadError},
      {"four bridge flags", "bridgeOutputs", kDropLast, PresetStatus::LoadError},
      {"nine roles", "outputs_bk", kDropLast, PresetStatus::LoadError},
      {"seven phases", "inMixPhase/0", kDropLast, PresetStatus::LoadError},
      {"no source", "source", kRemove, PresetStatus::LoadError},
      {"no subVolume", "subVolume", kRemove, PresetStatus::LoadError},
      {"linkMode false", "linkMode", "false", PresetStatus::LoadError},
      {"no currOutChannel", "currOutChannel", kRemove, PresetStatus::LoadError},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.what);
    const std::string text = Edited(good, e.path, e.replacement);
    // Edited returns "" when the path cannot be found. Without this check, such a case would test
    // an empty text instead of the damage it names.
    ASSERT_FALSE(text.empty());
    SceneFileContent target = test::SceneContent(7);
    const SceneFileContent before = target;
    const PresetResult result = ParseSceneText(text, target);
    // Only a different model number gives ModelMismatch. A model that is missing or written as
    // text, and every type, count or length error, gives LoadError.
    EXPECT_EQ(result.status, e.expected) << result.detail;
    // Every failure must also carry a detail message.
    EXPECT_FALSE(result.detail.empty());
    EXPECT_EQ(target.profile, before.profile);
    EXPECT_EQ(target.focusedOutput, before.focusedOutput);
  }
}

TEST(PresetText, SceneFileTextThatIsNotJsonCannotBeOpened) {
  const std::string good = SceneText(test::SceneContent(4));
  // The texts are an empty one, half a file, a good file followed by a stray character, an
  // unclosed object, and two lone bytes. None of them parses as JSON, so each gives OpenError.
  const std::string texts[] = {"", good.substr(0, good.size() / 2), good + "x", "{\"model\":94", "\xEF\xBB"};
  for (const std::string& text : texts) {
    SceneFileContent target;
    EXPECT_EQ(ParseSceneText(text, target).status, PresetStatus::OpenError) << text.substr(0, 40);
  }
  SceneFileContent target;
  // Valid JSON of the wrong shape gives LoadError, not OpenError, and trailing CR LF after a good
  // file is accepted.
  EXPECT_EQ(ParseSceneText("[]", target).status, PresetStatus::LoadError);
  EXPECT_EQ(ParseSceneText(good + "\r\n", target).status, PresetStatus::Ok);
  EXPECT_EQ(MessageKey(PresetStatus::OpenError), "profile_open_error");
  EXPECT_EQ(MessageKey(PresetStatus::ModelMismatch), "software_not_match");
}

// The number of bands depends on the output: output 0 holds up to 21 and output 5 up to 11. One
// more than that, or a negative count, must fail.
TEST(PresetText, EqSizeMustFitTheOutputsBandStore) {
  struct Case {
    int channel;
    int eqSize;
    bool ok;
  };
  const Case cases[] = {{0, 21, true}, {0, 22, false}, {5, 11, true}, {5, 12, false}, {3, 4, true}, {0, -1, false}};
  const std::string good = SceneText(test::SceneContent(0));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "channel " << c.channel << " eqSize " << c.eqSize);
    std::string bands = "[";
    // std::max stops the loop from running for eqSize -1, which leaves an empty array.
    for (int j = 0; j < std::max(c.eqSize, 0); ++j) {
      bands += std::string(j ? "," : "") + R"({"freq":)" + std::to_string(100 + j) +
               R"(,"eqFactor":2,"eqGain":1,"enable":1})";
    }
    bands += "]";
    const std::string base = "channels/" + std::to_string(c.channel);
    // eqSize and eqArray are edited together so that they always agree, and only the bound decides
    // each case.
    std::string text = Edited(good, base + "/eqSize", std::to_string(c.eqSize).c_str());
    text = Edited(text, base + "/eqArray", bands.c_str());
    SceneFileContent target;
    const PresetResult result = ParseSceneText(text, target);
    EXPECT_EQ(result.ok(), c.ok) << result.detail;
    if (c.ok) {
      EXPECT_EQ(target.profile.BandCount(c.channel), c.eqSize);
      // A band's freq is 100 plus its index, so the last band of a 21-band case must read 120.
      // This proves every band was read, not just the count.
      if (c.eqSize > 0) { EXPECT_EQ(target.profile.Band(c.channel, c.eqSize - 1)->freq, 100 + c.eqSize - 1); }
    }
  }
}

TEST(PresetText, LenientPartsOfTheSceneFormat) {
  const SceneFileContent source = test::SceneContent(5);
  const std::string good = SceneText(source);
  const SceneFileContent old = test::SceneContent(8);

  struct Case {
    const char* what;
    std::string text;
  };
  // csmViceGain may be missing, have a short row, or be a plain number, and the file still loads.
  const Case optional[] = {
      {"no csmViceGain", Edited(good, "csmViceGain", kRemove)},
      {"csmViceGain with a short row", Edited(good, "csmViceGain/3", kDropLast)},
      {"csmViceGain as a number", Edited(good, "csmViceGain", "5")},
  };
  for (const Case& c : optional) {
    SCOPED_TRACE(c.what);
    // The target starts from seed 8, so a table that stays as it was can be told apart from one
    // read from the file.
    SceneFileContent target = old;
    ASSERT_TRUE(ParseSceneText(c.text, target).ok());
    // The whole table stays as it was; the rest comes from the file.
    EXPECT_EQ(target.profile.inputMix.viceGain, old.profile.inputMix.viceGain);
    // After the source's table is copied in, whole-profile equality shows that every other field
    // came from the file.
    target.profile.inputMix.viceGain = source.profile.inputMix.viceGain;
    EXPECT_EQ(target.profile, source.profile);
  }

  // An enable that is not 0 switches the band on.
  for (const char* value : {"0.5", "-2", "0"}) {
    SceneFileContent target;
    ASSERT_TRUE(ParseSceneText(Edited(good, "channels/1/eqArray/2/enable", value), target).ok());
    EXPECT_EQ(target.profile.Band(1, 2)->enable, std::string(value) == "0" ? 0 : 1) << value;
  }

  // Keys match without regard to case, the first of two equal keys wins, unknown keys are ignored.
  std::string text = good;
  // 12 is the length of "mainVolume" together with its two quotes.
  text.replace(text.find("\"mainVolume\""), 12, "\"MAINVOLUME\"");
  // The opening brace is replaced by a brace and three keys, so "acc":17 comes before "ACC":18 and
  // before the file's own acc. 17 wins.
  text.replace(0, 1, R"({"acc":17,"ACC":18,"comment":"made by hand",)");
  SceneFileContent target;
  ASSERT_TRUE(ParseSceneText(text, target).ok());
  // The upper-case key still fills mainVolume from the file.
  EXPECT_EQ(target.profile.mainVolume, source.profile.mainVolume);
  EXPECT_EQ(target.profile.acc, 17);

  // subVolume is read but the profile keeps addressing scene 0.
  ASSERT_TRUE(ParseSceneText(Edited(good, "subVolume", "3"), target).ok());
  // A subVolume of 3 is accepted, yet scene stays 0.
  EXPECT_EQ(target.profile.scene, 0);
}

TEST(PresetText, BadWholeFilesFailAndChangeNothing) {
  const std::string good = WholeText(*test::WholeContent(4));
  const Edit edits[] = {
      {"another model", "model", "93", PresetStatus::ModelMismatch},
      {"nine names", "sceneName", kDropLast, PresetStatus::LoadError},
      {"a name as a number", "sceneName/3", "7", PresetStatus::LoadError},
      {"a name not in Base64", "sceneName/3", R"("@@@@")", PresetStatus::LoadError},
      {"no current profile", "currentProfile", kRemove, PresetStatus::LoadError},
      {"current profile short inputs row", "currentProfile/inputs/0", kDropLast, PresetStatus::LoadError},
      {"current profile without input phases", "currentProfile/inMixPhase", kRemove, PresetStatus::LoadError},
      {"current profile mute true", "currentProfile/channels/7/mute", "true", PresetStatus::LoadError},
      {"main mute null", "mainVolumeMute", "null", PresetStatus::LoadError},
      {"nine scenes", "sceneArray", kDropLast, PresetStatus::LoadError},
      {"a scene not an object", "sceneArray/0", "1", PresetStatus::LoadError},
      {"a scene band short", "sceneArray/6/channels/2/eqArray", kDropLast, PresetStatus::LoadError},
      {"a scene mute true", "sceneArray/9/channels/9/mute", "true", PresetStatus::LoadError},
      {"a scene without lockMode", "sceneArray/9/lockMode", kRemove, PresetStatus::LoadError},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.what);
    const std::string text = Edited(good, e.path, e.replacement);
    ASSERT_FALSE(text.empty());
    // Target and before come from the same seed but are built separately, so before does not
    // depend on a copy.
    auto target = test::WholeContent(9);
    const auto before = test::WholeContent(9);
    const PresetResult result = ParseWholeText(text, *target);
    EXPECT_EQ(result.status, e.expected) << result.detail;
    EXPECT_EQ(target->whole.live, before->whole.live);
    EXPECT_EQ(target->whole.slot_profiles, before->whole.slot_profiles);
    EXPECT_EQ(target->whole.names, before->whole.names);
  }
  WholeFileContent target;
  // The first 100 characters are not valid JSON. For a whole file this still gives LoadError,
  // where a scene file would give OpenError.
  EXPECT_EQ(ParseWholeText(good.substr(0, 100), target).status, PresetStatus::LoadError);
  EXPECT_EQ(MessageKey(PresetStatus::LoadError), "profile_load_error");
}

TEST(PresetText, WholeFileBridgeFlagsAndMissingTablesLeaveValuesAsTheyWere) {
  auto source = test::WholeContent(6);
  std::string text = WholeText(*source);
  // The five 1s in the live profile's bridge flags, the removed bridge flags and vice tables, and
  // the long name each test one lenient rule of the whole format.
  text = Edited(text, "currentProfile/bridgeOutputs", "[1,1,1,1,1]");
  text = Edited(text, "sceneArray/2/bridgeOutputs", kRemove);
  text = Edited(text, "csmViceGain", kRemove);
  text = Edited(text, "sceneArray/1/csmViceCh", kRemove);
  // A name longer than the 16-byte field keeps its first 16 bytes.
  text = Edited(text, "sceneName/5", R"("MDEyMzQ1Njc4OUFCQ0RFRkdISUpL")");
  source->whole.names[5] = "0123456789ABCDEF";
  auto target = test::WholeContent(10);
  // The slots' bridge flags are set to 1, so a kept value differs from both the defaults and the
  // file's values.
  for (auto& slot : target->whole.slot_profiles) slot.bridge.fill(1);
  const auto old = std::make_unique<WholeFileContent>(*target);
  const PresetResult result = ParseWholeText(text, *target);
  ASSERT_TRUE(result.ok()) << result.detail;
  // The live bridge flags ignore the five 1s in the file, and slot 2 keeps its own flags after its
  // key is removed.
  EXPECT_EQ(target->whole.live.bridge, old->whole.live.bridge);
  EXPECT_EQ(target->whole.slot_profiles[2].bridge, old->whole.slot_profiles[2].bridge);
  // Removing the top-level csmViceGain leaves the live gain table unchanged, and removing slot 1's
  // csmViceCh leaves that slot's channel table unchanged.
  EXPECT_EQ(target->whole.live.inputMix.viceGain, old->whole.live.inputMix.viceGain);
  EXPECT_EQ(target->whole.slot_profiles[1].inputMix.viceChannel, old->whole.slot_profiles[1].inputMix.viceChannel);
  // Everything else came from the file.
  EXPECT_EQ(target->whole.live.inputMix.viceChannel, source->whole.live.inputMix.viceChannel);
  EXPECT_EQ(target->whole.slot_profiles[1].inputMix.viceGain, source->whole.slot_profiles[1].inputMix.viceGain);
  // Comparing the names includes slot 5, whose expected name was cut to 16 bytes above.
  EXPECT_EQ(target->whole.names, source->whole.names);
}

}  // namespace
}  // namespace rm
