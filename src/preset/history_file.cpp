/*
 * Saves an EditHistory as JSON and reads it back, with one file per history key in the data
 * folder. HistoryText keeps at most the newest kLimit steps past the floor. It collects their
 * before and after profiles into a table where an equal neighbour is stored once, writes the first
 * profile in full and each later one as index/value changes from the one before, and has the steps
 * refer to profiles by index. ParseHistoryText checks the format, version and field count, then
 * reads profiles, steps, position and saved tune, and gives all of them or nothing.
 * LoadHistoryFile sets a damaged file aside, and TakeUpHistory restores the steps only when
 * MatchHistory finds they fit the amplifier's profile.
 */
#include "preset/history_file.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <system_error>

#include "base/log.h"
#include "model/history/history_resume.h"
#include "model/history/profile_fields.h"
#include "preset/preset_file.h"

namespace rm {

namespace fs = std::filesystem;

namespace {

// ParseHistoryText requires this exact text in "format".
constexpr std::string_view kFormat = "rm2260 edit history";
// Labels and sources come from this program; a longer one is not ours.
constexpr size_t kMaxTextLength = 1000;
// Names tried when setting a damaged file aside.
constexpr int kSetAsideNames = 100;
// Each step adds at most its two profiles to the table; a file that holds more is not ours (and
// each profile read costs memory, so they are counted before they are read).
constexpr size_t kMaxSteps = EditHistory::kLimit;
// Each step adds at most two profiles to the table, so this bounds any file this code writes.
constexpr size_t kMaxProfiles = 2 * kMaxSteps;

using JsonPtr = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

// 64-bit FNV-1a over the bytes, with the standard offset basis and prime.
uint64_t Fnv1a(std::string_view bytes) {
  uint64_t h = 14695981039346656037ull;
  for (const char c : bytes) {
    h ^= static_cast<uint8_t>(c);
    h *= 1099511628211ull;
  }
  return h;
}

// All sixteen hex digits are printed and the last `digits` kept, so 8 gives the low 32 bits;
// digits must be at most 16.
std::string Hex(uint64_t v, int digits) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return std::string(text + 16 - digits);
}

// ---- writing ------------------------------------------------------------------------------

// Builds the tree and remembers whether any allocation failed, so a short file is never written.
class Builder {
 public:
  bool ok() const { return ok_; }
  // A null item, or a failed insert, frees the item and clears ok_. The calls below can therefore
  // be chained without checks and ok() read once at the end.
  cJSON* Add(cJSON* parent, const char* key, cJSON* item) {
    if (item == nullptr || !cJSON_AddItemToObject(parent, key, item)) return Fail(item);
    return item;
  }
  cJSON* Append(cJSON* array, cJSON* item) {
    if (item == nullptr || array == nullptr || !cJSON_AddItemToArray(array, item)) return Fail(item);
    return item;
  }
  // A failed append is recorded in ok_ like any other.
  void Number(cJSON* array, double v) { Append(array, cJSON_CreateNumber(v)); }

