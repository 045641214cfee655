#pragma once
// The program from its entry to the end of its message loop.

namespace rm::app {

// Exit codes: 0 normal end (also after refusing a second instance and after --screenshot),
// 1 the screenshot could not be written or a present amplifier did not reach the connected state
// within 30 s, 2 bad command line.
int run_application(int argc, char** argv);

}  // namespace rm::app
