#include "cli/cli_environment.h"

#include "base/instance_lock.h"
#include "link/hid_transport.h"
#include "preset/settings_file.h"

namespace rm::cli {

CliEnvironment InstalledEnvironment() {
  CliEnvironment env;
  env.hardware = [] { return std::make_unique<HidapiTransport>(steady_clock()); };
  env.lockFile = instance_lock_path(instance_lock_name(kAmplifierModelName));
  env.dataFolder = [] { return UserDataFolder(); };
  env.settings = []() -> std::unique_ptr<ConfigStore> {
    const auto file = UserSettingsFile();
    if (!file) return nullptr;
    return std::make_unique<SettingsFileStore>(*file);
  };
  return env;
}

}  // namespace rm::cli
