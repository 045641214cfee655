// The single-instance lock: whatever a lock file holds, only a live holder refuses a start.
#include "base/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "support/log_capture.h"

namespace rm {
namespace {

class InstanceLockTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test::make_temp_dir(); }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path file() const { return dir_ / "PELVARMIX_TEST.lock"; }
  std::filesystem::path dir_;
};

TEST_F(InstanceLockTest, NameComesFromTheEnvironmentOrTheModel) {
  ::unsetenv("RM2260_LOCK_NAME");
  EXPECT_EQ(instance_lock_name("RM-2260QPRO"), "PELVARMIX_RM-2260QPRO");
  ::setenv("RM2260_LOCK_NAME", "mine", 1);
  EXPECT_EQ(instance_lock_name("RM-2260QPRO"), "mine");
  ::unsetenv("RM2260_LOCK_NAME");
  EXPECT_EQ(instance_lock_path("abc").filename(), "abc.lock");
}

TEST_F(InstanceLockTest, LeftoverFilesOfAnyContentAreTakenOver) {
  const struct {
    const char* name;
    std::string content;
  } cases[] = {
      {"empty", ""},
      {"garbage", std::string("\x01\xff not a lock \n\n", 16)},
      {"another host", "4242\nrm2260-control\nsome-other-host\n"},
      {"a process that has ended", "999999\nrm2260-control\nlocalhost\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(file(), std::ios::binary | std::ios::trunc) << c.content;
    InstanceLock lock(file());
    EXPECT_TRUE(lock.acquire());
    EXPECT_TRUE(lock.held());
  }
}

TEST_F(InstanceLockTest, TheHolderNamesItselfInTheFile) {
  InstanceLock holder(file(), "rm2260-control");
  ASSERT_TRUE(holder.acquire());
  const LockHolder named = read_lock_holder(file());
  EXPECT_EQ(named.pid, static_cast<long>(::getpid()));
  EXPECT_EQ(named.program, "rm2260-control");

  const struct {
    const char* name;
    std::string content;
    long pid;
    std::string program;
  } cases[] = {
      {"empty", "", 0, ""},
      {"no program", "4242\n", 4242, ""},
      {"not a pid", "abc\nrm2260-cli\n", 0, ""},
      {"a program name that is not plain", "4242\nrm2260 \x1b[31m\n", 4242, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path other = dir_ / "other.lock";
    std::ofstream(other, std::ios::binary | std::ios::trunc) << c.content;
    const LockHolder read = read_lock_holder(other);
    EXPECT_EQ(read.pid, c.pid);
    EXPECT_EQ(read.program, c.program);
  }
}

TEST_F(InstanceLockTest, ALiveHolderIsRefusedUntilItEnds) {
  {
    InstanceLock holder(file());
    ASSERT_TRUE(holder.acquire());
    InstanceLock other(file());
    EXPECT_FALSE(other.acquire());
    EXPECT_FALSE(other.held());
  }
  InstanceLock later(file());
  EXPECT_TRUE(later.acquire());
}

TEST_F(InstanceLockTest, AnotherLiveProcessIsRefusedAndItsEndFreesTheLock) {
  int to_child[2], to_parent[2];
  ASSERT_EQ(::pipe(to_child), 0);
  ASSERT_EQ(::pipe(to_parent), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InstanceLock lock(file());
    const char held = lock.acquire() ? 'y' : 'n';
    [[maybe_unused]] auto w = ::write(to_parent[1], &held, 1);
    char go = 0;
    [[maybe_unused]] auto r = ::read(to_child[0], &go, 1);  // holds the lock until told to end
    ::_exit(0);
  }
  char held = 0;
  ASSERT_EQ(::read(to_parent[0], &held, 1), 1);
  ASSERT_EQ(held, 'y');
  InstanceLock mine(file());
  EXPECT_FALSE(mine.acquire()) << "a live holder in another process";

  const char go = 'g';
  ASSERT_EQ(::write(to_child[1], &go, 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(mine.acquire()) << "its end released the lock";
  for (int fd : {to_child[0], to_child[1], to_parent[0], to_parent[1]}) ::close(fd);
}

}  // namespace
}  // namespace rm
