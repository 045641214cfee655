#pragma once
// Fixed ids of the messages posted between threads.
#include <cstdint>

namespace rm {

enum MessageId : uint32_t {
  WM_READ_DSP_VALUE = 1234,
  WM_READ_MCU_VALUE = 1235,
  WM_READ_SCENE_VALUE = 1237,
  WM_SCENE_DELETED = 1238,
  WM_DEVICE_STATUS_ABNORMAL = 1239,
  WM_DEVICE_REBOOT = 1240,
  WM_READ_IRC_VALUE = 1241,
  WM_CONNECT_FAIL = 1242,
  WM_CONNECT_DONE = 1243,
  WM_DISCONNECT = 1245,
  WM_READ_KTV_VALUE = 1246,
  WM_FORCE_UPDATE = 1248,
  WM_READ_MEM_DATA = 1249,
  WM_READ_SCENE_ID = 1250,
  WM_DSP_FW_NEWER = 1251,
  WM_UPGRADE_PROGRESS = 1255,
  WM_UPGRADE_FINISHED = 1256,
  WM_UPGRADE_FAILED = 1257,
  WM_UPGRADE_START_FAILED = 1258,
  WM_UPGRADE_MCU_STARTED = 1259,
  WM_UPGRADE_DSP_STARTED = 1260,
  WM_SHOW_LOADING = 1274,
  WM_CLOSE_LOADING = 1275,
  // Queued commands the device did not take (refused, unanswered or never sent); carries a
  // QueuedFailures record (link_core.h). Posted once the queue has run empty.
  WM_QUEUED_NOT_TAKEN = 1280,
};

}  // namespace rm
