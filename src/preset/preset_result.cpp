/*
 * Maps each preset status to the language key of the message the window shows for it.
 */
#include "preset/preset_result.h"

namespace rm {

std::string_view MessageKey(PresetStatus status) {
  switch (status) {
    case PresetStatus::Ok: return {};
    case PresetStatus::OpenError: return "profile_open_error";
    case PresetStatus::LoadError: return "profile_load_error";
    case PresetStatus::ModelMismatch: return "software_not_match";
    case PresetStatus::CreateError: return "profile_create_error";
  }
  // Reached only for a value outside the listed statuses; it falls back to the load-error message.
  return "profile_load_error";
}

}  // namespace rm