 private:
  cJSON* Fail(cJSON* item) {
    cJSON_Delete(item);
    ok_ = false;
    return nullptr;
  }
  bool ok_ = true;
};

// The profiles of the steps as a table, each one kept once when the next step starts where the last
// one ended (as it does unless the amplifier changed in between).
struct ProfileTable {
  std::vector<std::vector<double>> values;
  // Add compares only against the last entry and returns the index of the profile stored. For
  // steps A→B then B→C, the table becomes [A, B, C] with ends (0,1) and (1,2). For A→B then D→E,
  // where the amplifier changed in between, it becomes [A, B, D, E].
  size_t Add(const SceneProfile& p) {
    std::vector<double> v = ProfileFieldValues(p);
    if (values.empty() || values.back() != v) values.push_back(std::move(v));
    return values.size() - 1;
  }
};

// With no previous profile every value is written. Otherwise only changed fields are written, as
// index/value pairs: field 3 changing to 0.5 gives [3, 0.5]. ReadProfiles applies these pairs in
// the same order.
cJSON* ProfileItem(Builder& b, const std::vector<double>* previous, const std::vector<double>& now) {
  cJSON* array = cJSON_CreateArray();
  if (array == nullptr) return nullptr;
  for (size_t i = 0; i < now.size(); ++i) {
    if (previous == nullptr) {
      b.Number(array, now[i]);
    } else if ((*previous)[i] != now[i]) {
      b.Number(array, static_cast<double>(i));
      b.Number(array, now[i]);
    }
  }
  return array;
}

// ---- reading ------------------------------------------------------------------------------

bool IsIndex(const cJSON* item, size_t end) {
  // The item must be a whole, non-negative number below end.
  if (!cJSON_IsNumber(item)) return false;
  const double v = item->valuedouble;
  return std::isfinite(v) && v >= 0 && v == std::trunc(v) && v < static_cast<double>(end);
}

const cJSON* Field(const cJSON* object, const char* key) { return cJSON_GetObjectItemCaseSensitive(object, key); }

bool Fail(std::string& error, std::string why) {
  error = std::move(why);
  return false;
}

// Text longer than kMaxTextLength makes the read fail, and the caller then refuses the step.
bool ReadText(const cJSON* object, const char* key, std::string& out) {
  const cJSON* item = Field(object, key);
  if (!cJSON_IsString(item) || item->valuestring == nullptr) return false;
  out = item->valuestring;
  return out.size() <= kMaxTextLength;
}

bool ReadProfiles(const cJSON* profiles, std::vector<SceneProfile>& out, std::string& error) {
  const size_t fields = ProfileFieldNames().size();
  if (!cJSON_IsArray(profiles)) return Fail(error, "no profiles");
  // The profiles are counted before any is read, so an oversized file costs no profile memory.
  if (static_cast<size_t>(cJSON_GetArraySize(profiles)) > kMaxProfiles) return Fail(error, "too many profiles");
  std::vector<double> values;
  int k = 0;
  for (const cJSON* item = profiles->child; item != nullptr; item = item->next, ++k) {
    const std::string where = "profile " + std::to_string(k) + ": ";
    if (!cJSON_IsArray(item)) return Fail(error, where + "not an array");
    const size_t n = static_cast<size_t>(cJSON_GetArraySize(item));
    // Profile 0 must list every field. Each later profile patches `values` as left by the one
    // before, which mirrors ProfileItem.
    if (k == 0) {
      if (n != fields) {
        return Fail(error, where + std::to_string(n) + " settings, " + std::to_string(fields) + " expected");
      }
      values.reserve(fields);
      for (const cJSON* v = item->child; v != nullptr; v = v->next) {
        if (!cJSON_IsNumber(v)) return Fail(error, where + "a setting is not a number");
        values.push_back(v->valuedouble);
      }
    } else {
      if (n % 2 != 0) return Fail(error, where + "an index without a value");
      // n is even, so whenever v is not null v->next is not null either, and the two-step advance
      // cannot skip past the end.
      for (const cJSON* v = item->child; v != nullptr; v = v->next->next) {
        if (!IsIndex(v, fields) || !cJSON_IsNumber(v->next)) {
          return Fail(error, where + "not an index and a number");
        }
        // IsIndex limits the index to below fields, and values holds exactly fields entries after
        // profile 0, so the write stays in range.
        values[static_cast<size_t>(v->valuedouble)] = v->next->valuedouble;
      }
    }
    SceneProfile p;
    std::string why;
    // SetProfileFields has the last word on whether the values form a valid profile; its reason
    // goes into the error.
    if (!SetProfileFields(p, values, why)) return Fail(error, where + why);
    out.push_back(std::move(p));
  }
  return true;
}

// The saved tune: absent, or every setting.
bool ReadSaved(const cJSON* saved, std::optional<SceneProfile>& out, std::string& error) {
  // A file without "saved" is accepted, and out is left unchanged.
  if (saved == nullptr) return true;
  const size_t fields = ProfileFieldNames().size();
  if (!cJSON_IsArray(saved) || static_cast<size_t>(cJSON_GetArraySize(saved)) != fields) {
    return Fail(error, "saved tune: not " + std::to_string(fields) + " settings");
  }
  std::vector<double> values;
  values.reserve(fields);
  for (const cJSON* v = saved->child; v != nullptr; v = v->next) {
    if (!cJSON_IsNumber(v)) return Fail(error, "saved tune: a setting is not a number");
    values.push_back(v->valuedouble);
  }
  SceneProfile p;
  std::string why;
  if (!SetProfileFields(p, values, why)) return Fail(error, "saved tune: " + why);
  out = std::move(p);
  return true;
}

bool ReadSteps(const cJSON* steps, const std::vector<SceneProfile>& profiles, std::vector<HistoryStep>& out,
               std::string& error) {
  if (!cJSON_IsArray(steps)) return Fail(error, "no steps");
  if (static_cast<size_t>(cJSON_GetArraySize(steps)) > kMaxSteps) return Fail(error, "too many steps");
  int k = 0;
  for (const cJSON* item = steps->child; item != nullptr; item = item->next, ++k) {
    const std::string where = "step " + std::to_string(k) + ": ";
    HistoryStep step;
    if (!cJSON_IsObject(item) || !ReadText(item, "label", step.label) || !ReadText(item, "source", step.source)) {
      return Fail(error, where + "no label or source");
    }
    const cJSON* before = Field(item, "before");
    const cJSON* after = Field(item, "after");
    // Both indices are checked against the profiles read, so the lookups below stay in range.
    if (!IsIndex(before, profiles.size()) || !IsIndex(after, profiles.size())) {
      return Fail(error, where + "no such profile");
    }
    step.before = profiles[static_cast<size_t>(before->valuedouble)];
    step.after = profiles[static_cast<size_t>(after->valuedouble)];
    // Every step read from a file is marked closed.
    step.closed = true;
    out.push_back(std::move(step));
  }
  return true;
}

// Moves a damaged file out of the way under a name of its own; the new name, or none.
std::optional<fs::path> SetAside(const fs::path& path) {
  for (int n = 1; n <= kSetAsideNames; ++n) {
    fs::path to = path;
    to += n == 1 ? std::string(".damaged") : ".damaged-" + std::to_string(n);
    std::error_code ec;
    if (fs::exists(to, ec) || ec) continue;
    fs::rename(path, to, ec);
    if (!ec) return to;
    logf("history: cannot set %s aside: %s\n", PathText(path).c_str(), ec.message().c_str());
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> HistoryKeyForSerial(std::string_view serial) {
  // An empty serial gives no key.
  if (serial.empty()) return std::nullopt;
  std::string key = "amp-";
  bool changed = false;
  // Only the first 64 characters are used. Anything other than a letter, a digit, '-' or '_'
  // becomes '_'. When something was replaced or cut, eight hex digits of a hash of the whole
  // serial are appended: "AB 12" gives "amp-AB_12-" plus eight digits, so it does not collide with
  // "AB_12" by construction.
  for (const char c : serial.substr(0, 64)) {
    const bool plain =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    key += plain ? c : '_';
    changed = changed || !plain;
  }
  if (changed || serial.size() > 64) {
    key += '-';
    key += Hex(Fnv1a(serial), 8);
  }
  return key;
}

std::string HistoryKeyForStateFile(const fs::path& stateFile) {
  std::error_code ec;
  // weakly_canonical resolves the parts of the path that exist, so different spellings of one file
  // give one key; absolute is used when that fails.
  fs::path canonical = fs::weakly_canonical(stateFile, ec);
  if (ec) canonical = fs::absolute(stateFile, ec);
  const auto u8 = canonical.u8string();
  std::string key(kVirtualHistoryKey);
  key += '-';
  key += Hex(Fnv1a(std::string(u8.begin(), u8.end())), 16);
  return key;
}

fs::path HistoryFilePath(const fs::path& dataFolder, std::string_view key) {
  return dataFolder / std::string(kHistoryFolderName) / (std::string(key) + ".json");
}

std::optional<std::string> HistoryText(const EditHistory& history) {
  const std::vector<HistoryStep>& all = history.Steps();
  // first starts at the floor, clamped to the number of steps, and moves forward so that at most
  // kLimit steps are written.
  size_t first = std::min(history.Floor(), all.size());
  if (all.size() - first > EditHistory::kLimit) first = all.size() - EditHistory::kLimit;
  // The position is counted from the first step kept, and a position at or before it is written as
  // 0.
  const size_t position = history.Position() > first ? history.Position() - first : 0;

  ProfileTable table;
  std::vector<std::pair<size_t, size_t>> ends;
  for (size_t i = first; i < all.size(); ++i) {
    // The before profile is added ahead of the after profile so the table keeps step order and
    // neighbours can be merged.
    const size_t before = table.Add(all[i].before);
    ends.emplace_back(before, table.Add(all[i].after));
  }

  Builder b;
  JsonPtr root(cJSON_CreateObject(), &cJSON_Delete);
  // root owns every item added below, so a failure part-way frees the whole tree.
  if (!root) return std::nullopt;
  b.Add(root.get(), "format", cJSON_CreateString(std::string(kFormat).c_str()));
  b.Add(root.get(), "version", cJSON_CreateNumber(kHistoryFileVersion));
  b.Add(root.get(), "fields", cJSON_CreateNumber(static_cast<double>(ProfileFieldNames().size())));
  b.Add(root.get(), "position", cJSON_CreateNumber(static_cast<double>(position)));
  cJSON* profiles = b.Add(root.get(), "profiles", cJSON_CreateArray());
  for (size_t k = 0; k < table.values.size() && profiles; ++k) {
    // A null from ProfileItem, or any failed append inside it, is recorded in b.
    b.Append(profiles, ProfileItem(b, k == 0 ? nullptr : &table.values[k - 1], table.values[k]));
  }
  cJSON* steps = b.Add(root.get(), "steps", cJSON_CreateArray());
  for (size_t i = first; i < all.size() && steps; ++i) {
    cJSON* step = b.Append(steps, cJSON_CreateObject());
    // Without the step object its fields cannot be added; b.ok() is already false, so nothing is
    // written.
    if (step == nullptr) break;
    b.Add(step, "label", cJSON_CreateString(all[i].label.c_str()));
    b.Add(step, "source", cJSON_CreateString(all[i].source.c_str()));
    b.Add(step, "before", cJSON_CreateNumber(static_cast<double>(ends[i - first].first)));
    b.Add(step, "after", cJSON_CreateNumber(static_cast<double>(ends[i - first].second)));
  }
  // The saved tune is written in full because ReadSaved expects every setting.
  if (history.Saved()) b.Add(root.get(), "saved", ProfileItem(b, nullptr, ProfileFieldValues(*history.Saved())));
  // Any failed allocation means no text at all, so a partial history is never written.
  if (!b.ok()) return std::nullopt;
  char* text = cJSON_PrintUnformatted(root.get());
  if (text == nullptr) return std::nullopt;
  std::string out(text);
  // The printed buffer comes from cJSON's allocator and is freed with cJSON_free.
  cJSON_free(text);
  return out;
}

bool ParseHistoryText(std::string_view text, KeptHistory& out, std::string& error) {
  // The length is passed, so the text need not end in a zero byte.
  JsonPtr root(cJSON_ParseWithLength(text.data(), text.size()), &cJSON_Delete);
  if (!root || !cJSON_IsObject(root.get())) return Fail(error, "not JSON");
  const cJSON* format = Field(root.get(), "format");
  if (!cJSON_IsString(format) || format->valuestring == nullptr || kFormat != format->valuestring) {
    return Fail(error, "not an edit history");
  }
  const cJSON* version = Field(root.get(), "version");
  if (!cJSON_IsNumber(version) || version->valuedouble != kHistoryFileVersion) {
    return Fail(error, "version is not " + std::to_string(kHistoryFileVersion));
  }
  const cJSON* fields = Field(root.get(), "fields");
  if (!cJSON_IsNumber(fields) || fields->valuedouble != static_cast<double>(ProfileFieldNames().size())) {
    return Fail(error, "profiles of another size");
  }
  std::vector<SceneProfile> profiles;
  if (!ReadProfiles(Field(root.get(), "profiles"), profiles, error)) return false;
  KeptHistory read;
  // Everything is read into `read`, and out is assigned only at the end, so a failure leaves out
  // as it was.
  if (!ReadSteps(Field(root.get(), "steps"), profiles, read.steps, error)) return false;
  const cJSON* position = Field(root.get(), "position");
  // The position may equal the number of steps, which means every step is applied.
  if (!IsIndex(position, read.steps.size() + 1)) return Fail(error, "position outside the steps");
  read.position = static_cast<size_t>(position->valuedouble);
  if (!ReadSaved(Field(root.get(), "saved"), read.saved, error)) return false;
  out = std::move(read);
  return true;
}

HistoryLoad LoadHistoryFile(const fs::path& path) {
  HistoryLoad load;
  std::error_code ec;
  // A missing file returns the default load, with no message and no set-aside.
  if (!fs::exists(path, ec)) return load;
  std::string text;
  std::string error;
  const PresetResult read = ReadFileBytes(path, text, kMaxHistoryFileBytes);
  if (read.ok() && ParseHistoryText(text, load.history, error)) {
    load.outcome = HistoryLoad::Outcome::kLoaded;
    logf("history: %zu steps read from %s\n", load.history.steps.size(), PathText(path).c_str());
    return load;
  }
  // When the read itself failed, its detail replaces the parse error in the message.
  if (!read.ok()) error = read.detail;
  load.outcome = HistoryLoad::Outcome::kSetAside;
  // The history is cleared so that nothing partly read reaches the caller.
  load.history = {};
  const std::optional<fs::path> moved = SetAside(path);
  load.message = "the edit history " + PathText(path) + " is damaged (" + error + "); " +
                 (moved ? "set aside as " + PathText(*moved) : std::string("it could not be set aside")) +
                 "; a fresh history starts";
  logf("history: %s\n", load.message.c_str());
  return load;
}

std::string TakeUpHistory(const HistoryLoad& load, const SceneProfile& amplifier, EditHistory& history) {
  // Clearing first leaves the history holding either the restored steps or none.
  history.Clear();
  std::string reason;
  if (load.outcome == HistoryLoad::Outcome::kSetAside) {
    reason = load.message;
  } else if (load.outcome == HistoryLoad::Outcome::kLoaded && !load.history.steps.empty()) {
    const HistoryMatch match = MatchHistory(load.history.steps, load.history.position, amplifier);
    // The steps are restored only when MatchHistory says they fit the amplifier's current profile;
    // otherwise its reason is returned.
    if (match.matches) history.Restore(load.history.steps, load.history.position);
    else reason = match.reason;
  }
  // The saved mark is the file's saved tune or, when there is none (including after a set-aside),
  // the amplifier's profile.
  history.MarkSaved(load.history.saved.value_or(amplifier));
  return reason;
}

WriteResult SaveHistoryFile(const fs::path& path, const EditHistory& history, FileOps& ops) {
  const std::optional<std::string> text = HistoryText(history);
  // HistoryText gives none only when building the JSON fails.
  if (!text) return WriteResult::Failed(WriteStep::Write, 0, "out of memory for the history of " + PathText(path));
  std::error_code ec;
  // The history folder is created here because WriteFileSafely writes only the file.
  fs::create_directories(path.parent_path(), ec);
  if (ec) return WriteResult::Failed(WriteStep::Create, ec.value(), "cannot create " + PathText(path.parent_path()));
  WriteResult result = WriteFileSafely(path, *text, ops);
  if (!result.ok) logf("history: %s\n", result.detail.c_str());
  return result;
}

}  // namespace rm
