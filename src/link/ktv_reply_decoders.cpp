// CMD_KTV updates: one karaoke value of kind 1-10, posted by value.
#include "base/log.h"
#include "base/poster.h"
#include "link/messages.h"
#include "link/reply_reader.h"
#include "link/system_reply_decoders.h"
#include "link/system_subcommands.h"

namespace rm::ktv_reply {

void value(const ReplyContext& c, const ReplyReader& p) {
  static constexpr const char* VALUE_LINES[] = {
      nullptr,
      "KTV MIC VOL OP=0x%x, scene=%d, src = %d, mic vol=%d\n",
      "KTV MUSIC_VOL OP=0x%x, scene=%d, src = %d, music vol=%d\n",
      "KTV HOWLING OP=0x%x, scene=%d, src = %d, howling=%d\n",
      "KTV ECHO LEVEL OP=0x%x, scene=%d, src = %d, level=%d\n",
      "KTV ECHO_DELAY OP=0x%x, scene=%d, src = %d, delay=%d\n",
      "KTV REVERB_LEVEL OP=0x%x, scene=%d, src = %d, REVERB_LEVEL=%d\n",
      "KTV REVERB_TIME OP=0x%x, scene=%d, src = %d, time=%d\n",
      "KTV VOICE_CHANGER OP=0x%x, scene=%d, src = %d, voice=%d\n",
  };
  int64_t value = 0;
  if (c.subcmd == KTV_BASS) {
    value = p.s8(0);
    logf("KTV_BASS_GAIN  low freq gain=%d\n", p.s8(0));
  } else if (c.subcmd == KTV_TREBLE) {
    value = p.s8(0);
    logf("KTV_TREBLE_GAIN treble gain=%d\n", p.s8(0));
  } else {
    value = c.subcmd == KTV_ECHO_DELAY ? p.u16(0) : p.u8(0);
    // The line shows the first payload bytes as they arrived; bytes not sent show as 0.
    logf(VALUE_LINES[c.subcmd], c.optype, p.u8(0), p.u8(1), p.u8(2));
  }
  c.poster.post_value(WindowSlot::Main, WM_READ_KTV_VALUE, c.subcmd, value);
}

}  // namespace rm::ktv_reply
