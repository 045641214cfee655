/*
 * Converts scene and whole-configuration content to and from JSON text with cJSON. Writing goes
 * through a Builder that attaches each created node and records any allocation failure, so Print
 * returns no text rather than a partial one. Reading parses the whole text, checks the model
 * number, then fills a scratch copy of the caller's content through a Reader that checks each
 * key's presence, type and array length and keeps the first failure together with its path. The
 * caller's content is replaced only after every required table was read, so fields the reader
 * skips keep the values the caller passed in.
 */
#include "preset/preset_text.h"

#include <cjson/cJSON.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <tuple>
#include <vector>

#include "model/profile/output_topology.h"
#include "model/units/scene_name_codec.h"
#include "model/profile/source_table.h"
#include "preset/base64.h"

namespace rm {

namespace {

constexpr int kPhaseEntries = 8;  // inMixPhase carries the first 8 of each source's 10 inputs
// The number of scene slots, taken from the size of the names array; both the "sceneName" and the
// "sceneArray" arrays must have exactly this many entries.
constexpr size_t kSlots = std::tuple_size_v<decltype(WholeProfile::names)>;

using JsonPtr = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

// ---- numbers ------------------------------------------------------------------------------

// The number's integer value, truncated toward zero and held to the 32-bit range.
int32_t AsInt(double v) {
  // NaN gives 0; the two bounds below keep the cast defined, so 1e12 becomes 2147483647 and -1e12
  // becomes -2147483648.
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  // The cast truncates toward zero: 3.9 gives 3 and -3.9 gives -3.
  return static_cast<int32_t>(v);
}

// Unsigned fields take the integer value modulo 2^32, so -1 reads as 0xFFFFFFFF.
uint32_t AsUint(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<uint32_t>::max())) return std::numeric_limits<uint32_t>::max();
  // Values at or below the int32 minimum give 0x80000000, not 0.
  if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
    return static_cast<uint32_t>(std::numeric_limits<int32_t>::min());
  }
  // Going through int64 makes negative values wrap rather than being undefined: -1.0 gives
  // 0xFFFFFFFF, and 4e9 stays 4000000000.
  return static_cast<uint32_t>(static_cast<int64_t>(v));
}

// Keeps the low eight bits of the truncated value: 300 gives 44 and -1 gives 255.
uint8_t AsByte(double v) { return static_cast<uint8_t>(static_cast<uint32_t>(AsInt(v)) & 0xFFu); }

// Narrowing a double outside the float range is undefined; such values are held at the limit.
float AsFloat(double v) {
  if (std::isnan(v)) return 0.0f;
  if (v > static_cast<double>(FLT_MAX)) return FLT_MAX;
  if (v < -static_cast<double>(FLT_MAX)) return -FLT_MAX;
  return static_cast<float>(v);
}

// ---- writing ------------------------------------------------------------------------------

// Builds the tree and remembers whether any allocation failed, so a short text is never written.
class Builder {
 public:
  bool ok() const { return ok_; }

  // A failed attach frees the item, so nothing leaks, and returns null; a null parent, left by an
  // earlier failed Object or Array, counts as a failure too, so a missing node is always recorded
  // in ok_.
  cJSON* Attach(cJSON* parent, const char* key, cJSON* item) {
    if (item == nullptr || parent == nullptr || !cJSON_AddItemToObject(parent, key, item)) {
      cJSON_Delete(item);
      ok_ = false;
      return nullptr;
    }
    return item;
  }
  cJSON* Append(cJSON* array, cJSON* item) {
    if (item == nullptr || array == nullptr || !cJSON_AddItemToArray(array, item)) {
      cJSON_Delete(item);
      ok_ = false;
      return nullptr;
    }
    return item;
  }
  void Number(cJSON* parent, const char* key, double v) { Attach(parent, key, cJSON_CreateNumber(v)); }
  cJSON* Object(cJSON* parent, const char* key) { return Attach(parent, key, cJSON_CreateObject()); }
  cJSON* Array(cJSON* parent, const char* key) { return Attach(parent, key, cJSON_CreateArray()); }

