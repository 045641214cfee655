// The single-instance lock: a second instance is refused with "${mutex_tips}" and leaves the first
// untouched; a lock left by a dead program is taken over.
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>

#include "app/instance_lock.h"
#include "app/main_window.h"
#include "app_fixture.h"

namespace rm::app::test {
namespace {

class InstanceLockTest : public AppTest {};

TEST_F(InstanceLockTest, NameComesFromTheEnvironmentOrTheModel) {
  EXPECT_EQ(InstanceLock::name(), lock_name_);
  qunsetenv("RM2260_LOCK_NAME");
  EXPECT_EQ(InstanceLock::name(), QStringLiteral("PELVARMIX_RM-2260QPRO"));
  qputenv("RM2260_LOCK_NAME", lock_name_.toUtf8());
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
  EXPECT_TRUE(QFileInfo::exists(InstanceLock::file_path()));
  InstanceLock third;
  EXPECT_FALSE(third.acquire()) << "the first instance still holds the lock";
}

TEST_F(InstanceLockTest, LockIsFreedWhenItsHolderEnds) {
  {
    InstanceLock holder;
    ASSERT_TRUE(holder.acquire());
    InstanceLock other;
    EXPECT_FALSE(other.acquire());
  }
  InstanceLock later;
  EXPECT_TRUE(later.acquire());
}

TEST_F(InstanceLockTest, StaleLockOfADeadProgramIsTakenOver) {
  // A lock file written by a process that has ended since.
  QProcess process;
  process.start(QStringLiteral("true"), {});
  ASSERT_TRUE(process.waitForFinished(10000));
  const qint64 dead_pid = process.processId() > 0 ? process.processId() : 0;
  QFile file(InstanceLock::file_path());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  const QByteArray host = QSysInfo::machineHostName().toUtf8();
  file.write(QByteArray::number(dead_pid == 0 ? 999999 : dead_pid) + "\nrm2260-control\n" + host + "\n");
  file.close();

  InstanceLock lock;
  EXPECT_TRUE(lock.acquire());
}

}  // namespace
}  // namespace rm::app::test
