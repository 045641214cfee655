#pragma once
// One decode function per kind of CMD_DSP update, named by the rows of the reply table
// (reply_table.cpp). Each reads the payload only through the bounded reader, after the table's
// header length has been checked, and posts its values or records (update_records.h).
#include "link/reply_table.h"

namespace rm::dsp_reply {

void source_config(const ReplyContext& c, const ReplyReader& p);  // logged only
void value(const ReplyContext& c, const ReplyReader& p);          // p0 by value
void signed_value(const ReplyContext& c, const ReplyReader& p);   // p0 sign-extended, by value
void word_value(const ReplyContext& c, const ReplyReader& p);     // p0 * 256 + p1 by value
void filter(const ReplyContext& c, const ReplyReader& p);
void eq_band(const ReplyContext& c, const ReplyReader& p);
void input_eq(const ReplyContext& c, const ReplyReader& p);
void delay(const ReplyContext& c, const ReplyReader& p);
void trim(const ReplyContext& c, const ReplyReader& p);
void channel_value(const ReplyContext& c, const ReplyReader& p);
void mix(const ReplyContext& c, const ReplyReader& p);
void link(const ReplyContext& c, const ReplyReader& p);
void lock(const ReplyContext& c, const ReplyReader& p);
void calibration_status(const ReplyContext& c, const ReplyReader& p);
void irc_distance(const ReplyContext& c, const ReplyReader& p);
void irc_trim(const ReplyContext& c, const ReplyReader& p);
void irc_small(const ReplyContext& c, const ReplyReader& p);  // size, phase
void irc_whole(const ReplyContext& c, const ReplyReader& p);  // level, noise level
void irc_eq(const ReplyContext& c, const ReplyReader& p);
void irc_spectrum(const ReplyContext& c, const ReplyReader& p);
void input_block(const ReplyContext& c, const ReplyReader& p);
void input_mix_trim(const ReplyContext& c, const ReplyReader& p);
void input_noise(const ReplyContext& c, const ReplyReader& p);
void spk_config(const ReplyContext& c, const ReplyReader& p);
void mix_type(const ReplyContext& c, const ReplyReader& p);
void q_fact(const ReplyContext& c, const ReplyReader& p);
void spk_dist(const ReplyContext& c, const ReplyReader& p);
void compressor(const ReplyContext& c, const ReplyReader& p);
void compressor2(const ReplyContext& c, const ReplyReader& p);
void input_distort(const ReplyContext& c, const ReplyReader& p);
void output_distort(const ReplyContext& c, const ReplyReader& p);
void mem_data(const ReplyContext& c, const ReplyReader& p);
void rem_out(const ReplyContext& c, const ReplyReader& p);
void cross_mix(const ReplyContext& c, const ReplyReader& p);
void cross_mix_cs47048(const ReplyContext& c, const ReplyReader& p);
void bridge(const ReplyContext& c, const ReplyReader& p);

}  // namespace rm::dsp_reply
