#pragma once
// Numbers a feature keeps across runs under a key of the program's settings file. The program
// stores them in "pelvar.ini" (section config); tests use MemoryConfigStore.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace rm {

class ConfigStore {
 public:
  virtual ~ConfigStore() = default;
  // None when the key is missing or does not hold a whole number.
  virtual std::optional<int64_t> ReadNumber(std::string_view key) const = 0;
  virtual void WriteNumber(std::string_view key, int64_t value) = 0;
};

class MemoryConfigStore final : public ConfigStore {
 public:
  std::optional<int64_t> ReadNumber(std::string_view key) const override {
    const auto it = values_.find(std::string(key));
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }
  void WriteNumber(std::string_view key, int64_t value) override { values_[std::string(key)] = value; }

 private:
  std::map<std::string, int64_t> values_;
};

}  // namespace rm
