// The single-instance lock: whatever a lock file holds, only a live holder refuses a start.
#include "base/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include <cstdlib>
#include <fstream>
#include <string>

#include "support/log_capture.h"

namespace rm {
namespace {

class InstanceLockTest : public ::testing::Test {
 protected:
  // Each test gets a fresh folder, removed afterwards, so lock files never carry over between
  // tests.
  void SetUp() override { dir_ = test::make_temp_dir(); }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path file() const { return dir_ / "PELVARMIX_TEST.lock"; }
  std::filesystem::path dir_;
};

// The environment variable overrides the model-derived name; it is unset afterwards so later
// checks see the default.
TEST_F(InstanceLockTest, NameComesFromTheEnvironmentOrTheModel) {
  ::unsetenv("RM2260_LOCK_NAME");
  EXPECT_EQ(instance_lock_name("RM-2260QPRO"), "PELVARMIX_RM-2260QPRO");
  ::setenv("RM2260_LOCK_NAME", "mine", 1);
  EXPECT_EQ(instance_lock_name("RM-2260QPRO"), "mine");
  ::unsetenv("RM2260_LOCK_NAME");
  EXPECT_EQ(instance_lock_path("abc").filename(), "abc.lock");
  // One lock per state file, whichever way its path is written.
  const std::filesystem::path state = dir_ / "amp.state";
  EXPECT_EQ(state_lock_path(state).parent_path(), instance_lock_path("abc").parent_path());
  // A path written with "." yields the same lock as the plain path, so one state file always maps
  // to one lock.
  EXPECT_EQ(state_lock_path(state), state_lock_path(dir_ / "." / "amp.state"));
  EXPECT_NE(state_lock_path(state), state_lock_path(dir_ / "other.state"));
}

TEST_F(InstanceLockTest, TheAmplifierLockLivesInTheUsersOwnRuntimeFolder) {
  // The variable is saved here and put back at the end, but only if it was set before.
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  const std::string before = saved ? saved : "";
  const std::filesystem::path runtime = dir_ / "runtime";
  std::filesystem::create_directory(runtime);
  ::chmod(runtime.c_str(), 0700);
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  EXPECT_EQ(instance_lock_path("abc"), runtime / "abc.lock");

  // A runtime folder others may write to is not used; neither is an unset one: the fallback is a
  // folder of the user's own in the temporary folder, private to the user.
  ::chmod(runtime.c_str(), 0777);
  // The fallback is taken while the runtime folder is world-writable, then compared with the one
  // used when the variable is unset.
  const std::filesystem::path fallback = instance_lock_path("abc").parent_path();
  ::unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(instance_lock_path("abc").parent_path(), fallback);
  EXPECT_NE(fallback, runtime);
  EXPECT_EQ(fallback.filename(), "rm2260-" + std::to_string(::geteuid()));
  struct stat st {};
  ASSERT_EQ(::lstat(fallback.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // No group or other permission bits may be set on the fallback folder.
  EXPECT_EQ(st.st_mode & 077, 0u);
  EXPECT_EQ(st.st_uid, ::geteuid());
  if (saved) ::setenv("XDG_RUNTIME_DIR", before.c_str(), 1);
}

// What taking the lock ends in, as this user or (in a child process) as another one.
LockOutcome TakeAs(uid_t uid, const std::filesystem::path& file, std::string* error) {
  // For the current user the lock is taken in this process; the error is copied out before the
  // lock object is destroyed.
  if (uid == ::geteuid()) {
    InstanceLock lock(file);
    lock.acquire();
    *error = lock.error();
    return lock.outcome();
  }
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return LockOutcome::Taken;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    char outcome = 'x';
    // The group is switched first, because once the user id is dropped the process may no longer
    // change its group.
    if (::setgid(uid) == 0 && ::setuid(uid) == 0) {
      InstanceLock lock(file);
      lock.acquire();
      // The outcome is sent as one digit character, and the parent turns it back into the enum.
      outcome = static_cast<char>('0' + static_cast<int>(lock.outcome()));
    }
    // _exit ends the child without running atexit handlers or flushing stdio buffers copied from
    // the parent.
    [[maybe_unused]] auto w = ::write(pipe_fds[1], &outcome, 1);
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  char outcome = 'x';
  // This blocks until the child writes its byte or exits.
  [[maybe_unused]] auto r = ::read(pipe_fds[0], &outcome, 1);
  ::close(pipe_fds[0]);
  ::waitpid(child, nullptr, 0);
  *error = "(in the other user's process)";
  return static_cast<LockOutcome>(outcome - '0');
}

TEST_F(InstanceLockTest, HeldAndCannotOpenAreToldApartAndNothingIsWrittenThroughALink) {
  constexpr uid_t kNobody = 65534;
  const bool root = ::geteuid() == 0;
  // The planted links point at this file; its content must still read "precious" after each row.
  const std::filesystem::path victim = dir_ / "victim.txt";
  const struct Case {
    const char* name;
    std::function<void(const std::filesystem::path& lock)> plant;
    // Taken as another user (not root): only a root test run can act as one.
    bool as_other_user;
    LockOutcome expected;
    const char* says;
  } cases[] = {
      {"held by a live program", {}, false, LockOutcome::Held, "held by rm2260-cli (process "},
      {"a symbolic link planted under the name",
       [&](const std::filesystem::path& lock) { std::filesystem::create_symlink(victim, lock); }, false,
       LockOutcome::CannotOpen, "symbolic link"},
      {"a dangling symbolic link",
       [&](const std::filesystem::path& lock) { std::filesystem::create_symlink(dir_ / "nowhere", lock); }, false,
       LockOutcome::CannotOpen, "symbolic link"},
      {"a folder under the name", [](const std::filesystem::path& lock) { std::filesystem::create_directory(lock); },
       false, LockOutcome::CannotOpen, "cannot use the lock file"},
      {"a file left by another user", [](const std::filesystem::path& lock) { std::ofstream(lock) << "1\n"; }, true,
       LockOutcome::CannotOpen, ""},
      {"an unwritable folder", {}, true, LockOutcome::CannotOpen, ""},
  };
  // The other user may pass through the test's folder.
  ::chmod(dir_.c_str(), 0711);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.as_other_user && !root) {
      std::printf("[ SKIPPED  ] row \"%s\": acting as another user needs a root test run\n", c.name);
      continue;
    }
    const std::filesystem::path folder = dir_ / "case";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    // The other user may enter the folder; in the unwritable row it may not write there.
    ::chmod(folder.c_str(), c.as_other_user && !c.plant ? 0555 : 0777);
    const std::filesystem::path lock = folder / "PELVARMIX_TEST.lock";
    std::ofstream(victim, std::ios::trunc) << "precious";
    // A holder exists in every row but takes the lock only in the first; its program name is what
    // the "held by" message reports.
    InstanceLock holder(lock, kCliProgramName);
    if (c.plant) {
      c.plant(lock);
    } else if (!c.as_other_user) {
      ASSERT_TRUE(holder.acquire());
    }
    std::string error;
    EXPECT_EQ(TakeAs(c.as_other_user ? kNobody : ::geteuid(), lock, &error), c.expected);
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(test::read_file(victim), "precious") << "nothing is written through a link";
    ::chmod(folder.c_str(), 0700);
  }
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
    // Each row's lock is released when the iteration ends, so the next row starts from just the
    // leftover file.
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
    // A second lock object in the same process is refused too, so the lock holds between objects,
    // not just between processes.
    InstanceLock other(file());
    EXPECT_FALSE(other.acquire());
    EXPECT_FALSE(other.held());
  }
  // The holder was destroyed at the end of the block, which frees the file.
  InstanceLock later(file());
  EXPECT_TRUE(later.acquire());
}

TEST_F(InstanceLockTest, AnotherLiveProcessIsRefusedAndItsEndFreesTheLock) {
  // to_parent reports whether the child got the lock; to_child tells it when to end.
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
  // Waiting for this byte ensures mine tries only while the child holds the lock.
  ASSERT_EQ(::read(to_parent[0], &held, 1), 1);
  ASSERT_EQ(held, 'y');
  InstanceLock mine(file());
  EXPECT_FALSE(mine.acquire()) << "a live holder in another process";

  const char go = 'g';
  ASSERT_EQ(::write(to_child[1], &go, 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The same object that was refused earlier can try again and succeed once the holder has been
  // reaped.
  EXPECT_TRUE(mine.acquire()) << "its end released the lock";
  for (int fd : {to_child[0], to_child[1], to_parent[0], to_parent[1]}) ::close(fd);
}

}  // namespace
}  // namespace rm
