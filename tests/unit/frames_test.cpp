// The routine frame stack: calls and returns with their `debug` lines,
// counting loops, the three frame-stack reports and growth past 10,003 frames.
#include <functional>
#include <string>
#include <vector>

#include "trace/frames.hpp"
#include "io/stop.hpp"
#include "tables/tables.hpp"
#include "unit_support.hpp"

namespace {

using vpx_test::crlf;
using vpx_test::value_of;

class FrameStack : public vpx_test::VpxTest {};

int count_of(const std::string& text, const std::string& piece) {
    int n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

TEST_F(FrameStack, ReturnWithDebugWritesTheDepthBeforeAndAfterTheRemoval) {
    // The call of statement 282 on an empty stack: slot 2 was never used.
    vpx::trace.debug = 1;
    set_line("A");
    vpx::gosub(15, vpx::GET_IN_LINE_CHAR);
    EXPECT_EQ(trace_text(), crlf("\n1   0\n0   15"));
    EXPECT_EQ(vpx::frame_depth(), 0);
    // The removed frame stays in its slot.
    EXPECT_EQ(vpx::frame_slot(1).marker, vpx::CALL_MARKER);
    EXPECT_EQ(vpx::frame_slot(1).resume, 15);
    EXPECT_EQ(console_text(), "");
}

TEST_F(FrameStack, ReturnThroughResumePoint1ReturnsTwiceWithFourLines) {
    vpx::trace.debug = 1;
    set_line("A$");
    read_first(); // "\n1   0\n0   15"
    vpx::gosub(22, vpx::GET_VLSTRING);
    EXPECT_EQ(vpx_test::str(vpx::scan.VLSTRING_S), "A$");
    // 115 reads "$" (call with 0 on top of the call with 22); 134 reads past
    // the end with resume point 1, whose dispatch is the return from GET_VLSTRING.
    EXPECT_EQ(trace_text(), crlf("\n1   0\n0   15"
                                 "\n2   0\n1   0"
                                 "\n2   0\n1   1\n1   1\n0   22"));
    EXPECT_EQ(vpx::frame_depth(), 0);
    EXPECT_EQ(vpx::frame_slot(1).resume, 22); // the caller's frame, taken by the last return
}

TEST_F(FrameStack, ReturnFromInsideALoopRemovesTheLoopFrameWithTheCallFrame) {
    vpx::trace.debug = 1;
    vpx::scan.VLSTRING_S = value_of("1A");
    vpx::gosub(23, vpx::CHECK_IF_NUMBER);
    EXPECT_EQ(vpx::scan.IS_NUMBER, 0);
    EXPECT_EQ(vpx::scan.NUMBER_COUNTER, 2);
    EXPECT_EQ(vpx::frame_depth(), 0);
    EXPECT_EQ(vpx::frame_slot(1).resume, 23);
    // Depth 2 (call frame, loop frame) before, 0 after; slot 3 never used.
    EXPECT_EQ(trace_text(), crlf("\n2   0\n0   23"));
    EXPECT_EQ(vpx::frame_slot(2).marker, vpx::LOOP_MARKER);
    EXPECT_EQ(vpx::frame_slot(2).resume, 13);
}

TEST_F(FrameStack, CountingLoopRunsItsBodyAtLeastOnceAndLeavesTheCounterPastTheLimit) {
    // The reserved-name check of the name allocator, on a table whose entries
    // are all empty, so that no candidate is rejected.
    struct Case {
        int start;
        int limit;
        int body_runs;
        int counter_after;
    };
    const std::vector<Case> cases = {
        {1, 0, 1, 2}, // limit below start: once, counter start + 1
        {5, 2, 1, 6},
        {3, 3, 1, 4},
        {1, 8, 8, 9}, // ran to its end: counter limit + 1
    };
    tron_on();
    for (const Case& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.start) + " to " + std::to_string(c.limit));
        const std::string before = trace_text();
        vpx::tables.ILLEGAL_2CH_VARIABLE_TABLE_START = c.start;
        vpx::tables.ILLEGAL_2CH_VARIABLE_TABLE_COUNT = c.limit;
        vpx::tables.HIGH_2CH_VARIABLE = vpx::tables.LOW_2CH_VARIABLE = 'A';
        vpx::gosub(30, vpx::GET_NEW_2CH_VARIABLE);
        const std::string traced = trace_text().substr(before.size());
        EXPECT_EQ(count_of(traced, "\r\n229   "), c.body_runs);
        EXPECT_EQ(count_of(traced, "\r\n230   "), c.body_runs);
        EXPECT_EQ(vpx::tables.ILLEGAL_2CH_VARIABLE_TABLE_COUNTER, c.counter_after);
        EXPECT_EQ(vpx_test::str(vpx::tables.NEW_2CH_VARIABLE_S), "AA");
        EXPECT_EQ(vpx::frame_depth(), 0);
    }
}

