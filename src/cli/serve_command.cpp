/*
 * Checks a serve request and replaces the client process with the window program. CmdServe
 * requires the virtual amplifier, then a listen address that CheckListen accepts, then the
 * environment's selfPath and replaceProcess hooks, and then a program that FindWindowProgram
 * finds. Only then does it pass ServeArguments' vector to replaceProcess. Each failed check
 * returns a Status with a usage or no-amplifier exit code, so nothing is started unless every
 * check passes.
 */
#include "cli/serve_command.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>

namespace rm::cli {

namespace {

// A whole number within [lo, hi], digits only.
bool NumberIn(std::string_view text, long lo, long hi) {
  // Empty text is refused before parsing. The five-character cap still admits every port up to
  // 65535 and every octet up to 255.
  if (text.empty() || text.size() > 5) return false;
  long value = 0;
  // from_chars takes no leading plus sign or space, so "+80" and " 80" fail. A leading minus
  // parses, but the range check then refuses it, because lo is never below 0 here.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The parse must reach the end of the text, so "80x" fails even though 80 was read.
  return error == std::errc() && end == text.data() + text.size() && value >= lo && value <= hi;
}

}  // namespace

std::string CheckListen(std::string_view listen) {
  // The echoed argument is cut to 60 characters so an oversized --listen cannot flood the message.
  const std::string bad = "bad --listen \"" + std::string(listen.substr(0, 60)) +
                          "\": an IPv4 address of this computer and a port, e.g. " + kDefaultListen;
  const size_t colon = listen.rfind(':');
  if (colon == std::string_view::npos || !NumberIn(listen.substr(colon + 1), 1, 65535)) return bad;
  std::string_view address = listen.substr(0, colon);
  // Every address at once would answer under names the page does not know: one address is chosen.
  if (address == "0.0.0.0") return bad;
  // Exactly four dot-separated numbers are required: parts 0 to 2 must find a dot and part 3 must
  // not. "1.2.3" therefore fails at its third part, and "1.2.3.4.5" fails at its fourth.
  for (int part = 0; part < 4; ++part) {
    const size_t dot = address.find('.');
    const bool last = part == 3;
    if (last != (dot == std::string_view::npos)) return bad;
    // On the last part, substr(0, npos) takes the rest of the text. Empty parts, as in "1..2.3",
    // fail NumberIn.
    if (!NumberIn(address.substr(0, dot), 0, 255)) return bad;
    address = last ? std::string_view() : address.substr(dot + 1);
  }
  // An empty string means accepted; CmdServe tests it with empty().
  return {};
}

std::optional<std::filesystem::path> FindWindowProgram(const std::filesystem::path& self) {
  const std::filesystem::path folder = self.parent_path();
  for (const std::filesystem::path& candidate :
       {folder / kWindowProgram, folder.parent_path() / "app" / kWindowProgram}) {
    std::error_code error;
    // The error_code overload does not throw, so a path that cannot be examined simply counts as
    // absent and the next candidate is tried.
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return std::nullopt;
}

std::vector<std::string> ServeArguments(const std::filesystem::path& program, const SessionOptions& session,
                                        const std::string& listen) {
  // The program path is argument zero. --virtual-amp is always passed because CmdServe only gets
  // this far with the virtual amplifier.
  std::vector<std::string> args{program.string(), "--virtual-amp"};
  // --state is passed only when the client run was given a state file, so both programs work on
  // the same file.
  if (!session.stateFile.empty()) {
    args.push_back("--state");
    args.push_back(session.stateFile.string());
  }
  args.push_back("--serve");
  args.push_back(listen);
  return args;
}

Status CmdServe(CliEnvironment& env, const SessionOptions& session, const std::string& listen) {
  if (!session.virtualAmp) {
    return Status::Failed(kExitUsage, "serve runs on the virtual amplifier: add --virtual-amp");
  }
  // The address is checked before any file lookup, so a bad --listen is reported as a usage error
  // even where the window program is absent.
  if (const std::string bad = CheckListen(listen); !bad.empty()) return Status::Failed(kExitUsage, bad);
  // Both hooks are optional members of the environment; without either one the program can be
  // neither found nor started.
  if (!env.selfPath || !env.replaceProcess) return Status::Failed(kExitNoAmplifier, "serve cannot start here");
  const std::optional<std::filesystem::path> program = FindWindowProgram(env.selfPath());
  if (!program) {
    return Status::Failed(kExitNoAmplifier, std::string(kWindowProgram) + " is not installed beside rm2260-cli");
  }
  const std::string error = env.replaceProcess(ServeArguments(*program, session, listen));
  // Reaching this line means replaceProcess came back, so its returned text is reported as the
  // reason the start failed.
  return Status::Failed(kExitNoAmplifier, "cannot start " + program->string() + ": " + error);
}

}  // namespace rm::cli
