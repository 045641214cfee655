/*
 * Builds the environment of the installed program. Most members are lambdas called only when a
 * command needs them, so the hidapi transport, the settings store, the data folder and the
 * executable path are made on demand.
 */
#include "cli/cli_environment.h"

#include "base/instance_lock.h"
#include "link/hid_transport.h"
#include "preset/settings_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace rm::cli {

CliEnvironment InstalledEnvironment() {
  CliEnvironment env;
  env.hardware = [] { return std::make_unique<HidapiTransport>(steady_clock()); };
  env.lockFile = instance_lock_path(instance_lock_name(kAmplifierModelName));
  env.dataFolder = [] { return UserDataFolder(); };
  env.settings = []() -> std::unique_ptr<ConfigStore> {
    const auto file = UserSettingsFile();
    // No settings file: nullptr, which the header reads as every output keeping its role's rules.
    if (!file) return nullptr;
    return std::make_unique<SettingsFileStore>(*file);
  };
  env.selfPath = [] {
    std::error_code error;
    // The error_code overload does not throw; if the link cannot be read, the path comes back
    // empty.
    return std::filesystem::read_symlink("/proc/self/exe", error);
  };
  env.replaceProcess = [](const std::vector<std::string>& args) -> std::string {
    // The page's server draws nothing: the window program runs without a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::vector<char*> argv;
    // The strings stay owned by args, which outlives the call; execv only takes non-const
    // pointers.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Flushes every C stream, because execv replaces the process image and would drop output that
    // is still buffered.
    std::fflush(nullptr);
    execv(argv[0], argv.data());
    // execv returns only on failure, so reaching this line means the hand-over failed; errno gives
    // the reason.
    return std::strerror(errno);
  };
  return env;
}

}  // namespace rm::cli