TEST_F(FrameStack, NextDispatchesToTheTopLoopFrameAndLoopEndRemovesIt) {
    vpx::push_call(23);
    vpx::push_loop(13);
    EXPECT_EQ(vpx::do_next(), 13);
    EXPECT_EQ(vpx::frame_depth(), 2); // the loop frame stays while the loop goes on
    vpx::loop_end();
    EXPECT_EQ(vpx::frame_depth(), 1);
    EXPECT_EQ(vpx::do_return(), 23);
    EXPECT_EQ(trace_text(), ""); // only returns write, and only with debug on
}

TEST_F(FrameStack, StackErrorsDumpTwentySlotsAndStopWithStatus1) {
    struct Case {
        const char* what;
        std::function<void()> setup;
        std::function<void()> fail;
        std::string console;
        std::string trace; // with debug on for the failing operation only
    };
    std::string zeros_after_nl, zeros_before_nl;
    for (int i = 0; i < 17; ++i) {
        zeros_after_nl += "\n0";
        zeros_before_nl += "0\n";
    }
    const std::vector<Case> cases = {
        {"return on a stack never used",
         [] {},
         [] { vpx::do_return(); },
         "\n0\n0\n0" + zeros_after_nl + "return without gosub===\n",
         "\n0   0"},
        {"return on an emptied stack shows the resume points of the old frames",
         [] {
             vpx::push_call(3);
             vpx::push_loop(13);
             vpx::push_call(21);
             vpx::do_return();
             vpx::do_return();
         },
         [] { vpx::do_return(); },
         "\n3\n13\n21" + zeros_after_nl + "return without gosub===\n",
         "\n0   3"},
        {"return on a stack of loop frames only shows the markers",
         [] {
             vpx::push_call(1);
             vpx::push_call(2);
             vpx::push_call(3);
             for (int i = 0; i < 3; ++i) vpx::do_return();
             vpx::push_loop(11);
             vpx::push_loop(24);
         },
         [] { vpx::do_return(); },
         "132\n132\n-1\n" + zeros_before_nl + "return without gosub\n",
         "\n2   3\n0   11"},
        {"next on an empty stack", [] {}, [] { vpx::do_next(); }, "next without for\n", ""},
        {"next with a call frame on top",
         [] {
             vpx::push_loop(24);
             vpx::push_call(22);
         },
         [] { vpx::do_next(); },
         "next without for\n",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vpx::reset_all();
        const std::string out_before = console_text();
        const std::string trace_before = trace_text();
        c.setup();
        vpx::trace.debug = 1;
        int status = -1;
        try {
            c.fail();
        } catch (const vpx::RunStop& stop) {
            status = stop.status;
        }
        EXPECT_EQ(status, 1);
        EXPECT_EQ(console_text().substr(out_before.size()), c.console);
        EXPECT_EQ(trace_text().substr(trace_before.size()), crlf(c.trace));
    }
}

TEST_F(FrameStack, TheStackGrowsPast10003Frames) {
    constexpr int FRAMES = 20000;
    struct Case {
        const char* what;
        int loop_every; // every n-th frame pushed is a loop frame (0: none)
        unsigned char debug;
    };
    const std::vector<Case> cases = {
        {"call frames only", 0, 0},
        {"a loop frame on every call frame", 2, 0},
        {"call frames only, debug on", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vpx::reset_all();
        const auto is_loop = [&](int slot) { return c.loop_every && slot % c.loop_every == 0; };
        for (int i = 1; i <= FRAMES; ++i) {
            if (is_loop(i)) vpx::push_loop(i % 34);
            else vpx::push_call(i % 34);
        }
        EXPECT_EQ(vpx::frame_depth(), FRAMES);
        EXPECT_EQ(vpx::frame_slot(1).resume, 1);
        EXPECT_EQ(vpx::frame_slot(10003).marker, vpx::CALL_MARKER);
        EXPECT_EQ(vpx::frame_slot(10004).marker, is_loop(10004) ? vpx::LOOP_MARKER : vpx::CALL_MARKER);
        EXPECT_EQ(vpx::frame_slot(10004).resume, 10004 % 34);
        EXPECT_EQ(vpx::frame_slot(FRAMES).resume, FRAMES % 34);
        const std::string trace_before = trace_text();
        const std::string console_before = console_text();
        vpx::trace.debug = c.debug;
        // Each return removes the loop frames above the nearest call frame with it.
        int returns = 0;
        for (int i = FRAMES; i >= 1; --i) {
            if (is_loop(i)) continue;
            ASSERT_EQ(vpx::do_return(), i % 34) << "call frame of slot " << i;
            ASSERT_EQ(vpx::frame_depth(), i - 1);
            ++returns;
        }
        EXPECT_EQ(console_text(), console_before);
        // debug: two lines per return, the last one "\n0   1" for the call frame of slot 1
        const std::string traced = trace_text().substr(trace_before.size());
        EXPECT_EQ(count_of(traced, "\r\n"), c.debug ? 2 * returns : 0);
        if (c.debug) {
            EXPECT_EQ(traced.substr(0, 24), "\r\n20000   0\r\n19999   8\r\n");
            EXPECT_EQ(traced.substr(traced.size() - 7), "\r\n0   1");
        }
        EXPECT_THROW(vpx::do_return(), vpx::RunStop);
    }
}

} // namespace
