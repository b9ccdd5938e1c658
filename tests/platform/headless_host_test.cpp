// The headless host: its passes, then Esc; its mouse script, polled in turn; the bare machine after close.
#include <gtest/gtest.h>

#include "demo/host/host.h"
#include "demo/host/native/headless_host.h"
#include "demo/machine/pc/pc.h"
#include "demo/platform/services.h"
#include "tests/platform/host_fixture.h"

namespace {

using HeadlessHost = HostTest;

// The variables are set before host_open because that is when they are read. With "3", calls 0 to
// 2 return 0 and calls 3 to 6 return Esc; with "0", the very first call already returns Esc.
TEST_F(HeadlessHost, KeyPendingIsZeroForTheFirstPassesThenEscOnEveryCall) {
  for (const char* passes : {"0", "1", "3"}) {
    SCOPED_TRACE(passes);
    put_env("SPANDEMO_HOST", "headless");
    put_env("SPANDEMO_PASSES", passes);
    ASSERT_EQ(host_open(), HOST_OK) << host_error();
    const int n = std::atoi(passes);
    for (int call = 0; call < n; ++call) EXPECT_EQ(key_pending(), 0) << "call " << call;
    for (int call = n; call < n + 4; ++call) EXPECT_EQ(key_pending(), KEY_ESC) << "call " << call;
    // key_pending reports the key without taking it, so repeated calls after the last pass must
    // not queue a second Esc.
    EXPECT_EQ(pc.keys.count, 1);  // pushed once, never taken
    // Closing here lets the next round open with its own pass count; TearDown would close only
    // after the last round.
    host_close();
  }
}

TEST_F(HeadlessHost, DefaultIsOnePass) {
  put_env("SPANDEMO_HOST", "headless");
  ASSERT_EQ(host_open(), HOST_OK) << host_error();
  EXPECT_EQ(key_pending(), 0);
  EXPECT_EQ(key_pending(), KEY_ESC);
}

TEST_F(HeadlessHost, PollNumberKGivesPositionKModuloTheirNumber) {
  put_env("SPANDEMO_HOST", "headless");
  put_env("SPANDEMO_MOUSE", "320,100 0,0 639,199");
  ASSERT_EQ(host_open(), HOST_OK) << host_error();
  // X runs to 639 in the script but to 319 in mouse_x, so it is halved and rounded down: 320 gives
  // 160 and 639 gives 319. Y is unchanged. The fourth poll wraps to the first position.
  const struct {
    int16_t x, y;
  } expected[] = {{160, 100}, {0, 0}, {319, 199}, {160, 100}, {0, 0}, {319, 199}, {160, 100}};
  for (const auto& e : expected) {
    poll_mouse();
    EXPECT_EQ(mouse_x, e.x);
    EXPECT_EQ(mouse_y, e.y);
  }
  // The counter runs on past the end of the script; only the choice of position is taken modulo 3.
  EXPECT_EQ(headless_host.mouse_polls, 7u);
}

TEST_F(HeadlessHost, DefaultMouseIsTheCentre) {
  put_env("SPANDEMO_HOST", "headless");
  ASSERT_EQ(host_open(), HOST_OK) << host_error();
  poll_mouse();
  EXPECT_EQ(mouse_x, 160);
  EXPECT_EQ(mouse_y, 100);
}

TEST_F(HeadlessHost, AfterCloseTheServicesActAsTheBareMachine) {
  put_env("SPANDEMO_HOST", "headless");
  put_env("SPANDEMO_PASSES", "0");
  put_env("SPANDEMO_MOUSE", "0,0");
  ASSERT_EQ(host_open(), HOST_OK) << host_error();
  // With 0 passes an open host would report Esc at once, so the 0 below shows that the script no
  // longer answers. Likewise raw_x 50 is halved to 25, where the script's "0,0" would give 0.
  host_close();
  EXPECT_EQ(key_pending(), 0);
  pc.mouse.raw_x = 50;
  poll_mouse();
  EXPECT_EQ(mouse_x, 25);
}

}  // namespace
