/*
 * Checks that flags become Y or N, that a 1949 date keeps its four-digit year and a default date
 * stays empty.
 */
#include "exporter/readers/ListFrame.h"

#include <gtest/gtest.h>

namespace tessaly::readers {
namespace {

TEST(ListCells, ActiveFlagsAndDatesBefore1950) {
    EXPECT_EQ(ActiveCell(true), "Y");
    EXPECT_EQ(ActiveCell(false), "N");
    EXPECT_EQ(DateCell(quadrel::OleDate::FromParts(1949, 12, 31)), "12/31/1949");
    EXPECT_EQ(DateCell(quadrel::OleDate{}), "");
}

}  // namespace
}  // namespace tessaly::readers
