#pragma once
// `rm2260-cli --virtual-amp [--state FILE] serve [--listen ADDRESS:PORT]`: the phone page on the
// virtual amplifier, for demonstrations. The page's server is built on Qt and the client is not,
// so the client hands over to the window program, headless (the offscreen platform), with the same
// amplifier options: rm2260-control from the client's own folder (or, in the build tree, from the
// folder beside it), by a fixed name and an argument vector, never through a shell. That program
// prints the page's address and its one-time code and serves until it is ended (Ctrl+C).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/amp_session.h"
#include "cli/cli_environment.h"

namespace rm::cli {

inline constexpr char kDefaultListen[] = "127.0.0.1:8260";
inline constexpr char kWindowProgram[] = "rm2260-control";

// Empty when `listen` is an IPv4 address (four numbers 0-255, not 0.0.0.0) and a port 1-65535;
// else why not.
std::string CheckListen(std::string_view listen);

// The window program for the client at `self`: beside it, else in the build tree's app folder.
std::optional<std::filesystem::path> FindWindowProgram(const std::filesystem::path& self);

// The arguments the window program is started with (the program's path first).
std::vector<std::string> ServeArguments(const std::filesystem::path& program, const SessionOptions& session,
                                        const std::string& listen);

// Checks the request and hands the process over; returns only when that cannot be done.
Status CmdServe(CliEnvironment& env, const SessionOptions& session, const std::string& listen);

}  // namespace rm::cli
