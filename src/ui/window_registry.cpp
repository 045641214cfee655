/*
 * Keeps one process-wide list of windows, in the order add_window received them, and a map from
 * each WindowSlot to the window filling it. Both sit behind a single mutex, so any thread may read
 * them. Removing a window also drops every slot entry that points at it, so window_in() never
 * returns a removed window.
 */
#include "ui/window_registry.h"

#include <map>
#include <mutex>

namespace rm::ui::registry {
namespace {

struct Registry {
  std::mutex mutex;
  QList<Window*> windows;
  std::map<WindowSlot, Window*> filled;
};

Registry& instance() {
  static Registry r;
  return r;
}

}  // namespace

void add_window(Window* window) {
  Registry& r = instance();
  std::lock_guard lock(r.mutex);
  r.windows.append(window);
}

void remove_window(Window* window) {
  Registry& r = instance();
  std::lock_guard lock(r.mutex);
  r.windows.removeAll(window);
  std::erase_if(r.filled, [window](const auto& entry) { return entry.second == window; });
}

QList<Window*> windows() {
  Registry& r = instance();
  std::lock_guard lock(r.mutex);
  return r.windows;
}

void fill_slot(WindowSlot slot, Window* window) {
  Registry& r = instance();
  std::lock_guard lock(r.mutex);
  // Filling a slot that is already filled replaces its window; the previous window loses that
  // slot.
  r.filled[slot] = window;
}

Window* window_in(WindowSlot slot) {
  Registry& r = instance();
  std::lock_guard lock(r.mutex);
  const auto it = r.filled.find(slot);
  return it == r.filled.end() ? nullptr : it->second;
}

bool slot_filled(WindowSlot slot) { return window_in(slot) != nullptr; }

}  // namespace rm::ui::registry
