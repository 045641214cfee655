// Checks the shipped language files skin/lan/lan_{en,cn,ru}.xml against each other and against
// every "${key}" that the layouts and the program's sources use.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "key_references.h"
#include "lang_file_reader.h"
#include "printf_placeholders.h"

namespace rm::test {
namespace {

// Root of the source tree, taken from the RM_SOURCE_DIR macro; every file path below is joined to
// it with a "/".
const std::string kSourceDir = RM_SOURCE_DIR;

struct LanguageFile {
  const char* id;    // the language name the program selects
  const char* path;  // relative to the source tree
};

// The order matters: english() takes the first entry as the reference, and the TranslatedLangFile
// range starts at index 1 to skip it.
constexpr LanguageFile kLanguages[] = {
    {"en", "skin/lan/lan_en.xml"},
    {"cn_zh", "skin/lan/lan_cn.xml"},
    {"ru", "skin/lan/lan_ru.xml"},
};

// Keys the program composes from item names at run time, so they never appear as "${key}"
// literals: the output role names (button labels and menu items) and the input source items.
constexpr const char* kComposedKeys[] = {
    "output_item_empty",
    "output_menu_front_left_high_freq",
    "output_menu_front_left_mid_freq",
    "output_menu_front_left_low_freq",
    "output_menu_front_left_mid_high_freq",
    "output_menu_front_left_mid_low_freq",
    "output_menu_front_left_all_freq",
    "output_menu_front_right_high_freq",
    "output_menu_front_right_mid_freq",
    "output_menu_front_right_low_freq",
    "output_menu_front_right_mid_high_freq",
    "output_menu_front_right_mid_low_freq",
    "output_menu_front_right_all_freq",
    "output_menu_rear_left_high_freq",
    "output_menu_rear_left_low_freq",
    "output_menu_rear_left_all_freq",
    "output_menu_rear_right_high_freq",
    "output_menu_rear_right_low_freq",
    "output_menu_rear_right_all_freq",
    "output_menu_center_high_freq",
    "output_menu_center_low_freq",
    "output_menu_center_all_freq",
    "output_menu_subwoof_left",
    "output_menu_subwoof_right",
    "output_menu_subwoof_low",
    "source_opt",
    "source_coax",
    "source_bt",
    "source_aux",
    "source_low",
    "source_hi",
    "source_dmp",
    "source_udp",
    "source_scp",
};

// A translation that repeats the English text is allowed for names and abbreviations, but a
// file in which many texts equal the English ones has not been translated.
constexpr double kMaxShareEqualToEnglish = 0.2;

// The result of reading and parsing one file. When read is false, parse_lang_file is never called,
// so parsed keeps its default value. texts maps each entry's key to its text, so a key that
// appears twice keeps the later text.
struct LoadedLanguage {
  LanguageFile source;
  LangParseResult parsed;
  bool read = false;
  std::map<std::string, std::string> texts;
};

// Reads and parses each file once, on first use, through a function-local static, so every test
// shares the same result. An entry is pushed even when reading or parsing fails, so index i here
// always matches kLanguages[i], and the failure is left for the tests to report.
const std::vector<LoadedLanguage>& languages() {
  static const std::vector<LoadedLanguage> loaded = [] {
    std::vector<LoadedLanguage> out;
    for (const LanguageFile& lf : kLanguages) {
      LoadedLanguage l{lf, {}, false, {}};
      std::string content;
      l.read = read_whole_file(kSourceDir + "/" + lf.path, content);
      if (l.read) l.parsed = parse_lang_file(content);
      for (const LangEntry& e : l.parsed.file.entries) l.texts[e.key] = e.text;
      out.push_back(std::move(l));
    }
    return out;
  }();
  return loaded;
}

// Valid only while the English file is the first entry of kLanguages.
const LoadedLanguage& english() { return languages().front(); }

// The test parameter is an index into kLanguages. lang() uses at(), so an index outside the loaded
// vector throws instead of reading past its end.
class LangFile : public ::testing::TestWithParam<std::size_t> {
 protected:
  const LoadedLanguage& lang() const { return languages().at(GetParam()); }
};

// The assertions stop at the first failure, so later checks never run on a file that could not be
// read or parsed. The parsed language attribute must equal the id, e.g. "cn_zh" for lan_cn.xml.
TEST_P(LangFile, IsWellFormedAndNamed) {
  ASSERT_TRUE(lang().read) << "cannot read " << lang().source.path;
  ASSERT_TRUE(lang().parsed.ok) << lang().source.path << ": " << lang().parsed.error;
  EXPECT_EQ(lang().parsed.file.language, lang().source.id) << lang().source.path;
  EXPECT_FALSE(lang().texts.empty()) << lang().source.path;
}

// Compares the key sets in both directions. std::map iterates in key order, so both lists print
// sorted. For the English file itself, both lists are empty by construction.
TEST_P(LangFile, HasTheKeysOfTheEnglishFile) {
  ASSERT_TRUE(lang().parsed.ok && english().parsed.ok);
  std::vector<std::string> missing;
  std::vector<std::string> extra;
  for (const auto& [key, text] : english().texts) {
    if (!lang().texts.contains(key)) missing.push_back(key);
  }
  for (const auto& [key, text] : lang().texts) {
    if (!english().texts.contains(key)) extra.push_back(key);
  }
  EXPECT_TRUE(missing.empty()) << lang().source.path << " lacks " << ::testing::PrintToString(missing);
  EXPECT_TRUE(extra.empty()) << lang().source.path
                             << " has keys the English file lacks: " << ::testing::PrintToString(extra);
}

// Equality of the vectors means the same conversions in the same order, so "%d of %s" against an
// English "%s of %d" fails even though the set of conversions is the same.
TEST_P(LangFile, PlaceholdersMatchTheEnglishText) {
  ASSERT_TRUE(lang().parsed.ok && english().parsed.ok);
  for (const auto& [key, text] : lang().texts) {
    const PlaceholderScan mine = scan_placeholders(text);
    EXPECT_TRUE(mine.ok) << lang().source.path << " key \"" << key << "\": " << mine.error;
    const auto en = english().texts.find(key);
    // A key absent from English is left to HasTheKeysOfTheEnglishFile. A scan error has already
    // been reported above under this file's own path.
    if (!mine.ok || en == english().texts.end()) continue;
    const PlaceholderScan theirs = scan_placeholders(en->second);
    if (!theirs.ok) continue;  // reported for the English file itself
    EXPECT_EQ(mine.placeholders, theirs.placeholders)
        << lang().source.path << " key \"" << key << "\": \"" << text << "\" vs English \"" << en->second << "\"";
  }
}

// Collects the "${key}" references from the layouts (.ui and .xml under skin/xml) and from the
// sources (.h and .cpp under src). It then adds the composed keys with a fixed place label, so
// every source of keys is checked the same way.
TEST_P(LangFile, HoldsEveryKeyUsedByLayoutsAndCode) {
  ASSERT_TRUE(lang().parsed.ok);
  std::vector<KeyReference> refs = find_key_references_in_tree(kSourceDir + "/skin/xml", {".ui", ".xml"});
  const auto code = find_key_references_in_tree(kSourceDir + "/src", {".h", ".cpp"});
  refs.insert(refs.end(), code.begin(), code.end());
  for (const char* key : kComposedKeys) refs.push_back({key, "composed at run time"});
  std::set<std::string> reported;
  for (const KeyReference& ref : refs) {
    // insert(...).second is true only for the first reference to a key. A key used in many places
    // therefore gives one failure, naming the first place found.
    if (!lang().texts.contains(ref.key) && reported.insert(ref.key).second) {
      ADD_FAILURE() << lang().source.path << " has no text for \"${" << ref.key << "}\" used at " << ref.where;
    }
  }
}

using TranslatedLangFile = LangFile;

// Counts the keys whose text equals the English text exactly. For example, with 200 texts at most
// 40 may match (0.2 × 200). A file with no texts passes here, and IsWellFormedAndNamed reports
// that case instead.
TEST_P(TranslatedLangFile, IsTranslated) {
  ASSERT_TRUE(lang().parsed.ok && english().parsed.ok);
  std::size_t equal = 0;
  for (const auto& [key, text] : lang().texts) {
    const auto en = english().texts.find(key);
    if (en != english().texts.end() && en->second == text) ++equal;
  }
  EXPECT_LE(static_cast<double>(equal), kMaxShareEqualToEnglish * static_cast<double>(lang().texts.size()))
      << lang().source.path << ": " << equal << " of " << lang().texts.size() << " texts equal the English ones";
}

// Names each instance by its language id, with "cn_zh" shortened to "cn" to match the file name
// lan_cn.xml, e.g. Shipped/TranslatedLangFile.IsTranslated/cn.
std::string language_name(const ::testing::TestParamInfo<std::size_t>& info) {
  const std::string id = kLanguages[info.param].id;
  return id == "cn_zh" ? std::string("cn") : id;
}

// Range is half-open, so three languages give the indices 0, 1 and 2.
INSTANTIATE_TEST_SUITE_P(Shipped, LangFile, ::testing::Range<std::size_t>(0, std::size(kLanguages)), language_name);
// Index 0 is the English reference the others are compared with.
INSTANTIATE_TEST_SUITE_P(Shipped, TranslatedLangFile, ::testing::Range<std::size_t>(1, std::size(kLanguages)),
                         language_name);

}  // namespace
}  // namespace rm::test