  // An array of count numbers, value(i) each.
  template <typename F>
  cJSON* Numbers(cJSON* parent, const char* key, int count, F value) {
    // Once the array could not be made, the loop stops at once; the failure is already recorded.
    cJSON* array = Array(parent, key);
    for (int i = 0; i < count && array; ++i) Append(array, cJSON_CreateNumber(static_cast<double>(value(i))));
    return array;
  }
  // Rows of numbers, value(r, c) each.
  template <typename F>
  void Grid(cJSON* parent, const char* key, int rows, int cols, F value) {
    // A row that fails to append ends only that row's loop; the next rows are still tried, but ok_
    // is already false.
    cJSON* array = Array(parent, key);
    for (int r = 0; r < rows && array; ++r) {
      cJSON* row = Append(array, cJSON_CreateArray());
      for (int c = 0; c < cols && row; ++c) Append(row, cJSON_CreateNumber(static_cast<double>(value(r, c))));
    }
  }

 private:
  bool ok_ = true;
};

void AddHeader(Builder& b, cJSON* root, const SceneProfile& p) {
  // The header writes the scene argument under "subVolume"; the reader checks that key but does
  // not take its value.
  b.Number(root, "model", kSupportedModel);
  b.Attach(root, "model_name", cJSON_CreateString(std::string(kPresetModelName).c_str()));
  b.Number(root, "source", p.currentSource);
  b.Number(root, "mainVolume", p.mainVolume);
  b.Number(root, "acc", p.acc);
  b.Number(root, "subVolume", p.scene);
  b.Number(root, "mainVolumeMute", p.mainMute);
}

void AddFilter(Builder& b, cJSON* parent, const char* key, const FilterConfig& f) {
  cJSON* o = b.Object(parent, key);
  b.Number(o, "fs", f.fs);
  b.Number(o, "type", f.type);
  b.Number(o, "slope", f.slope);
  b.Number(o, "bypass", f.bypass);
}

void AddChannels(Builder& b, cJSON* parent, const SceneProfile& p) {
  cJSON* channels = b.Array(parent, "channels");
  for (int c = 0; c < kOutputCount && channels; ++c) {
    const ChannelSettings& ch = *p.outputs.at(c);
    const auto bands = p.BandRow(c);
    cJSON* o = b.Append(channels, cJSON_CreateObject());
    // The band count written is the number of bands that follow, so the file always reads back.
    b.Number(o, "eqSize", static_cast<double>(bands.size()));
    b.Number(o, "gain", static_cast<double>(ch.gain));
    b.Number(o, "mute", ch.mute);
    b.Number(o, "delay", static_cast<double>(ch.delay));
    b.Number(o, "solo", ch.solo);
    b.Number(o, "phase", ch.phase);
    b.Number(o, "bypass", ch.bypass);
    cJSON* x = b.Object(o, "crossover");
    b.Number(x, "bpType", ch.crossover.bpType);
    AddFilter(b, x, "hp", ch.crossover.hp);
    AddFilter(b, x, "lp", ch.crossover.lp);
    cJSON* eq = b.Array(o, "eqArray");
    for (const EqBand& band : bands) {
      cJSON* e = b.Append(eq, cJSON_CreateObject());
      b.Number(e, "freq", band.freq);
      b.Number(e, "eqFactor", static_cast<double>(band.eqFactor));
      b.Number(e, "eqGain", static_cast<double>(band.eqGain));
      b.Number(e, "enable", band.enable);
    }
  }
}

void AddInputs(Builder& b, cJSON* parent, const SceneProfile& p) {
  // Cells the mask grid does not hold are written as 0, so the grid always has its full
  // kSourceCount by kOutputCount shape and reads back.
  b.Grid(parent, "inputs", kSourceCount, kOutputCount, [&](int s, int c) { return p.mixMask.value_or(s, c, 0); });
}

void AddInputMixVolume(Builder& b, cJSON* parent, const SceneProfile& p) {
  cJSON* sources = b.Array(parent, "inputMixVolume");
  for (int s = 0; s < kSourceCount && sources; ++s) {
    const auto& grid = *p.inputMix.level.at(s);
    cJSON* inputs = b.Append(sources, cJSON_CreateArray());
    for (int i = 0; i < kMixInputSlots && inputs; ++i) {
      cJSON* row = b.Append(inputs, cJSON_CreateArray());
      // One array per source, each holding kMixInputSlots rows of kOutputCount levels;
      // ReadInputMixVolume expects this exact nesting.
      for (int c = 0; c < kOutputCount && row; ++c) b.Append(row, cJSON_CreateNumber(grid.value_or(i, c, 0)));
    }
  }
}

