// The scripted pull that the front-end tests replay through the built
// module, here through the same exported operations natively.
#include "pull_script.hpp"

#include <gtest/gtest.h>
#include <math.h>

#include "exports.hpp"

namespace {

// The tolerance is 1e-12 for values up to 1 and grows with larger ones: an expected 500 allows
// 5e-10. The line is that of the script, so a failure points to the step that caused it.
void expect_close(double actual, double expected, const char* what, int line) {
  EXPECT_NEAR(actual, expected, 1e-12 * fmax(1.0, fabs(expected)))
      << what << " after the call on line " << line;
}

// One gesture lives through the whole script, so each step starts from the state the earlier ones
// left. After a mismatch the replay goes on, and later failures may only be consequences of the
// first.
TEST(PullScript, EveryCallReportsTheScriptedValues) {
  const PullScript script = read_pull_script();
  const std::vector<double>& s = script.setup;
  // The script's setup must hold nine numbers in the argument order of wasmgesture_new.
  const uint32_t g = wasmgesture_new(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8]);
  ASSERT_FALSE(script.steps.empty());

  for (const PullStep& step : script.steps) {
    // Calls that return nothing leave the code at -1, so the script must list -1 for start, tempo,
    // angle and reposition.
    int code = -1;
    if (step.call == "down") {
      code = static_cast<int>(wasmgesture_on_down(g, step.args[0], step.args[1]));
    } else if (step.call == "move") {
      code = static_cast<int>(wasmgesture_on_move(g, step.args[0], step.args[1]));
    } else if (step.call == "up") {
      code = static_cast<int>(wasmgesture_on_up(g));
    } else if (step.call == "start") {
      wasmgesture_start(g);
    } else if (step.call == "tempo") {
      wasmgesture_set_tempo(g, step.args[0]);
    } else if (step.call == "angle") {
      wasmgesture_set_angle(g, step.args[0]);
    } else if (step.call == "reposition") {
      wasmgesture_set_reposition(g, static_cast<uint32_t>(step.args[0]));
    } else {
      // An unknown name ends the test, since the steps after it would be compared against a
      // gesture that missed a call.
      FAIL() << "unknown call " << step.call << " on line " << step.line;
    }
    // Results are compared after each step, including those of calls that return nothing, so that
    // a wrong value is caught at the call that first produces it.
    EXPECT_EQ(code, step.code) << "code of the call on line " << step.line;
    EXPECT_EQ(static_cast<int>(wasmgesture_phase(g)), step.phase) << "line " << step.line;
    EXPECT_EQ(wasmgesture_sounding(g) != 0, step.sounding) << "line " << step.line;
    expect_close(wasmgesture_length(g), step.length, "length", step.line);
    expect_close(wasmgesture_angle(g), step.angle, "angle", step.line);
    expect_close(wasmgesture_bpm(g), step.bpm, "bpm", step.line);
    expect_close(wasmgesture_anchor_x(g), step.anchor_x, "anchor_x", step.line);
    expect_close(wasmgesture_anchor_y(g), step.anchor_y, "anchor_y", step.line);
    expect_close(wasmgesture_delete_proximity(g), step.delete_proximity, "proximity", step.line);
  }
  wasmgesture_free(g, 0);
}

}  // namespace
