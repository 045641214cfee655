// Every message from a page is parsed into a typed edit with its limits, or refused with a reason.
#include "remote/remote_message.h"

#include <gtest/gtest.h>

#include <string>

namespace rm::remote {
namespace {

// Messages that parse, each with the edit it must yield: an op's unused fields come back as -1 for
// output and band, 0 for scene and value, and false for on and drag, while key order does not
// matter and a whole number written as 2.0 is taken as the integer 2.
TEST(RemoteMessage, EachOpTakesItsFieldsWithinRange) {
  // The expected edit for one message text, field by field.
  struct Case {
    const char* text;
    RemoteOp op;
    int output, band, scene;
    double value;
    bool on, drag;
  };
  // The band limit follows the output: band 20 is accepted on output 3 and band 10 on output 9,
  // while the refused cases below turn down band 11 on output 4.
  const Case cases[] = {
      {R"({"op":"main_volume","value":0})", RemoteOp::kMainVolume, -1, -1, 0, 0, false, false},
      {R"({"op":"main_volume","value":40,"drag":true})", RemoteOp::kMainVolume, -1, -1, 0, 40, false, true},
      {R"({"op":"main_mute","on":true})", RemoteOp::kMainMute, -1, -1, 0, 0, true, false},
      {R"({"op":"scene_load","scene":10})", RemoteOp::kSceneLoad, -1, -1, 10, 0, false, false},
      {R"({"op":"ab_swap"})", RemoteOp::kAbSwap, -1, -1, 0, 0, false, false},
      {R"({"op":"focus","output":9})", RemoteOp::kFocus, 9, -1, 0, 0, false, false},
      {R"({"op":"output_gain","output":0,"value":-60})", RemoteOp::kOutputGain, 0, -1, 0, -60, false, false},
      {R"({"op":"output_mute","output":3,"on":false})", RemoteOp::kOutputMute, 3, -1, 0, 0, false, false},
      {R"({"op":"output_phase","output":4,"on":true})", RemoteOp::kOutputPhase, 4, -1, 0, 0, true, false},
      {R"({"op":"band_gain","output":3,"band":20,"value":12})", RemoteOp::kBandGain, 3, 20, 0, 12, false, false},
      {R"({"op":"band_gain","output":9,"band":10,"value":-18,"drag":false})", RemoteOp::kBandGain, 9, 10, 0, -18, false,
       false},
      {R"({"band":1,"value":-2.5,"output":2.0,"op":"band_gain"})", RemoteOp::kBandGain, 2, 1, 0, -2.5, false, false},
  };
  for (const Case& c : cases) {
    const ParsedMessage m = ParseRemoteMessage(c.text);
    // An assertion, not an expectation, so a message that fails to parse ends the test before the
    // lines below read the empty edit.
    ASSERT_TRUE(m.edit) << c.text << ": " << m.error;
    EXPECT_EQ(m.edit->op, c.op) << c.text;
    EXPECT_EQ(m.edit->output, c.output) << c.text;
    EXPECT_EQ(m.edit->band, c.band) << c.text;
    EXPECT_EQ(m.edit->scene, c.scene) << c.text;
    // A double comparison, since band gains may be fractional, as -2.5 shows, while main volume
    // and output gain are refused when not whole.
    EXPECT_DOUBLE_EQ(m.edit->value, c.value) << c.text;
    EXPECT_EQ(m.edit->on, c.on) << c.text;
    EXPECT_EQ(m.edit->drag, c.drag) << c.text;
  }
}

// Refused messages, each with the exact reason text: broken or non-object JSON, and a number
// beyond double range such as 1e999, fail as "not a JSON object", whereas a number sent as a
// string fails the range check.
TEST(RemoteMessage, AnythingElseIsRefusedWithAReason) {
  struct Case {
    std::string text;
    const char* error;
  };
  // The last case wraps kMaxMessageBytes of padding in a valid message, so the whole text is
  // longer than the limit by the fields around it.
  const Case cases[] = {
      {"", "not a JSON object"},
      {"{\"op\":\"main_volume\",\"value\":3", "not a JSON object"},
      {"[1,2]", "not a JSON object"},
      {"\"main_volume\"", "not a JSON object"},
      {R"({"value":3})", "unknown op"},
      {R"({"op":"factory_reset"})", "unknown op"},
      {R"({"op":5})", "unknown op"},
      {R"({"op":"main_volume","value":3,"extra":1})", "unknown field \"extra\""},
      {R"({"op":"ab_swap","output":1})", "unknown field \"output\""},
      {R"({"op":"main_volume"})", "missing field \"value\""},
      {R"({"op":"main_volume","value":41})", "value out of range"},
      {R"({"op":"main_volume","value":-1})", "value out of range"},
      {R"({"op":"main_volume","value":2.5})", "value out of range"},
      {R"({"op":"main_volume","value":"30"})", "value out of range"},
      {R"({"op":"main_volume","value":1e999})", "not a JSON object"},
      {R"({"op":"main_volume","value":3,"drag":1})", "drag must be true or false"},
      {R"({"op":"main_mute","on":1})", "on must be true or false"},
      {R"({"op":"scene_load","scene":0})", "scene out of range"},
      {R"({"op":"scene_load","scene":11})", "scene out of range"},
      {R"({"op":"output_gain","output":10,"value":0})", "output out of range"},
      {R"({"op":"output_gain","output":-1,"value":0})", "output out of range"},
      {R"({"op":"output_gain","output":1.5,"value":0})", "output out of range"},
      {R"({"op":"output_gain","output":1,"value":0.5})", "value out of range"},
      {R"({"op":"output_gain","output":1,"value":-60.5})", "value out of range"},
      {R"({"op":"band_gain","output":4,"band":11,"value":0})", "band out of range"},
      {R"({"op":"band_gain","output":0,"band":21,"value":0})", "band out of range"},
      {R"({"op":"band_gain","output":0,"band":0,"value":12.1})", "value out of range"},
      {R"({"op":"band_gain","output":0,"band":0,"value":-18.1})", "value out of range"},
      {R"({"op":"band_gain","output":0,"value":0})", "missing field \"band\""},
      {"{\"op\":\"main_volume\",\"value\":3,\"pad\":\"" + std::string(kMaxMessageBytes, 'x') + "\"}",
       "message longer than 16 KB"},
  };
  for (const Case& c : cases) {
    const ParsedMessage m = ParseRemoteMessage(c.text);
    // No edit may come with an error, and the reason must match exactly; the text is cut to 80
    // characters so the padded case does not flood the output.
    EXPECT_FALSE(m.edit) << c.text.substr(0, 80);
    EXPECT_EQ(m.error, c.error) << c.text.substr(0, 80);
  }
}

}  // namespace
}  // namespace rm::remote
