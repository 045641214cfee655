// rm2260-cli: the amplifier from a terminal and from scripts, on the window's own libraries.
#include <iostream>
#include <string>
#include <vector>

#include "cli/run_cli.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  rm::cli::CliEnvironment env = rm::cli::InstalledEnvironment();
  return rm::cli::RunCli(std::move(args), std::cout, std::cerr, env);
}
