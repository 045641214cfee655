/*
 * Turns a whole virtual amplifier into the text state format and back, and moves that text to and
 * from a file. AmpStateText writes one keyword line per item, with profiles and byte fields as
 * lowercase hex and "-" for an empty value. RestoreAmpState reads every line into a Parsed scratch
 * copy and touches the device only after the "end" line and all required items are seen.
 * LoadAmpStateFile checks that the file exists and is not too large before handing its text to
 * RestoreAmpState, and SaveAmpStateFile passes the text to WriteFileSafely.
 */
#include "sim/amp_state_file.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "base/safe_write.h"

namespace rm::sim {
namespace {

// Two digits per byte, high nibble first, so 0x3A becomes "3a" and the result is exactly 2n
// characters.
std::string Hex(const uint8_t* data, size_t n) {
  static const char* kDigits = "0123456789abcdef";
  std::string s;
  s.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    s.push_back(kDigits[data[i] >> 4]);
    s.push_back(kDigits[data[i] & 0x0F]);
  }
  return s;
}
std::string Hex(const std::vector<uint8_t>& v) { return Hex(v.data(), v.size()); }

// Accepts either letter case; -1 marks any other character, which FromHex treats as a failure.
int Nibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A lone "-" decodes to no bytes, while odd lengths and non-hex characters fail; on failure out
// may hold the bytes decoded before the bad pair, which every caller discards.
bool FromHex(std::string_view text, std::vector<uint8_t>& out) {
  out.clear();
  if (text == "-") return true;  // an empty value
  if (text.size() % 2 != 0) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = Nibble(text[i]);
    const int lo = Nibble(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<uint8_t>(hi << 4 | lo));
  }
  return true;
}

// Hex of an empty value is an empty word, which the reader's `words >> hex` could not pick up, so
// empty values are written as "-".
std::string HexOrDash(const std::vector<uint8_t>& v) { return v.empty() ? "-" : Hex(v); }

// The state being read, applied to the device only when every line was good.
struct Parsed {
  // Each bool records that its line was seen; names have no such flag, so a slot whose name line
  // never appears keeps zero bytes for its name.
  uint8_t master = 0, slave = 0;
  bool versions = false;
  uint16_t valid_mask = 0;
  uint8_t current = 0, selected = 0;
  bool scenes = false;
  Profile live;
  bool has_live = false;
  std::array<Profile, SCENE_SLOTS> slots;
  std::array<bool, SCENE_SLOTS> has_slot{};
  std::array<std::array<uint8_t, SCENE_NAME_SIZE>, SCENE_SLOTS> names{};
  DeviceSettings settings;
};

// Starting from the factory profile gives every channel family its full size, so the image length
// is fixed and the hex must match it exactly; p is overwritten even when the check fails.
bool ReadProfile(std::string_view hex, Profile& p) {
  std::vector<uint8_t> bytes;
  if (!FromHex(hex, bytes)) return false;
  p = factory_profile();
  if (bytes.size() != p.image().size()) return false;
  return p.write_image(0, bytes) == bytes.size();
}

// Both bounds are inclusive.
bool InRange(long v, long lo, long hi) { return v >= lo && v <= hi; }

}  // namespace

// Items go out in a fixed order: header, versions, scene state, live profile, each slot with its
// name for 1 to SCENE_SLOTS, then the device-wide settings; memory words are written in decimal,
// not hex.
std::string AmpStateText(AmpDevice& d) {
  std::ostringstream s;
  s << kAmpStateHeader << "\n";
  s << "versions " << int(d.master_version()) << " " << int(d.slave_version()) << "\n";
  s << "scenes " << d.valid_mask() << " " << int(d.current_scene()) << " " << int(d.selected_slot()) << "\n";
  s << "live " << Hex(d.live().image()) << "\n";
  for (int n = 1; n <= SCENE_SLOTS; ++n) {
    s << "slot " << n << " " << Hex(d.slot(n).image()) << "\n";
    s << "name " << n << " " << Hex(d.name(n).data(), d.name(n).size()) << "\n";
  }
  const DeviceSettings& st = d.settings();
  for (const auto& [key, value] : st.scalars) s << "scalar " << key << " " << HexOrDash(value) << "\n";
  s << "password " << HexOrDash(st.password) << "\n";
  s << "remark " << HexOrDash(st.remark) << "\n";
  s << "device_info " << HexOrDash(st.device_info) << "\n";
  s << "auto_setting " << HexOrDash(st.auto_setting) << "\n";
  for (const auto& [address, value] : st.memory) s << "memory " << address << " " << value << "\n";
  s << "end\n";
  return s.str();
}

