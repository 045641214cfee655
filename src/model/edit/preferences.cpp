/*
 * Loads and stores the two link preferences. Loading maps any stored nonzero number to 1. Each
 * setter updates the device state, logs it and writes the same 0 or 1 back under its key.
 */
#include "model/edit/preferences.h"

#include "base/config_store.h"
#include "base/log.h"
#include "model/equalizer_manager.h"

namespace rm {

void LoadLinkPreferences(DeviceState& state, const ConfigStore& store) {
  // A key the store lacks leaves the state's current value untouched.
  if (const auto v = store.ReadNumber(kLinkPhaseKey)) state.mLinkPhase = *v != 0 ? 1 : 0;
  if (const auto v = store.ReadNumber(kLinkMuteKey)) state.mLinkMute = *v != 0 ? 1 : 0;
}

void SetLinkPhase(EqualizerManager& m, ConfigStore& store, bool on) {
  m.Device().mLinkPhase = on ? 1 : 0;
  logf("m_pEqualizerManager->mLinkPhase %d\n", m.Device().mLinkPhase);
  store.WriteNumber(kLinkPhaseKey, m.Device().mLinkPhase);
}

void SetLinkMute(EqualizerManager& m, ConfigStore& store, bool on) {
  m.Device().mLinkMute = on ? 1 : 0;
  logf("m_pEqualizerManager->mLinkMute %d\n", m.Device().mLinkMute);
  store.WriteNumber(kLinkMuteKey, m.Device().mLinkMute);
}

}  // namespace rm