using MixGrid = CheckedGrid<int32_t, kSourceCount, kMixInputSlots>;

void AddMixGrid(Builder& b, cJSON* parent, const char* key, const MixGrid& g) {
  b.Grid(parent, key, kSourceCount, kMixInputSlots, [&](int s, int i) { return g.value_or(s, i, 0); });
}

void AddVice(Builder& b, cJSON* parent, const SceneProfile& p) {
  AddMixGrid(b, parent, "csmViceSource", p.inputMix.viceSource);
  AddMixGrid(b, parent, "csmViceCh", p.inputMix.viceChannel);
  AddMixGrid(b, parent, "csmViceGain", p.inputMix.viceGain);
}

void AddInMixPhase(Builder& b, cJSON* parent, const SceneProfile& p) {
  b.Grid(parent, "inMixPhase", kSourceCount, kPhaseEntries,
         [&](int s, int i) { return p.inputMix.inputPhase.value_or(s, i, 0); });
}

void AddRoles(Builder& b, cJSON* parent, const SceneProfile& p) {
  b.Numbers(parent, "outputs", kOutputCount, [&](int c) { return p.outputRole.value_or(c, 0); });
  b.Numbers(parent, "outputs_bk", kOutputCount, [&](int c) { return p.assignedRole.value_or(c, 0); });
  // An output with no partner entry is written as kNoPartner rather than 0.
  b.Numbers(parent, "linkOutputs", kOutputCount, [&](int c) { return p.linkPartner.value_or(c, kNoPartner); });
  b.Numbers(parent, "bridgeOutputs", kBridgePairCount, [&](int k) { return p.bridge.value_or(k, 0); });
  b.Numbers(parent, "showOutChEqualizer", kOutputCount, [&](int c) { return p.curveShown.value_or(c, 0); });
}

void AddModes(Builder& b, cJSON* parent, const SceneProfile& p, int32_t focusedOutput) {
  b.Number(parent, "currOutChannel", focusedOutput);
  b.Number(parent, "linkMode", p.linkOn);
  b.Number(parent, "lockMode", p.lockOn);
}

std::optional<std::string> Print(const Builder& b, const JsonPtr& root) {
  // A failed allocation anywhere in the tree yields no text, even though the root itself exists.
  if (!b.ok()) return std::nullopt;
  char* text = cJSON_PrintUnformatted(root.get());
  if (text == nullptr) return std::nullopt;
  // The text is copied before cJSON_free releases cJSON's buffer.
  std::string out(text);
  cJSON_free(text);
  return out;
}

// ---- reading ------------------------------------------------------------------------------

