// The single-instance lock as the window takes it: a second instance is refused with "${mutex_tips}"
// and leaves the first untouched; a lock file left behind is taken over. The lock itself is tested
// with the base library.
#include <QFile>

#include "app/main_window.h"
#include "app_fixture.h"
#include "base/instance_lock.h"

namespace rm::app::test {
namespace {

class InstanceLockTest : public AppTest {
 protected:
  std::filesystem::path lock_file() const { return instance_lock_path(lock_name_.toStdString()); }
};

TEST_F(InstanceLockTest, WindowLocksTheFileOfItsName) {
  EXPECT_EQ(instance_lock_name(kModelName), lock_name_.toStdString());
  CMainWnd window;
  ASSERT_TRUE(window.set_up());
  InstanceLock other(lock_file());
  EXPECT_FALSE(other.acquire()) << "the window holds the lock named by RM2260_LOCK_NAME";
}

TEST_F(InstanceLockTest, SecondInstanceIsRefusedAndFirstKeepsRunning) {
  CMainWnd first;
  ASSERT_TRUE(first.set_up());
  first.show();

  ui::MessageBox::set_next_answer(1);
  auto second = new CMainWnd;
  second->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<CMainWnd> watch(second);
  EXPECT_FALSE(second->set_up());
  EXPECT_TRUE(second->refused());
  const auto shown = ui::MessageBox::last_shown();
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->text, ui::TextManager::instance().translate(QStringLiteral("${mutex_tips}")));
  EXPECT_EQ(shown->title, ui::TextManager::instance().translate(QStringLiteral("${tips}")));
  EXPECT_EQ(shown->buttons, QStringList{ui::TextManager::instance().translate(QStringLiteral("${confirm}"))});
  settle();
  EXPECT_TRUE(watch.isNull()) << "the refused window closes itself";

  EXPECT_TRUE(first.isVisible());
  EXPECT_FALSE(first.refused());
  EXPECT_TRUE(std::filesystem::exists(lock_file()));
  InstanceLock third(lock_file());
  EXPECT_FALSE(third.acquire()) << "the first instance still holds the lock";
}

TEST_F(InstanceLockTest, TheCommandLineClientHoldingTheAmplifierIsNamed) {
  InstanceLock client(lock_file(), kCliProgramName);
  ASSERT_TRUE(client.acquire());
  ui::MessageBox::set_next_answer(1);
  auto window = new CMainWnd;
  window->setAttribute(Qt::WA_DeleteOnClose);
  EXPECT_FALSE(window->set_up());
  const auto shown = ui::MessageBox::last_shown();
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->text, ui::TextManager::instance().translate(QStringLiteral("${mutex_tips_cli}")));
  EXPECT_NE(shown->text.indexOf(QLatin1String("rm2260-cli")), -1);
  settle();
}

TEST_F(InstanceLockTest, LockFileLeftBehindIsTakenOverByTheWindow) {
  // An empty file, as a crash between creating and writing it leaves.
  QFile file(QString::fromStdString(lock_file().string()));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  CMainWnd window;
  EXPECT_TRUE(window.set_up());
  EXPECT_FALSE(window.refused());
}

}  // namespace
}  // namespace rm::app::test
