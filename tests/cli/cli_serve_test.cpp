// `serve`: the listen address is checked before anything starts, the window program is found by
// its fixed name beside the client (or in the build tree's app folder) and handed an argument
// vector with the client's amplifier options; without the virtual amplifier nothing starts.
#include <gtest/gtest.h>

#include <fstream>

#include "cli/serve_command.h"
#include "cli_rig.h"

namespace rm::cli::test {
namespace {

TEST(CliServe, ListenIsAnIpv4AddressAndAPort) {
  struct Case {
    const char* listen;
    bool ok;
  };
  const Case cases[] = {
      {"127.0.0.1:8260", true},
      {"10.0.0.1:1", true},
      {"192.168.1.20:65535", true},
      {"127.0.0.1", false},
      {"127.0.0.1:", false},
      {"127.0.0.1:0", false},
      {"127.0.0.1:65536", false},
      {"127.0.0.1:80a", false},
      {"127.0.0.256:8260", false},
      {"127.0.0:8260", false},
      {"1.2.3.4.5:8260", false},
      {"localhost:8260", false},
      {":8260", false},
      {"127.0.0.1:-1", false},
      {"127.0.0.1:8260; rm -rf /", false},
      {"[::1]:8260", false},
      {"", false},
      {"1..2.3:8260", false},
      {"0.0.0.0:8260", false},
  };
  // An empty result from CheckListen means the address is accepted; any text in it is the reason
  // for refusing it.
  for (const Case& c : cases) EXPECT_EQ(CheckListen(c.listen).empty(), c.ok) << c.listen;
}

TEST(CliServe, HandsTheWindowProgramAnArgumentVectorWithTheAmplifierOptions) {
  CliRig rig;
  const std::filesystem::path bin = rig.path("bin");
  std::filesystem::create_directories(bin);
  // An empty file with the window program's name is enough for the client to find it.
  std::ofstream(bin / kWindowProgram) << "";
  std::vector<std::string> started;
  rig.env().selfPath = [&] { return bin / "rm2260-cli"; };
  // This records the argument vector instead of replacing the process. Returning a text means the
  // hand-over failed, so the run goes on and ends.
  rig.env().replaceProcess = [&](const std::vector<std::string>& args) {
    started = args;
    return std::string("test: not started");
  };

  CliResult r = rig.Run({"serve"});
  EXPECT_EQ(r.code, kExitUsage);
  EXPECT_NE(r.err.find("add --virtual-amp"), std::string::npos) << r.err;
  // The port 99999 is above 65535, so the run is refused before the hand-over is called.
  r = rig.Run({"--virtual-amp", "serve", "--listen", "127.0.0.1:99999"});
  EXPECT_EQ(r.code, kExitUsage);
  EXPECT_TRUE(started.empty()) << "nothing starts after a refusal";

  r = rig.Run({"--virtual-amp", "--state", rig.state().string(), "serve", "--listen", "127.0.0.1:8300"});
  // The argument vector is the program path, the client's amplifier options in their given order,
  // then --serve with the address.
  EXPECT_EQ(r.code, kExitNoAmplifier);  // the hand-over returned: it failed
  const std::vector<std::string> want{
      (bin / kWindowProgram).string(), "--virtual-amp", "--state", rig.state().string(), "--serve", "127.0.0.1:8300"};
  EXPECT_EQ(started, want);
  // Without --listen, the last argument handed over is kDefaultListen.
  r = rig.Run({"--virtual-amp", "serve"});
  EXPECT_EQ(started.back(), kDefaultListen);
}

TEST(CliServe, TheWindowProgramIsBesideTheClientOrInTheBuildTreesAppFolder) {
  CliRig rig;
  const std::filesystem::path build = rig.path("build");
  std::filesystem::create_directories(build / "cli");
  std::filesystem::create_directories(build / "app");
  // With neither folder holding the program, FindWindowProgram gives nothing.
  EXPECT_FALSE(FindWindowProgram(build / "cli" / "rm2260-cli"));
  std::ofstream(build / "app" / kWindowProgram) << "";
  EXPECT_EQ(FindWindowProgram(build / "cli" / "rm2260-cli"), build / "app" / kWindowProgram);
  std::ofstream(build / "cli" / kWindowProgram) << "";
  // When the program is in both folders, the copy beside the client is chosen over the one in the
  // app folder.
  EXPECT_EQ(FindWindowProgram(build / "cli" / "rm2260-cli"), build / "cli" / kWindowProgram);
}

}  // namespace
}  // namespace rm::cli::test