// Looks keys up and checks their types; the first failure is kept as the detail of the result,
// with the path to the value that failed.
class Reader {
 public:
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }

  // Only the first failure is kept, since later ones usually follow from it; returning false lets
  // callers write return r.Fail(...).
  bool Fail(const std::string& what) {
    if (error_.empty()) error_ = Where() + what;
    return false;
  }

  // Names the value being read for the failure detail while it lives.
  class Scope {
   public:
    // Pushes a path element for the lifetime of the Scope, so any failure inside is reported under
    // that name; the destructor pops it on every return path.
    Scope(Reader& r, std::string name) : r_(r) { r_.path_.push_back(std::move(name)); }
    ~Scope() { r_.path_.pop_back(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Reader& r_;
  };

  // Case-insensitive; the first of equal keys wins.
  static const cJSON* Item(const cJSON* object, const char* key) { return cJSON_GetObjectItem(object, key); }

  bool Number(const cJSON* object, const char* key, double& out) {
    const cJSON* item = Item(object, key);
    if (item == nullptr) return Fail(std::string("\"") + key + "\" is missing");
    if (!cJSON_IsNumber(item)) return Fail(std::string("\"") + key + "\" is not a number");
    out = item->valuedouble;
    return true;
  }
  bool Object(const cJSON* object, const char* key, const cJSON*& out) {
    out = Item(object, key);
    if (out == nullptr) return Fail(std::string("\"") + key + "\" is missing");
    if (!cJSON_IsObject(out)) return Fail(std::string("\"") + key + "\" is not an object");
    return true;
  }
  // An array of exactly `size` items.
  bool Array(const cJSON* item, const std::string& name, size_t size) {
    if (item == nullptr) return Fail("\"" + name + "\" is missing");
    if (!cJSON_IsArray(item)) return Fail("\"" + name + "\" is not an array");
    size_t n = 0;
    // cJSON keeps array items as a linked list, so the count is found by walking the children.
    for (const cJSON* e = item->child; e != nullptr; e = e->next) ++n;
    if (n != size)
      return Fail("\"" + name + "\" has " + std::to_string(n) + " entries, " + std::to_string(size) + " expected");
    return true;
  }
  // An array of exactly `size` numbers; store(i, value) for each.
  template <typename F>
  bool Numbers(const cJSON* item, const std::string& name, size_t size, F store) {
    if (!Array(item, name, size)) return false;
    int i = 0;
    // Values are stored as they are read, so a failure midway leaves earlier entries stored; the
    // parse functions work on a scratch copy for this reason.
    for (const cJSON* e = item->child; e != nullptr; e = e->next, ++i) {
      if (!cJSON_IsNumber(e)) return Fail("\"" + name + "\"[" + std::to_string(i) + "] is not a number");
      store(i, e->valuedouble);
    }
    return true;
  }
  template <typename F>
  bool Numbers(const cJSON* object, const char* key, size_t size, F store) {
    return Numbers(Item(object, key), std::string(key), size, store);
  }
  // rows arrays of cols numbers each; store(r, c, value).
  template <typename F>
  bool Grid(const cJSON* item, const std::string& name, size_t rows, size_t cols, F store) {
    if (!Array(item, name, rows)) return false;
    int r = 0;
    for (const cJSON* row = item->child; row != nullptr; row = row->next, ++r) {
      // Each row is named with its index, so a bad cell in the fourth row of "inputs" is reported
      // as "inputs[3]"[2] is not a number.
      const std::string rowName = name + "[" + std::to_string(r) + "]";
      if (!Numbers(row, rowName, cols, [&](int c, double v) { store(r, c, v); })) return false;
    }
    return true;
  }

 private:
  // Joins the open scopes, so a missing cutoff reads as: channels[2]: crossover: hp: "fs" is
  // missing.
  std::string Where() const {
    std::string at;
    for (const auto& p : path_) at += p + ": ";
    return at;
  }
  std::vector<std::string> path_;
  std::string error_;
};

bool ReadModel(Reader& r, const cJSON* root, PresetResult& result) {
  double model = 0;
  if (!r.Number(root, "model", model)) return false;
  // A model key that is present but different is not a Reader failure; the mismatch goes into
  // result, and the caller tells the two cases apart by r.failed().
  if (AsInt(model) != kSupportedModel) {
    result = PresetResult::Failed(PresetStatus::ModelMismatch, "model " + std::to_string(AsInt(model)) + ", " +
                                                                   std::to_string(kSupportedModel) + " expected");
    return false;
  }
  return true;
}

bool ReadHeader(Reader& r, const cJSON* root, SceneProfile& p) {
  double v = 0;
  // The keys are read in a fixed order and the first missing one stops the read, so the detail
  // always names that first missing key.
  if (!r.Number(root, "mainVolume", v)) return false;
  p.mainVolume = AsInt(v);
  if (!r.Number(root, "source", v)) return false;
  p.currentSource = AsInt(v);
  if (!r.Number(root, "acc", v)) return false;
  p.acc = AsInt(v);
  // "subVolume" is the profile's scene argument. It is checked but not taken: the live profile
  // must keep addressing scene 0, or every later edit would go to a flash slot.
  if (!r.Number(root, "subVolume", v)) return false;
  if (!r.Number(root, "mainVolumeMute", v)) return false;
  p.mainMute = AsInt(v);
  return true;
}

bool ReadInputs(Reader& r, const cJSON* o, SceneProfile& p) {
  return r.Grid(Reader::Item(o, "inputs"), "inputs", kSourceCount, kOutputCount,
                [&](int s, int c, double v) { p.mixMask.set(s, c, AsUint(v)); });
}

bool ReadInputMixVolume(Reader& r, const cJSON* o, SceneProfile& p) {
  const cJSON* sources = Reader::Item(o, "inputMixVolume");
  // After the length check sources is known to be a non-null array, so walking its children is
  // safe.
  if (!r.Array(sources, "inputMixVolume", kSourceCount)) return false;
  int s = 0;
  for (const cJSON* e = sources->child; e != nullptr; e = e->next, ++s) {
    auto& grid = *p.inputMix.level.at(s);
    const std::string name = "inputMixVolume[" + std::to_string(s) + "]";
    // Each source holds a kMixInputSlots by kOutputCount grid of levels.
    if (!r.Grid(e, name, kMixInputSlots, kOutputCount, [&](int i, int c, double v) { grid.set(i, c, AsInt(v)); })) {
      return false;
    }
  }
  return true;
}

// Optional: a missing or ill-shaped table leaves the previous one whole.
void ReadOptionalMixGrid(const cJSON* o, const char* key, MixGrid& target) {
  // A missing key is not an error: the table keeps its previous values.
  const cJSON* item = Reader::Item(o, key);
  if (item == nullptr) return;
  // A separate Reader, so a malformed optional table never sets the main reader's failure and
  // never fails the file.
  Reader probe;
  // The values are read into a copy and assigned only when the whole grid was good, so a table
  // that is half read never reaches the target.
  MixGrid read = target;
  if (probe.Grid(item, key, kSourceCount, kMixInputSlots, [&](int s, int i, double v) { read.set(s, i, AsInt(v)); })) {
    target = read;
  }
}

void ReadVice(const cJSON* o, SceneProfile& p) {
  ReadOptionalMixGrid(o, "csmViceSource", p.inputMix.viceSource);
  ReadOptionalMixGrid(o, "csmViceCh", p.inputMix.viceChannel);
  ReadOptionalMixGrid(o, "csmViceGain", p.inputMix.viceGain);
}

// The role tables; the scene file also carries the bridge flags, which the whole-configuration
// reader leaves as they are.
bool ReadRoles(Reader& r, const cJSON* o, SceneProfile& p, bool withBridge) {
  // Makes a store function for one table that takes the integer value of each entry.
  auto i32 = [](auto& table) { return [&table](int i, double v) { table.set(i, AsInt(v)); }; };
  if (!r.Numbers(o, "outputs", kOutputCount, i32(p.outputRole))) return false;
  if (!r.Numbers(o, "outputs_bk", kOutputCount, i32(p.assignedRole))) return false;
  if (!r.Numbers(o, "linkOutputs", kOutputCount, i32(p.linkPartner))) return false;
  // bridgeOutputs has kBridgePairCount entries rather than one per output.
  if (withBridge &&
      !r.Numbers(o, "bridgeOutputs", kBridgePairCount, [&](int k, double v) { p.bridge.set(k, AsUint(v)); })) {
    return false;
  }
  return r.Numbers(o, "showOutChEqualizer", kOutputCount, i32(p.curveShown));
}

bool ReadModes(Reader& r, const cJSON* o, SceneProfile& p, int32_t& focusedOutput) {
  double v = 0;
  if (!r.Number(o, "currOutChannel", v)) return false;
  // The focused output is taken as read; no range check is made here.
  focusedOutput = AsInt(v);
  if (!r.Number(o, "linkMode", v)) return false;
  p.linkOn = AsInt(v);
  if (!r.Number(o, "lockMode", v)) return false;
  p.lockOn = AsInt(v);
  return true;
}

bool ReadInMixPhase(Reader& r, const cJSON* o, SceneProfile& p) {
  return r.Grid(Reader::Item(o, "inMixPhase"), "inMixPhase", kSourceCount, kPhaseEntries,
                [&](int s, int i, double v) { p.inputMix.inputPhase.set(s, i, AsInt(v)); });
}

bool ReadFilter(Reader& r, const cJSON* crossover, const char* key, FilterConfig& f) {
  const cJSON* o = nullptr;
  if (!r.Object(crossover, key, o)) return false;
  Reader::Scope scope(r, key);
  double v = 0;
  if (!r.Number(o, "fs", v)) return false;
  f.fs = AsInt(v);
  if (!r.Number(o, "type", v)) return false;
  f.type = AsInt(v);
  if (!r.Number(o, "slope", v)) return false;
  f.slope = AsInt(v);
  if (!r.Number(o, "bypass", v)) return false;
  f.bypass = AsInt(v);
  return true;
}

bool ReadBands(Reader& r, const cJSON* o, SceneProfile& p, int c) {
  const cJSON* eq = Reader::Item(o, "eqArray");
  // The eqArray must hold exactly BandCount(c) entries for this output; ReadChannel stores eqSize
  // before calling here.
  if (!r.Array(eq, "eqArray", static_cast<size_t>(p.BandCount(c)))) return false;
  int j = 0;
  for (const cJSON* e = eq->child; e != nullptr; e = e->next, ++j) {
    Reader::Scope scope(r, "eqArray[" + std::to_string(j) + "]");
    // Each entry must be an object; its failure is reported under the eqArray index pushed by the
    // Scope above.
    if (!cJSON_IsObject(e)) return r.Fail("not an object");
    EqBand& band = *p.Band(c, j);
    double v = 0;
    if (!r.Number(e, "freq", v)) return false;
    band.freq = AsInt(v);
    if (!r.Number(e, "eqFactor", v)) return false;
    band.eqFactor = AsFloat(v);
    if (!r.Number(e, "eqGain", v)) return false;
    band.eqGain = AsFloat(v);
    if (!r.Number(e, "enable", v)) return false;
    // Any non-zero value enables the band, so 2 or -1 both read as 1.
    band.enable = v != 0.0 ? 1 : 0;
  }
  return true;
}

bool ReadChannel(Reader& r, const cJSON* o, SceneProfile& p, int c) {
  if (!cJSON_IsObject(o)) return r.Fail("not an object");
  ChannelSettings& ch = *p.outputs.at(c);
  double v = 0;
  if (!r.Number(o, "eqSize", v)) return false;
  // The band store holds 21 bands for outputs 0-3 and 11 for outputs 4-9; a larger count would
  // address bands the output does not have.
  const int32_t eqSize = AsInt(v);
  // eqSize is checked before any band is touched: -1, or any value above ClassBandCount(c), fails
  // the whole file.
  if (eqSize < 0 || eqSize > ClassBandCount(c)) {
    return r.Fail("\"eqSize\" " + std::to_string(eqSize) + " is outside 0.." + std::to_string(ClassBandCount(c)));
  }
  ch.eqSize = eqSize;
  if (!r.Number(o, "gain", v)) return false;
  ch.gain = AsFloat(v);
  if (!r.Number(o, "mute", v)) return false;
  ch.mute = AsUint(v);
  if (!r.Number(o, "delay", v)) return false;
  ch.delay = AsFloat(v);
  if (!r.Number(o, "solo", v)) return false;
  ch.solo = AsByte(v);
  if (!r.Number(o, "phase", v)) return false;
  ch.phase = AsByte(v);
  if (!r.Number(o, "bypass", v)) return false;
  ch.bypass = AsByte(v);
  const cJSON* crossover = nullptr;
  if (!r.Object(o, "crossover", crossover)) return false;
  {
    Reader::Scope scope(r, "crossover");
    if (!r.Number(crossover, "bpType", v)) return false;
    ch.crossover.bpType = AsInt(v);
    if (!ReadFilter(r, crossover, "hp", ch.crossover.hp)) return false;
    if (!ReadFilter(r, crossover, "lp", ch.crossover.lp)) return false;
  }
  return ReadBands(r, o, p, c);
}

bool ReadChannels(Reader& r, const cJSON* o, SceneProfile& p) {
  const cJSON* channels = Reader::Item(o, "channels");
  // Exactly one entry per output; the index c follows the array position.
  if (!r.Array(channels, "channels", kOutputCount)) return false;
  int c = 0;
  for (const cJSON* e = channels->child; e != nullptr; e = e->next, ++c) {
    Reader::Scope scope(r, "channels[" + std::to_string(c) + "]");
    if (!ReadChannel(r, e, p, c)) return false;
  }
  return true;
}

bool ReadSceneNames(Reader& r, const cJSON* root, std::array<std::string, kSlots>& names) {
  const cJSON* array = Reader::Item(root, "sceneName");
  // Exactly kSlots names, one per scene slot.
  if (!r.Array(array, "sceneName", kSlots)) return false;
  size_t k = 0;
  for (const cJSON* e = array->child; e != nullptr; e = e->next, ++k) {
    const std::string name = "sceneName[" + std::to_string(k) + "]";
    if (!cJSON_IsString(e)) return r.Fail("\"" + name + "\" is not a string");
    auto bytes = Base64Decode(e->valuestring);
    if (!bytes) return r.Fail("\"" + name + "\" is not Base64");
    // The field holds 16 bytes; the name ends at its first zero byte.
    bytes->resize(std::min(bytes->size(), kSceneNameFieldBytes));
    // The name ends at its first zero byte; without a zero byte the whole truncated field is kept.
    names[k] = bytes->substr(0, bytes->find('\0'));
  }
  return true;
}

// Parses the whole text; trailing bytes other than white space make it not JSON.
JsonPtr Parse(std::string_view text) {
  const std::string buffer(text);
  const char* end = nullptr;
  // A std::string copy of the text is handed to cJSON with its exact length; end receives the
  // point where parsing stopped.
  JsonPtr root(cJSON_ParseWithLengthOpts(buffer.c_str(), buffer.size(), &end, false), &cJSON_Delete);
  if (!root || end == nullptr) return JsonPtr(nullptr, &cJSON_Delete);
  // Only spaces, tabs and line breaks may follow the JSON value, so "{}\n" parses and "{}x" does
  // not.
  for (const char* at = end; at < buffer.c_str() + buffer.size(); ++at) {
    if (*at != ' ' && *at != '\t' && *at != '\n' && *at != '\r') return JsonPtr(nullptr, &cJSON_Delete);
  }
  return root;
}

PresetResult LoadError(const Reader& r) { return PresetResult::Failed(PresetStatus::LoadError, r.error()); }

}  // namespace

