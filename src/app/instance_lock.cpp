#include "app/instance_lock.h"

#include <QDir>
#include <QLockFile>

#include "app/build_identity.h"

namespace rm::app {

InstanceLock::InstanceLock() = default;
InstanceLock::~InstanceLock() = default;

QString InstanceLock::name() {
  const QString overridden = qEnvironmentVariable("RM2260_LOCK_NAME");
  if (!overridden.isEmpty()) return overridden;
  return QStringLiteral("PELVARMIX_%1").arg(QLatin1String(kModelName));
}

QString InstanceLock::file_path() { return QDir(QDir::tempPath()).filePath(name() + QStringLiteral(".lock")); }

bool InstanceLock::acquire() {
  if (held()) return true;
  file_ = std::make_unique<QLockFile>(file_path());
  // Age never makes a lock stale: the first program may run for days. A lock whose process has
  // died is still recognised as stale and removed by tryLock.
  file_->setStaleLockTime(0);
  if (file_->tryLock(0)) return true;
  file_.reset();
  return false;
}

bool InstanceLock::held() const { return file_ && file_->isLocked(); }

}  // namespace rm::app
