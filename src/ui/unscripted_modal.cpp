/*
 * Keeps one process-wide guard; stop_unscripted_modal logs an unanswered modal call and reports it
 * only when a guard is set.
 */
#include "ui/unscripted_modal.h"

#include "base/log.h"

namespace rm::ui {
namespace {

UnscriptedModalGuard& guard() {
  static UnscriptedModalGuard g;
  return g;
}

}  // namespace

void set_unscripted_modal_guard(UnscriptedModalGuard g) { guard() = std::move(g); }

bool stop_unscripted_modal(const UnscriptedModal& what) {
  if (!guard()) return false;
  logf("%s not waited for: \"%s\": %s\n", qPrintable(what.kind), qPrintable(what.title), qPrintable(what.text));
  guard()(what);
  return true;
}

}  // namespace rm::ui