std::optional<std::string> SceneFileText(const SceneFileContent& content) {
  const SceneProfile& p = content.profile;
  Builder b;
  JsonPtr root(cJSON_CreateObject(), &cJSON_Delete);
  // Without the root nothing can be built, so no text comes back.
  if (!root) return std::nullopt;
  AddHeader(b, root.get(), p);
  AddChannels(b, root.get(), p);
  AddInputs(b, root.get(), p);
  AddInputMixVolume(b, root.get(), p);
  AddVice(b, root.get(), p);
  AddRoles(b, root.get(), p);
  AddModes(b, root.get(), p, content.focusedOutput);
  AddInMixPhase(b, root.get(), p);
  return Print(b, root);
}

std::optional<std::string> WholeFileText(const WholeFileContent& content) {
  const SceneProfile& live = content.whole.live;
  Builder b;
  JsonPtr root(cJSON_CreateObject(), &cJSON_Delete);
  if (!root) return std::nullopt;
  AddHeader(b, root.get(), live);
  cJSON* names = b.Array(root.get(), "sceneName");
  for (const std::string& name : content.whole.names) {
    // The whole 16-byte field, zero-padded: 24 characters each.
    std::string field = name.substr(0, kSceneNameFieldBytes);
    field.resize(kSceneNameFieldBytes, '\0');
    b.Append(names, cJSON_CreateString(Base64Encode(field).c_str()));
  }
  // The live profile's cross-source tables go at the top level, not inside currentProfile;
  // ParseWholeText reads them from the same place.
  AddVice(b, root.get(), live);
  cJSON* current = b.Object(root.get(), "currentProfile");
  AddChannels(b, current, live);
  AddInputs(b, current, live);
  AddInputMixVolume(b, current, live);
  AddInMixPhase(b, current, live);
  AddRoles(b, current, live);
  AddModes(b, current, live, content.focusedOutput);
  // Slots carry their cross-source tables but no inMixPhase, and the reader does not look for one
  // in a slot.
  cJSON* scenes = b.Array(root.get(), "sceneArray");
  for (const SceneProfile& slot : content.whole.slot_profiles) {
    cJSON* o = b.Append(scenes, cJSON_CreateObject());
    AddChannels(b, o, slot);
    AddInputs(b, o, slot);
    AddInputMixVolume(b, o, slot);
    AddVice(b, o, slot);
    AddRoles(b, o, slot);
    // A slot keeps no output in focus of its own.
    AddModes(b, o, slot, 0);
  }
  return Print(b, root);
}

