// The built rm2260-cli as a process: its exit codes, a missing amplifier ending promptly, and a
// virtual amplifier's state file that survives a run killed in the middle of a push.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "preset/preset_file.h"
#include "support/log_capture.h"

namespace {

struct Child {
  pid_t pid = -1;
  std::filesystem::path err;
};

// Starts the program with its own lock name and home, its output and errors into files.
Child Start(const std::filesystem::path& dir, const std::vector<std::string>& args) {
  Child child;
  child.err = dir / "stderr.txt";
  const std::string out = (dir / "stdout.txt").string();
  const std::string err = child.err.string();
  const std::string home = (dir / "home").string();
  const std::string lock = "rm2260-cli-process-test-" + std::to_string(::getpid());
  child.pid = ::fork();
  if (child.pid == 0) {
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("RM2260_LOCK_NAME", lock.c_str(), 1);
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(o, 1);
    ::dup2(e, 2);
    std::vector<char*> argv;
    std::string program = RM2260_CLI;
    argv.push_back(program.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  return child;
}

// Waits for the exit at most limit; -1 (and the child killed) when it did not end.
int Wait(const Child& child, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (std::chrono::steady_clock::now() < end) {
    if (::waitpid(child.pid, &status, WNOHANG) == child.pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(child.pid, SIGKILL);
  ::waitpid(child.pid, &status, 0);
  return -1;
}

class CliProcess : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = rm::test::make_temp_dir(); }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  int Run(const std::vector<std::string>& args, std::chrono::seconds limit = std::chrono::seconds(60)) {
    return Wait(Start(dir_, args), limit);
  }
  std::string Err() const { return rm::test::read_file(dir_ / "stderr.txt"); }
  std::filesystem::path dir_;
};

TEST_F(CliProcess, ExitCodesTellWhatWentWrong) {
  EXPECT_EQ(Run({"--help"}), 0);
  EXPECT_EQ(Run({"frobnicate"}), 2);
  EXPECT_EQ(Run({"--virtual-amp", "set", "output.1.gain", "12"}), 2);
  EXPECT_EQ(Run({"--virtual-amp", "load", (dir_ / "missing.spf").string()}), 3);
  EXPECT_EQ(Run({"--state", (dir_ / "s").string(), "info"}), 2);  // --state needs --virtual-amp
}

TEST_F(CliProcess, NoAmplifierEndsPromptlyWithExitOneAndSaysSo) {
  // This machine has no amplifier on its USB bus (or none this test may open).
  const int code = Run({"info"}, std::chrono::seconds(30));
  EXPECT_EQ(code, 1);
  EXPECT_NE(Err().find("amplifier"), std::string::npos) << Err();
}

TEST_F(CliProcess, AStateFileSurvivesARunKilledMidWay) {
  const std::string state = (dir_ / "amp.state").string();
  const std::string whole = (dir_ / "whole.wpf").string();
  ASSERT_EQ(Run({"--virtual-amp", "--state", state, "scene", "save", "1", "Road"}), 0) << Err();
  ASSERT_EQ(Run({"--virtual-amp", "--state", state, "set", "output.1.gain", "-20"}), 0) << Err();
  const std::string before = rm::test::read_file(state);
  ASSERT_FALSE(before.empty());
  // A whole configuration of defaults: pushing it changes every slot.
  rm::EqualizerManager defaults;
  ASSERT_TRUE(rm::WriteWholeFile(rm::WholeContentOf(defaults), whole).ok());

  const Child push = Start(dir_, {"--virtual-amp", "--state", state, "--no-backup", "load", whole});
  // Killed once the push is under way (its progress shows on stderr).
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (Err().find("pushing") == std::string::npos && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_NE(Err().find("pushing"), std::string::npos) << Err();
  ::kill(push.pid, SIGKILL);
  int status = 0;
  ::waitpid(push.pid, &status, 0);

  EXPECT_EQ(rm::test::read_file(state), before);
  // Nothing half written is left beside it, and the next run takes the old state.
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
    EXPECT_EQ(entry.path().filename().string().find("amp.state."), std::string::npos) << entry.path();
  }
  ASSERT_EQ(Run({"--virtual-amp", "--state", state, "get", "output.1.gain"}), 0) << Err();
  EXPECT_EQ(rm::test::read_file(dir_ / "stdout.txt"), "-20.0\n");
}

TEST_F(CliProcess, TwoRunsOnOneStateFileTakeTurnsAndBothKeepTheirChange) {
  const std::string state = (dir_ / "amp.state").string();
  std::vector<Child> runs;
  const struct {
    const char* folder;
    const char* name;
    const char* value;
  } changes[] = {{"a", "output.1.gain", "-6"}, {"b", "output.2.gain", "-9"}, {"c", "output.3.gain", "-12"}};
  for (const auto& c : changes) {
    std::filesystem::create_directories(dir_ / c.folder);
    runs.push_back(Start(dir_ / c.folder, {"--virtual-amp", "--quiet", "--state", state, "set", c.name, c.value}));
  }
  for (const Child& run : runs) EXPECT_EQ(Wait(run, std::chrono::seconds(120)), 0) << rm::test::read_file(run.err);
  for (const auto& c : changes) {
    ASSERT_EQ(Run({"--virtual-amp", "--state", state, "get", c.name}), 0) << Err();
    EXPECT_EQ(rm::test::read_file(dir_ / "stdout.txt"), std::string(c.value) + ".0\n") << c.name;
  }
}

}  // namespace
