#include "model/units/scene_name_codec.h"

#include <algorithm>

#ifdef _WIN32
#define NOMINMAX  // std::min and std::max stay usable
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <cerrno>
#include <iconv.h>
#endif

namespace rm {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// Bytes of the GBK character that starts at `at`: 2 for a lead byte followed by a byte, else 1.
size_t GbkCharLength(std::string_view bytes, size_t at) {
  const auto lead = static_cast<uint8_t>(bytes[at]);
  return lead >= 0x81 && lead <= 0xFE && at + 1 < bytes.size() ? 2 : 1;
}

// The name's bytes up to its first zero, with an unpaired lead byte at the end left off.
std::string_view NameBytes(std::string_view bytes) {
  bytes = bytes.substr(0, std::min(bytes.size(), kSceneNameFieldBytes));
  bytes = bytes.substr(0, std::min(bytes.find('\0'), bytes.size()));
  size_t at = 0;
  while (at < bytes.size()) {
    const auto lead = static_cast<uint8_t>(bytes[at]);
    if (at + 1 == bytes.size() && lead >= 0x81 && lead <= 0xFE) return bytes.substr(0, at);
    at += GbkCharLength(bytes, at);
  }
  return bytes;
}

#ifdef _WIN32

constexpr UINT kGbk = 936;

std::wstring Widen(UINT codePage, DWORD flags, std::string_view bytes, bool& ok) {
  ok = true;
  if (bytes.empty()) return {};
  const int n = MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (n <= 0) {
    ok = false;
    return {};
  }
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n);
  return wide;
}

std::string Narrow(UINT codePage, std::wstring_view wide, bool& ok) {
  ok = true;
  if (wide.empty()) return {};
  BOOL usedDefault = FALSE;
  BOOL* probe = codePage == CP_UTF8 ? nullptr : &usedDefault;
  const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const int n =
      WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, probe);
  if (n <= 0 || usedDefault) {
    ok = false;
    return {};
  }
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, probe);
  return out;
}

EncodedSceneName Encode(std::string_view utf8) {
  EncodedSceneName out;
  bool ok = false;
  const std::wstring wide = Widen(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, ok);
  if (!ok) return {SceneNameError::NotEncodable, {}, false};
  // One character (a surrogate pair counts as one) at a time, so the cut falls between characters;
  // the characters after the cut must still be encodable, as on the other platforms.
  for (size_t i = 0; i < wide.size();) {
    const size_t units = (wide[i] >= 0xD800 && wide[i] <= 0xDBFF && i + 1 < wide.size()) ? 2 : 1;
    const std::string gbk = Narrow(kGbk, std::wstring_view(wide).substr(i, units), ok);
    if (!ok) return {SceneNameError::NotEncodable, {}, false};
    if (out.cut || out.bytes.size() + gbk.size() > kSceneNameFieldBytes) {
      out.cut = true;
    } else {
      out.bytes += gbk;
    }
    i += units;
  }
  return out;
}

std::string Decode(std::string_view name) {
  std::string out;
  for (size_t at = 0; at < name.size();) {
    const size_t n = GbkCharLength(name, at);
    bool ok = false;
    const std::wstring wide = Widen(kGbk, MB_ERR_INVALID_CHARS, name.substr(at, n), ok);
    const std::string utf8 = ok ? Narrow(CP_UTF8, wide, ok) : std::string();
    out += ok ? utf8 : std::string(kReplacement);
    // A lead byte whose partner is not valid stands alone, so the partner is read again.
    at += ok ? n : 1;
  }
  return out;
}

#else

// Code page 936 as iconv names it; glibc's table matches Windows', euro sign at 0x80 included.
constexpr const char* kGbk = "CP936";

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (valid()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // Converts as much of in as fits out; returns errno (0 when all of in was converted).
  int Convert(std::string_view& in, char* out, size_t& outLeft) {
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    const size_t rc = iconv(cd_, &inPtr, &inLeft, &out, &outLeft);
    const int error = rc == static_cast<size_t>(-1) ? errno : 0;
    in.remove_prefix(in.size() - inLeft);
    return error;
  }

 private:
  iconv_t cd_;
};

EncodedSceneName Encode(std::string_view utf8) {
  Converter toGbk(kGbk, "UTF-8");
  if (!toGbk.valid()) return {SceneNameError::NoConverter, {}, false};
  // iconv stops before a character that does not fit whole (E2BIG), which is where the name is cut.
  char field[kSceneNameFieldBytes];
  size_t left = sizeof field;
  std::string_view in = utf8;
  const int error = toGbk.Convert(in, field, left);
  if (error != 0 && error != E2BIG) return {SceneNameError::NotEncodable, {}, false};
  // What follows the cut must still be text, or the name was not UTF-8 to begin with.
  if (error == E2BIG) {
    Converter check(kGbk, "UTF-8");
    char sink[64];
    while (!in.empty()) {
      size_t sinkLeft = sizeof sink;
      const int rest = check.Convert(in, sink, sinkLeft);
      if (rest != 0 && rest != E2BIG) return {SceneNameError::NotEncodable, {}, false};
    }
  }
  return {SceneNameError::None, std::string(field, sizeof field - left), error == E2BIG};
}

std::string Decode(std::string_view name) {
  Converter toUtf8("UTF-8", kGbk);
  if (!toUtf8.valid()) return std::string(name.size(), '?');
  std::string out;
  char buffer[8 * kSceneNameFieldBytes];
  while (!name.empty()) {
    size_t left = sizeof buffer;
    const int error = toUtf8.Convert(name, buffer, left);
    out.append(buffer, sizeof buffer - left);
    if (error == 0 || error == E2BIG) continue;
    // A byte that is no GBK character: mark it and go on after it.
    out += kReplacement;
    name.remove_prefix(1);
  }
  return out;
}

#endif

}  // namespace

EncodedSceneName EncodeSceneName(std::string_view utf8) {
  // A zero would end the name early on the amplifier.
  if (utf8.find('\0') != std::string_view::npos) return {SceneNameError::NotEncodable, {}, false};
  return Encode(utf8);
}

std::string DecodeSceneName(std::string_view bytes) { return Decode(NameBytes(bytes)); }

}  // namespace rm