PresetResult ParseSceneText(std::string_view text, SceneFileContent& content) {
  JsonPtr root = Parse(text);
  // For a scene file, text that is not JSON is an OpenError; the whole-configuration parser
  // reports the same case as a LoadError.
  if (!root) return PresetResult::Failed(PresetStatus::OpenError, "not JSON");
  Reader r;
  if (!cJSON_IsObject(root.get())) return PresetResult::Failed(PresetStatus::LoadError, "not a JSON object");
  PresetResult result;
  // A missing or non-numeric model key becomes a LoadError with the Reader's detail; a wrong model
  // becomes the ModelMismatch already in result.
  if (!ReadModel(r, root.get(), result)) return r.failed() ? LoadError(r) : result;

  // The scratch copy starts as the caller's content, so the subVolume value, which is never read,
  // and any optional table that is missing keep their present values.
  auto scratch = std::make_unique<SceneFileContent>(content);
  SceneProfile& p = scratch->profile;
  const cJSON* o = root.get();
  if (!ReadHeader(r, o, p) || !ReadInputs(r, o, p) || !ReadInputMixVolume(r, o, p)) return LoadError(r);
  // These tables are optional and cannot fail the read.
  ReadVice(o, p);
  if (!ReadRoles(r, o, p, true) || !ReadModes(r, o, p, scratch->focusedOutput) || !ReadInMixPhase(r, o, p) ||
      !ReadChannels(r, o, p)) {
    return LoadError(r);
  }
  // Reached only when every required part was read; content changes here or not at all.
  content = *scratch;
  return {};
}

