#include "cli/cli_environment.h"

#include "base/instance_lock.h"
#include "link/hid_transport.h"

namespace rm::cli {

CliEnvironment InstalledEnvironment() {
  CliEnvironment env;
  env.hardware = [] { return std::make_unique<HidapiTransport>(steady_clock()); };
  env.lockFile = instance_lock_path(instance_lock_name(kAmplifierModelName));
  env.dataFolder = [] { return UserDataFolder(); };
  return env;
}

}  // namespace rm::cli
