// The commands against the virtual amplifier: info and the scene slots, dump and load (a round
// trip gives the same file), diff, curve (the model's own curves), REW text, backups, and the
// failures: files that are missing or for another model, a missing, silent or held amplifier.
#include <cjson/cJSON.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "base/instance_lock.h"
#include "cli_rig.h"
#include "link/link_core.h"
#include "link/dsp_subcommands.h"
#include "preset/preset_file.h"

namespace rm::cli::test {
namespace {

// The subcommand of the CMD_MCU handshake. The fault plan that keeps an amplifier silent drops
// replies to it.
constexpr uint8_t kHandshakeSubcommand = 0x08;

// The first line is read and dropped as the header; each line after it becomes one row of numbers.
std::vector<std::vector<double>> ParseCsv(const std::string& text) {
  std::vector<std::vector<double>> rows;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::vector<double> row;
    std::istringstream cells(line);
    std::string cell;
    while (std::getline(cells, cell, ',')) row.push_back(std::stod(cell));
    rows.push_back(row);
  }
  return rows;
}

// The protocol carries a band's Q in tenths, so a factory Q of 1.41 comes back as 1.4 once pushed:
// the amplifier is first given a configuration that came over the wire, so later comparisons see
// only what a test changed.
void SettleOnTheWire(CliRig& rig) {
  const std::string settled = rig.path("settled.wpf").string();
  ASSERT_EQ(rig.Amp({"dump", settled}).code, 0);
  // --no-backup keeps this settling step from making a backup folder that later tests would see.
  ASSERT_EQ(rig.Amp({"--no-backup", "load", settled}).code, 0);
}

TEST(CliCommands, InfoAndTheSceneSlots) {
  CliRig rig;
  // The slot is saved at -10 and the live gain then set to -30, so reading -10 after loading the
  // slot proves the value came from the slot.
  ASSERT_EQ(rig.Amp({"set", "output.1.gain", "-10"}).code, 0);
  ASSERT_EQ(rig.Amp({"scene", "save", "2", "Road"}).code, 0);
  ASSERT_EQ(rig.Amp({"set", "output.1.gain", "-30"}).code, 0);

  const CliResult info = rig.Amp({"info"});
  ASSERT_EQ(info.code, 0) << info.err;
  EXPECT_NE(info.out.find("firmware: 1.28"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("flash version: 20240601"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("current scene: 2"), std::string::npos) << info.out;
  // The '*' marks slot 2 as the current scene.
  EXPECT_NE(info.out.find("2 * Road"), std::string::npos) << info.out;

  // A name another slot holds is refused, and nothing is saved.
  const CliResult clash = rig.Amp({"scene", "save", "5", "Road"});
  EXPECT_EQ(clash.code, 2);
  // Slot 5 stays empty after the refused save.
  EXPECT_NE(rig.Amp({"scene", "list"}).out.find("5   (empty)"), std::string::npos);

  ASSERT_EQ(rig.Amp({"scene", "load", "2"}).code, 0);
  EXPECT_EQ(rig.Amp({"get", "output.1.gain"}).out, "-10.0\n");

  ASSERT_EQ(rig.Amp({"scene", "delete", "2"}).code, 0);
  const CliResult list = rig.Amp({"--json", "scene", "list"});
  cJSON* doc = cJSON_Parse(list.out.c_str());
  ASSERT_NE(doc, nullptr);
  // Index 1 of the JSON list is slot 2. After the delete, its name is empty.
  const cJSON* second = cJSON_GetArrayItem(cJSON_GetObjectItemCaseSensitive(doc, "scenes"), 1);
  EXPECT_STREQ(cJSON_GetStringValue(cJSON_GetObjectItemCaseSensitive(second, "name")), "");
  cJSON_Delete(doc);
}

TEST(CliCommands, DumpLoadDumpGivesTheSameFile) {
  for (const std::string ext : {".spf", ".wpf"}) {
    SCOPED_TRACE(ext);
    // A fresh rig for each extension, so the .spf round trip and the .wpf round trip do not share
    // a state.
    CliRig rig;
    rig.ProtectionOff();
    SettleOnTheWire(rig);
    ASSERT_EQ(rig.Amp({"set", "output.2.gain", "-7", "output.5.hp.freq", "120", "output.5.hp.slope", "3",
                       "output.1.band.4.gain", "-2.5", "output.3.delay.ms", "1.25"})
                  .code,
              0);
    ASSERT_EQ(rig.Amp({"scene", "save", "4", "Club"}).code, 0);
    const std::string first = rig.path("first" + ext).string();
    const std::string second = rig.path("second" + ext).string();
    ASSERT_EQ(rig.Amp({"dump", first}).code, 0);
    // Everything changed, then the file pushed back.
    ASSERT_EQ(rig.Amp({"set", "output.2.gain", "-40", "output.5.hp.freq", "900", "output.1.band.4.gain", "5"}).code, 0);
    // The whole .wpf file holds the slots too, so slot 4 is deleted first and the load must bring
    // it back for the second dump to match.
    if (ext == ".wpf") { ASSERT_EQ(rig.Amp({"--no-backup", "scene", "delete", "4"}).code, 0); }
    const CliResult load = rig.Amp({"--no-backup", "load", first});
    ASSERT_EQ(load.code, 0) << load.err;
    ASSERT_EQ(rig.Amp({"dump", second}).code, 0);
    // The two dumps must match byte for byte.
    EXPECT_EQ(rm::test::read_file(first), rm::test::read_file(second));
  }
}

TEST(CliCommands, DiffListsEachSettingThatDiffers) {
  CliRig rig;
  rig.ProtectionOff();
  SettleOnTheWire(rig);
  const std::string a = rig.path("a.spf").string();
  const std::string b = rig.path("b.spf").string();
  ASSERT_EQ(rig.Amp({"dump", a}).code, 0);
  ASSERT_EQ(rig.Amp({"set", "output.3.gain", "-6", "output.1.band.2.freq", "63"}).code, 0);
  ASSERT_EQ(rig.Amp({"dump", b}).code, 0);

  // A diff of two files runs without the virtual amplifier arguments.
  const CliResult files = rig.Run({"diff", a, b});
  ASSERT_EQ(files.code, 0) << files.err;
  EXPECT_NE(files.out.find("output.3.gain: 0.0 \xE2\x86\x92 -6.0"), std::string::npos) << files.out;
  EXPECT_NE(files.out.find("output.1.band.2.freq: 28 \xE2\x86\x92 63"), std::string::npos) << files.out;
  // A band edit on an output whose bands are all flat leaves its EQ bypassed, as in the window.
  EXPECT_NE(files.out.find("output.1.bypass: off \xE2\x86\x92 on"), std::string::npos) << files.out;
  // The three are the gain, the band frequency and the bypass flag that the band edit turned on.
  EXPECT_NE(files.out.find("3 differences"), std::string::npos) << files.out;

  // The file against the live amplifier: the same three.
  const CliResult live = rig.Amp({"--json", "diff", a});
  cJSON* doc = cJSON_Parse(live.out.c_str());
  ASSERT_NE(doc, nullptr) << live.out;
  EXPECT_EQ(cJSON_GetNumberValue(cJSON_GetObjectItemCaseSensitive(doc, "count")), 3);
  cJSON_Delete(doc);
  // A file compared with itself reports no differences.
  EXPECT_NE(rig.Run({"diff", b, b}).out.find("no differences"), std::string::npos);

  // Whole configurations: the slots are compared too, their names included.
  const std::string wa = rig.path("a.wpf").string();
  const std::string wb = rig.path("b.wpf").string();
  ASSERT_EQ(rig.Amp({"dump", wa}).code, 0);
  // The save into slot 3 holds the earlier -6 dB gain, so the whole-file diff shows the slot's new
  // name and that gain under "scene.3.".
  ASSERT_EQ(rig.Amp({"scene", "save", "3", "Road"}).code, 0);
  ASSERT_EQ(rig.Amp({"dump", wb}).code, 0);
  const CliResult whole = rig.Run({"diff", wa, wb});
  EXPECT_NE(whole.out.find("scene.3.name: - \xE2\x86\x92 Road"), std::string::npos) << whole.out;
  EXPECT_NE(whole.out.find("scene.3.output.3.gain: 0.0 \xE2\x86\x92 -6.0"), std::string::npos) << whole.out;
}

TEST(CliCommands, CurveIsTheModelsCurveFromAFileOrTheAmplifier) {
  CliRig rig;
  ASSERT_EQ(rig.Amp({"set", "output.3.hp.freq", "100", "output.3.hp.slope", "4", "output.3.band.6.gain", "-6",
                     "output.3.band.6.q", "3", "output.3.phase", "reverse"})
                .code,
            0);
  const std::string file = rig.path("curve.spf").string();
  ASSERT_EQ(rig.Amp({"dump", file}).code, 0);

  EqualizerManager model;
  ASSERT_TRUE(ReadSceneFile(file, model).ok());
  model.UpdateAllChannelCurves();
  // Curve takes zero-based indices, so index 2 is output 3.
  const ChannelCurve& expected = *model.Curve(2);

  for (const bool fromFile : {true, false}) {
    SCOPED_TRACE(fromFile ? "file" : "amplifier");
    const CliResult r = fromFile ? rig.Run({"curve", file, "--output", "3"}) : rig.Amp({"curve", "--output", "3"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = ParseCsv(r.out);
    ASSERT_EQ(rows.size(), kCurvePointCount);
    for (size_t i = 0; i < kCurvePointCount; ++i) {
      ASSERT_EQ(rows[i].size(), 3u);
      // The frequency check uses a relative tolerance because the points span several orders of
      // magnitude.
      EXPECT_NEAR(rows[i][0], expected.freq[i], 1e-6 * expected.freq[i]);
      EXPECT_NEAR(rows[i][1], expected.magnitude[i], 1e-6);
      EXPECT_NEAR(rows[i][2], expected.phase[i] * 15.0, 1e-6);
    }
  }
  // Every output side by side; REW text for one output; REW text needs the output named.
  EXPECT_EQ(ParseCsv(rig.Run({"curve", file}).out).front().size(), 21u);
  const CliResult rew = rig.Run({"curve", file, "--output", "3", "--format", "rew"});
  // rfind from 0 checks that the REW text starts with "* ".
  EXPECT_EQ(rew.out.rfind("* ", 0), 0u);
  // Without --output, REW text is refused with exit 2.
  EXPECT_EQ(rig.Run({"curve", file, "--format", "rew"}).code, 2);
}

TEST(CliCommands, EqTextGoesOutAndComesBackIntoAnotherOutput) {
  CliRig rig;
  ASSERT_EQ(
      rig.Amp({"set", "output.1.band.3.gain", "-4", "output.1.band.3.freq", "200", "output.1.band.3.q", "2"}).code, 0);
  const std::string text = rig.path("eq.txt").string();
  ASSERT_EQ(rig.Amp({"eq", "export", "1", text}).code, 0);
  EXPECT_NE(rm::test::read_file(text).find("Filter  3: ON  PK"), std::string::npos) << rm::test::read_file(text);
  const CliResult imported = rig.Amp({"eq", "import", "2", text});
  ASSERT_EQ(imported.code, 0) << imported.err;
  // Gain, frequency and Q of band 3 must all arrive on output 2 as output 1 prints them.
  for (const char* field : {"gain", "freq", "q"}) {
    EXPECT_EQ(rig.Amp({"get", std::string("output.2.band.3.") + field}).out,
              rig.Amp({"get", std::string("output.1.band.3.") + field}).out)
        << field;
  }
  std::ofstream(rig.path("notes.txt")) << "just some notes\n";
  // A text with no filter line and a missing file both end with exit 3.
  EXPECT_EQ(rig.Amp({"eq", "import", "2", rig.path("notes.txt").string()}).code, 3);
  EXPECT_EQ(rig.Amp({"eq", "import", "2", rig.path("nothing.txt").string()}).code, 3);
}

TEST(CliCommands, OverwritingCommandsBackUpFirstUnlessTold) {
  CliRig rig;
  rig.ProtectionOff();
  const std::string whole = rig.path("whole.wpf").string();
  ASSERT_EQ(rig.Amp({"dump", whole}).code, 0);
  const std::filesystem::path backups = rig.path("data") / "backups";

  // A load with --no-backup makes no backup folder.
  ASSERT_EQ(rig.Amp({"--no-backup", "load", whole}).code, 0);
  EXPECT_FALSE(std::filesystem::exists(backups));
  // A save into an empty slot overwrites nothing.
  ASSERT_EQ(rig.Amp({"scene", "save", "1", "One"}).code, 0);
  EXPECT_FALSE(std::filesystem::exists(backups));

  const struct {
    std::vector<std::string> args;
    const char* file;
  } cases[] = {
      {{"scene", "save", "1", "Again"}, "whole-20261213-043000.wpf"},
      {{"scene", "delete", "1"}, "whole-20261213-043000-2.wpf"},
      {{"load", whole}, "whole-20261213-043000-3.wpf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    const CliResult r = rig.Run([&] {
      std::vector<std::string> args = {"--virtual-amp", "--state", rig.state().string()};
      args.insert(args.end(), c.args.begin(), c.args.end());
      return args;
    }());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(backups / c.file));
    // Standard error names the backup file it wrote.
    EXPECT_NE(r.err.find(c.file), std::string::npos) << r.err;
  }
  // The first backup holds the slot as it was before it was saved over.
  WholeFileContent backup;
  ASSERT_TRUE(ReadWholeFile(backups / "whole-20261213-043000.wpf", backup).ok());
  // The backup of the save into slot 1 holds the name "One", from before it was saved over.
  EXPECT_EQ(backup.whole.names[0].substr(0, 3), "One");
}

TEST(CliCommands, FileProblemsEndWithExitThreeOrTwo) {
  CliRig rig;
  const std::string good = rig.path("good.spf").string();
  ASSERT_EQ(rig.Amp({"dump", good}).code, 0);
  std::string text = rm::test::read_file(good);
  const size_t at = text.find("\"model\":94");
  ASSERT_NE(at, std::string::npos) << text.substr(0, 200);
  // Ten characters are replaced, the length of "\"model\":94", so only the model number changes.
  text.replace(at, 10, "\"model\":93");
  std::ofstream(rig.path("other.spf"), std::ios::binary) << text;
  std::ofstream(rig.path("junk.wpf"), std::ios::binary) << "{ not json";
  std::filesystem::create_directory(rig.path("folder.spf"));
  // A link that points at itself.
  std::filesystem::create_symlink(rig.path("loop.spf"), rig.path("loop.spf"));
  // A link to a file that was never created.
  std::filesystem::create_symlink(rig.path("gone.spf"), rig.path("dangling.spf"));
  // A named pipe with a preset extension.
  ASSERT_EQ(::mkfifo(rig.path("pipe.wpf").c_str(), 0600), 0);

  const struct {
    std::vector<std::string> args;
    int code;
    const char* says;
  } cases[] = {
      {{"load", rig.path("missing.spf").string()}, 3, "no such file"},
      // Each thing that is not a file is named for what it is.
      {{"load", rig.path("folder.spf").string()}, 3, "is a folder, not a file"},
      {{"load", rig.path("pipe.wpf").string()}, 3, "is a pipe, not a file"},
      {{"diff", rig.path("loop.spf").string()}, 3, "symbolic links"},
      {{"load", rig.path("dangling.spf").string()}, 3, "a link to a file that does not exist"},
      {{"load", rig.path("other.spf").string()}, 3, "another amplifier model"},
      {{"load", rig.path("junk.wpf").string()}, 3, "not a valid preset file"},
      {{"diff", good, rig.path("other.spf").string()}, 3, "another amplifier model"},
      {{"curve", rig.path("missing.spf").string()}, 3, "no such file"},
      {{"load", rig.path("tune.txt").string()}, 2, ".spf"},
      {{"dump", rig.path("tune").string()}, 2, ".wpf"},
      {{"dump", rig.path("no-folder/x.spf").string()}, 3, "cannot be written"},
  };
  // Each case expects exit 3 for a file that cannot be used, or exit 2 for a wrong or missing
  // extension. The state snapshot must be unchanged, so nothing was applied.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args.back());
    const std::string before = rig.StateText();
    const CliResult r = rig.Amp(c.args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(rig.StateText(), before);
  }
}

TEST(CliCommands, AMissingSilentOrHeldAmplifierEndsWithExitOne) {
  CliRig rig;
  // No amplifier on the bus.
  CliResult r = rig.Run({"info"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("no amplifier found"), std::string::npos) << r.err;
  // With --json, a failure still prints a document that carries the exit code.
  r = rig.Run({"--json", "get", "output.1.gain"});
  EXPECT_EQ(r.code, 1);
  cJSON* doc = cJSON_Parse(r.out.c_str());
  ASSERT_NE(doc, nullptr) << r.out;
  EXPECT_EQ(cJSON_GetNumberValue(cJSON_GetObjectItemCaseSensitive(doc, "exit_code")), 1);
  cJSON_Delete(doc);

  // An amplifier that never answers the handshake: the waits end, and so does the run.
  rig.env().hardware = [&rig] {
    auto amp = std::make_unique<sim::VirtualAmplifier>(rig.clock(), rig.env().virtualOptions);
    sim::FaultPlan silent;
    silent.drop_reply = sim::CommandMatch{CMD_MCU, kHandshakeSubcommand, 0, 1000};
    amp->set_faults(silent);
    return std::unique_ptr<HidTransport>(std::move(amp));
  };
  r = rig.Run({"info"});
  EXPECT_EQ(r.code, 1);
  EXPECT_FALSE(r.err.empty());

  // Another model answers: refused before anything is read into the settings.
  rig.env().hardware = [&rig] {
    sim::AmpOptions other = rig.env().virtualOptions;
    // A virtual amplifier that reports model 93 must be refused before its settings are read.
    other.model = 93;
    return std::unique_ptr<HidTransport>(std::make_unique<sim::VirtualAmplifier>(rig.clock(), other));
  };
  r = rig.Run({"info"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("not an RM-2260QPRO (model 93)"), std::string::npos) << r.err;

  // The window holds the amplifier: the client says so and does not touch it.
  InstanceLock window(rig.env().lockFile, kWindowProgramName);
  ASSERT_TRUE(window.acquire());
  r = rig.Run({"info"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("held by rm2260-control"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace rm::cli::test
