#pragma once
// Text that came from outside (a scene name from the amplifier or a file, a file's own bytes, a
// path) made safe to show on a terminal, in a log or in a window: control characters and bytes that
// are not UTF-8 are written as escapes, so they can neither drive a terminal (ESC sequences, the
// 8-bit CSI 0x9B) nor fake a line break, while every printable character stays as it was.
#include <string>
#include <string_view>

namespace rm {

// C0 controls and DEL as \t, \n, \r, \e or \xNN; C1 controls (U+0080-U+009F) as \u0080-\u009F;
// a byte that does not start or continue a valid UTF-8 sequence as \xNN. Backslashes stay as they
// are (they are a Windows path's separators).
std::string PrintableText(std::string_view text);

}  // namespace rm
