// Process-wide settings: numbers in the C locale.
#include <QLocale>
#include <cstdio>
#include <gtest/gtest.h>

#include "support/comma_locale.h"
#include "ui/app_setup.h"

namespace rm::ui {
namespace {

TEST(AppSetup, NumbersUseTheCLocaleWhateverTheDesktop) {
  // The helper returns the name of a decimal-comma locale it switched the C runtime to, or an
  // empty string when none is available. The test is skipped in that case.
  const std::string comma = rm::test::use_comma_decimal_locale();
  if (comma.empty()) GTEST_SKIP() << "no locale with a decimal comma is installed (see scripts/install-deps.sh)";
  char before[16];
  std::snprintf(before, sizeof before, "%.1f", 3.5);
  ASSERT_STREQ(before, "3,5") << comma;
  // Both the C runtime and Qt's default locale now write 3.5 as "3,5", so use_c_locale must reset
  // both.
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  ASSERT_EQ(QLocale().toString(3.5), "3,5");
  use_c_locale();
  EXPECT_EQ(QLocale().toString(3.5), "3.5");
  bool ok = false;
  EXPECT_DOUBLE_EQ(QLocale().toDouble("3.5", &ok), 3.5);
  EXPECT_TRUE(ok);
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", 3.5);
  EXPECT_STREQ(text, "3.5");
}

}  // namespace
}  // namespace rm::ui
