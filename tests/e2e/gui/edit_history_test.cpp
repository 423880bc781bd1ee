// The history under the editor's undo and redo, on plain numbers as snapshots: how many steps it keeps,
// where it stops, and how the host's changes and a change after an undo count.
#include "edit_history.h"

#include <gtest/gtest.h>

namespace {

TEST(EditHistory, KeepsTwoHundredStepsAndStopsAtBothEnds) {
    EditHistory<int> history;
    history.start(0);
    for (int step = 1; step <= 250; ++step) EXPECT_TRUE(history.record(step));
    EXPECT_FALSE(history.record(250)) << "an unchanged shape is no step";
    int now = 250;
    int undone = 0;
    while (auto back = history.undo(now)) {
        now = *back;
        ++undone;
    }
    EXPECT_EQ(undone, 200);
    EXPECT_EQ(now, 50) << "the oldest steps are forgotten";
    for (int step = 0; step < 200; ++step) now = history.redo(now).value_or(-1);
    EXPECT_EQ(now, 250);
    EXPECT_FALSE(history.redo(now));
}

TEST(EditHistory, HostChangesAreOneStepAndAChangeAfterAnUndoEndsRedo) {
    EditHistory<int> history;
    history.start(0);
    history.recordOutside(1);  // a preset sets several pins: one step
    history.recordOutside(2);
    history.record(3);  // a drag
    EXPECT_EQ(history.undo(3), 2);
    EXPECT_EQ(history.undo(2), 0);
    EXPECT_EQ(history.redo(0), 2);
    EXPECT_EQ(history.undo(7), 2) << "a change not yet recorded is undone first, back to where it began";
    EXPECT_FALSE(history.redo(5)) << "after a change since the undo there is nothing to redo";
    history.restored(2);
    EXPECT_EQ(history.redo(2), 7);
}

}  // namespace
