/*
 * Walks the recognition lists by choosing one and stepping through it, and checks the index and
 * object number reached.
 */
#include "game/menus/recog.h"

#include <gtest/gtest.h>

namespace {

// Category, next and previous over the three lists, wrapping at both ends.
TEST(Recognition, NextAndPreviousWrapWithinTheChosenList) {
    const struct {
        int list;
        int steps;  // + next, - previous
        int index;
        int32_t object;
    } cases[] = {
        {RECOG_AIRCRAFT, 0, 0, 3},      {RECOG_AIRCRAFT, -1, 18, 686}, {RECOG_AIRCRAFT, 19, 0, 3},
        {RECOG_VEHICLES, 31, 31, 1050}, {RECOG_VEHICLES, 32, 0, 54},   {RECOG_SHIPS, 6, 6, 514},
        {RECOG_SHIPS, 7, 0, 130},       {RECOG_SHIPS, -8, 6, 514},
    };
    for (const auto& c : cases) {
        // Choosing a list must set the index back to 0, where each case starts counting: eight
        // steps back in the seven ships go to 6, down to 0 and round to 6.
        recog_choose_list(c.list);
        for (int i = 0; i < (c.steps < 0 ? -c.steps : c.steps); i++)
            recog_step(c.steps < 0 ? -1 : 1);
        EXPECT_EQ(recog_index, c.index) << c.list << " " << c.steps;
        EXPECT_EQ(recog_lists[recog_list][recog_index], c.object) << c.list << " " << c.steps;
    }
}

}  // namespace
