// The version every executable prints: dotted numbers as Debian and AppStream order them, and the
// label the about window and the log show.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "base/version.h"

namespace rm {
namespace {

TEST(VersionTest, IsDottedNumbersAndLabelledWithAV) {
  const std::string version = rm::version();
  EXPECT_TRUE(std::regex_match(version, std::regex(R"([0-9]+\.[0-9]+\.[0-9]+)"))) << version;
  EXPECT_EQ(std::string(rm::version_label()), "v" + version);
}

TEST(VersionTest, AppIdIsReverseDns) {
  // Desktops look the entry up by this name; AppStream rejects ids that are not reverse-DNS.
  EXPECT_TRUE(std::regex_match(std::string(rm::app_id()), std::regex(R"([a-z][a-z0-9]*(\.[a-z][a-z0-9_]*){2,})")))
      << rm::app_id();
}

}  // namespace
}  // namespace rm
