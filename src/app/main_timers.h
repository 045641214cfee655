#pragma once
// Timer ids and periods of the main window. The window owns its timers; a panel starts and stops
// the ones of its area and CMainWnd hands each expiry to the panel that owns it.

namespace rm::app {

inline constexpr int kMainVolumeTimer = 4114;  // "GET_MAIN_VOLUME_TIMER", period MainVolumePoll::kPeriodMs
inline constexpr int kCacheTimer = 7699;       // "CACHE_TIMER", period VolumeLimiter::kCacheTimerMs
inline constexpr int kAutoSaveTimer = 12289;   // "STATUS_ATUO_SAVE_TIMER"
// The loading window's look at the send queue after a bridge copy or an output reset, every
// kQueueWaitStepMs (model/edit/queue_wait.h).
inline constexpr int kQueueWatchTimer = 4115;
inline constexpr int kAutoSavePeriodMs = 60000;

}  // namespace rm::app
