#pragma once
// One decode function per kind of MCU, flash and karaoke reply, named by the rows of the reply
// table (reply_table.cpp). As the DSP ones, each reads the payload only through the bounded
// reader after the row's header length has been checked.
#include "link/reply_table.h"

namespace rm::mcu_reply {

void handshake(const ReplyContext& c, const ReplyReader& p);
void flash_version(const ReplyContext& c, const ReplyReader& p);
void bootloader_version(const ReplyContext& c, const ReplyReader& p);  // link state only
void password(const ReplyContext& c, const ReplyReader& p);
void device_info(const ReplyContext& c, const ReplyReader& p);
void init(const ReplyContext& c, const ReplyReader& p);  // logged only
void word_value(const ReplyContext& c, const ReplyReader& p);
void acc(const ReplyContext& c, const ReplyReader& p);
void ping(const ReplyContext& c, const ReplyReader& p);
void usb_power_pin(const ReplyContext& c, const ReplyReader& p);

}  // namespace rm::mcu_reply

namespace rm::flash_reply {

void scene_ready(const ReplyContext& c, const ReplyReader& p);  // the acknowledgement of a save or delete
void scene_name(const ReplyContext& c, const ReplyReader& p);
void scene_id(const ReplyContext& c, const ReplyReader& p);
void scene_valid(const ReplyContext& c, const ReplyReader& p);

}  // namespace rm::flash_reply

namespace rm::ktv_reply {

void value(const ReplyContext& c, const ReplyReader& p);

}  // namespace rm::ktv_reply
