#pragma once
// The single-instance lock "PELVARMIX_<model>". A lock file in the temporary folder stands in for a
// named mutex: a second program sees it held, while a lock left behind by a crashed program is
// recognised as stale (its process is gone) and taken over. RM2260_LOCK_NAME overrides the name so
// that tests can run side by side.
#include <QString>
#include <memory>

class QLockFile;

namespace rm::app {

class InstanceLock {
 public:
  InstanceLock();
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // The lock's name: RM2260_LOCK_NAME when set, else "PELVARMIX_RM-2260QPRO".
  static QString name();
  // Lock file path for the name.
  static QString file_path();

  // True when this process now holds the lock; false when another live program holds it.
  bool acquire();
  bool held() const;

 private:
  std::unique_ptr<QLockFile> file_;
};

}  // namespace rm::app
