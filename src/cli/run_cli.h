#pragma once
// The command-line client as a function: arguments in (without the program name), text on the
// two streams, the exit code back. The program's main() and the tests call it alike.
#include <ostream>
#include <string>
#include <vector>

#include "cli/cli_environment.h"

namespace rm::cli {

int RunCli(std::vector<std::string> args, std::ostream& out, std::ostream& err, CliEnvironment& env);

}  // namespace rm::cli
