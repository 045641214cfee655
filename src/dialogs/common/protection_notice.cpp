/*
 * Turns the model's protection check results into what the user sees: each function logs the rule
 * sentences, frames them under a translated key and shows a message box. TellHeld only informs.
 * The other two ask a two-button question and map its answer, and OfferProtectionFloors also sends
 * the floors when the first button is chosen.
 */
#include "dialogs/common/protection_notice.h"

#include <QStringList>

#include "base/log.h"
#include "dialogs/common/dialog_frame.h"
#include "model/edit/protection_ops.h"
#include "model/equalizer_manager.h"
#include "ui/message_box.h"
#include "ui/text_manager.h"

namespace rm::dialogs {
namespace {

// The framing text, then one sentence a line.
QString Framed(const char* key, const std::vector<Violation>& list) {
  // trimmed drops leading and trailing whitespace of the model's text, so the box holds the key's
  // line and then the sentences.
  return ui::tr_key(QLatin1String(key)) + QLatin1Char('\n') + from_utf8(ViolationText(list)).trimmed();
}

}  // namespace

void TellHeld(QWidget* owner, EqualizerManager& m) {
  const std::vector<Violation> held = m.TakeHeld();
  // An empty list means no log line and no box.
  if (held.empty()) return;
  logf("driver protection held:\n%s", ViolationText(held).c_str());
  ui::MessageBox::notice(owner, Framed("${protection_held}", held));
}

bool OfferProtectionFloors(QWidget* owner, EqualizerManager& m, DeviceLink& link) {
  const std::vector<Violation> broken = LiveViolations(m);
  if (broken.empty()) return false;
  logf("the scene loaded breaks protection rules:\n%s", ViolationText(broken).c_str());
  const int answer =
      ui::MessageBox::show(owner, QStringLiteral("${tips}"), Framed("${protection_scene_warning}", broken),
                           {QStringLiteral("${protection_apply_floors}"), QStringLiteral("${protection_keep_scene}")});
  // Answer 1 is the first button, applying the floors; every other answer keeps the scene and
  // sends nothing.
  if (answer != 1) {
    logf("the scene is kept as loaded\n");
    return false;
  }
  ApplyProtectionFloors(m, link);
  return true;
}

RoleAnswer AskRoleHighPass(QWidget* owner, const std::vector<Violation>& broken) {
  const int answer =
      ui::MessageBox::show(owner, QStringLiteral("${tips}"), Framed("${protection_role_question}", broken),
                           {QStringLiteral("${protection_set_floor}"), QStringLiteral("${protection_keep_muted}")});
  logf("role pick breaks the high-pass rule: answer %d\n", answer);
  // Any answer but 1 counts as keeping the output muted.
  return answer == 1 ? RoleAnswer::kSetFloor : RoleAnswer::kKeepMuted;
}

}  // namespace rm::dialogs