PresetResult ParseWholeText(std::string_view text, WholeFileContent& content) {
  JsonPtr root = Parse(text);
  if (!root) return PresetResult::Failed(PresetStatus::LoadError, "not JSON");
  Reader r;
  if (!cJSON_IsObject(root.get())) return PresetResult::Failed(PresetStatus::LoadError, "not a JSON object");
  PresetResult result;
  // The same model check as for scene files: LoadError for a missing model key, ModelMismatch for
  // another model.
  if (!ReadModel(r, root.get(), result)) return r.failed() ? LoadError(r) : result;

  auto scratch = std::make_unique<WholeFileContent>(content);
  SceneProfile& live = scratch->whole.live;
  // The header fills the live profile and the names go straight into the scratch copy; a failure
  // in either stops the read before currentProfile is looked at.
  if (!ReadHeader(r, root.get(), live) || !ReadSceneNames(r, root.get(), scratch->whole.names)) return LoadError(r);

  const cJSON* current = nullptr;
  // currentProfile must be a JSON object; inside it, failure details begin with currentProfile.
  if (!r.Object(root.get(), "currentProfile", current)) return LoadError(r);
  {
    Reader::Scope scope(r, "currentProfile");
    if (!ReadInputs(r, current, live)) return LoadError(r);
    // The live profile's cross-source tables sit at the top level.
    ReadVice(root.get(), live);
    // Bridge flags are not read for the live profile, so they keep the values the caller passed
    // in.
    if (!ReadRoles(r, current, live, false) || !ReadModes(r, current, live, scratch->focusedOutput) ||
        !ReadInputMixVolume(r, current, live) || !ReadInMixPhase(r, current, live) || !ReadChannels(r, current, live)) {
      return LoadError(r);
    }
  }

  const cJSON* scenes = Reader::Item(root.get(), "sceneArray");
  // Exactly kSlots slot objects, in slot order.
  if (!r.Array(scenes, "sceneArray", kSlots)) return LoadError(r);
  size_t k = 0;
  for (const cJSON* o = scenes->child; o != nullptr; o = o->next, ++k) {
    Reader::Scope scope(r, "sceneArray[" + std::to_string(k) + "]");
    if (!cJSON_IsObject(o)) {
      r.Fail("not an object");
      return LoadError(r);
    }
    // The index k is below kSlots because the array length was checked above.
    SceneProfile& slot = scratch->whole.slot_profiles[k];
    if (!ReadInputs(r, o, slot) || !ReadInputMixVolume(r, o, slot)) return LoadError(r);
    ReadVice(o, slot);
    // A slot's focused output is checked but has nowhere to go.
    int32_t slotFocus = 0;
    if (!ReadRoles(r, o, slot, false) || !ReadModes(r, o, slot, slotFocus) || !ReadChannels(r, o, slot)) {
      return LoadError(r);
    }
  }
  // Slots, names and live profile are replaced together only after every slot was read.
  content = *scratch;
  return {};
}

}  // namespace rm