std::string RestoreAmpState(std::string_view text, AmpDevice& device) {
  std::istringstream in{std::string(text)};
  std::string line;
  if (!std::getline(in, line) || line != kAmpStateHeader) return "not a virtual amplifier state (header missing)";
  Parsed p;
  // Only scalars named in the file survive; other settings fields keep their defaults unless a
  // line sets them.
  p.settings.scalars.clear();
  bool ended = false;
  int number = 0;
  // A blank line leaves key empty and falls to the final branch as invalid; for repeated keys the
  // last line wins, and extra words after the expected ones are ignored.
  while (std::getline(in, line)) {
    ++number;
    std::istringstream words(line);
    std::string key;
    words >> key;
    const std::string bad = "line " + std::to_string(number + 1) + " (" + key + ") is not valid";
    // Anything after "end" is never read.
    if (key == "end") {
      ended = true;
      break;
    }
    std::string hex;
    std::vector<uint8_t> bytes;
    if (key == "versions") {
      long m = -1, s = -1;
      // Values are read as long so that out-of-range numbers such as 300 or -1 reach InRange and
      // are refused instead of wrapping into a byte.
      if (!(words >> m >> s) || !InRange(m, 0, 255) || !InRange(s, 0, 255)) return bad;
      p.master = static_cast<uint8_t>(m);
      p.slave = static_cast<uint8_t>(s);
      p.versions = true;
    } else if (key == "scenes") {
      long mask = -1, cur = -1, sel = -1;
      if (!(words >> mask >> cur >> sel) || !InRange(mask, 0, 0xFFFF) || !InRange(cur, 0, 255) || !InRange(sel, 0, 255))
        return bad;
      p.valid_mask = static_cast<uint16_t>(mask);
      p.current = static_cast<uint8_t>(cur);
      p.selected = static_cast<uint8_t>(sel);
      p.scenes = true;
    } else if (key == "live") {
      if (!(words >> hex) || !ReadProfile(hex, p.live)) return bad;
      p.has_live = true;
    } else if (key == "slot" || key == "name") {
      long n = 0;
      // Slot numbers 1 to 10 map to indexes 0 to 9.
      if (!(words >> n >> hex) || !InRange(n, 1, SCENE_SLOTS)) return bad;
      const auto i = static_cast<size_t>(n - 1);
      if (key == "slot") {
        if (!ReadProfile(hex, p.slots[i])) return bad;
        p.has_slot[i] = true;
      } else {
        // A name must decode to exactly SCENE_NAME_SIZE bytes, so "-" is refused here.
        if (!FromHex(hex, bytes) || bytes.size() != SCENE_NAME_SIZE) return bad;
        std::copy(bytes.begin(), bytes.end(), p.names[i].begin());
      }
    } else if (key == "scalar") {
      long k = -1;
      if (!(words >> k >> hex) || !InRange(k, 0, 0xFFFF) || !FromHex(hex, bytes)) return bad;
      p.settings.scalars[static_cast<uint16_t>(k)] = bytes;
    } else if (key == "password" || key == "remark" || key == "device_info" || key == "auto_setting") {
      if (!(words >> hex) || !FromHex(hex, bytes)) return bad;
      if (key == "password") p.settings.password = bytes;
      if (key == "remark") p.settings.remark = bytes;
      if (key == "device_info") p.settings.device_info = bytes;
      if (key == "auto_setting") p.settings.auto_setting = bytes;
    } else if (key == "memory") {
      unsigned long address = 0, value = 0;
      // The bounds keep both numbers within uint32_t before the casts.
      if (!(words >> address >> value) || address > 0xFFFFFFFFul || value > 0xFFFFFFFFul) return bad;
      p.settings.memory[static_cast<uint32_t>(address)] = static_cast<uint32_t>(value);
    } else {
      return bad;
    }
  }
  // A file cut short (a copy that stopped half-way) is refused rather than half applied.
  if (!ended || !p.versions || !p.scenes || !p.has_live) return "the state is incomplete";
  for (bool has : p.has_slot) {
    if (!has) return "the state is incomplete";
  }
  // Every check has passed, and no step from here returns an error, so the device is either left
  // as it was or fully replaced.
  device.set_versions(p.master, p.slave);
  device.restore_scenes(p.valid_mask, p.current, p.selected);
  device.live() = p.live;
  for (int n = 1; n <= SCENE_SLOTS; ++n) {
    device.slot(n) = p.slots[static_cast<size_t>(n - 1)];
    device.name(n) = p.names[static_cast<size_t>(n - 1)];
  }
  device.settings() = p.settings;
  return {};
}

AmpStateIo SaveAmpStateFile(AmpDevice& device, const std::filesystem::path& path) {
  // The state is the amplifier's memory: a crash or a full disk must leave the last whole state.
  const WriteResult written = WriteFileSafely(path, AmpStateText(device));
  if (!written.ok) return AmpStateIo{false, written.detail};
  return {};
}

// A missing file, or one whose existence cannot be checked, returns success and leaves the device
// untouched.
AmpStateIo LoadAmpStateFile(const std::filesystem::path& path, AmpDevice& device, bool* existed) {
  std::error_code ec;
  if (existed) *existed = std::filesystem::exists(path, ec);
  if (!std::filesystem::exists(path, ec)) return {};
  const uintmax_t size = std::filesystem::file_size(path, ec);
  // A size that cannot be read is refused the same way as one over kMaxAmpStateBytes.
  if (ec || size > kMaxAmpStateBytes) return {false, path.string() + ": not a virtual amplifier state (too large)"};
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  // The stream state after the rdbuf copy shows whether the read failed.
  if (!file) return {false, "cannot read " + path.string()};
  const std::string error = RestoreAmpState(text.str(), device);
  if (!error.empty()) return {false, path.string() + ": " + error};
  return {};
}

}  // namespace rm::sim
