#include "exporter/readers/ListFrame.h"

#include <gtest/gtest.h>

namespace tessaly::readers {
namespace {

TEST(ListCells, ActiveFlagsAndDatesBefore1950) {
    EXPECT_EQ(ActiveCell(true), "Y");
    EXPECT_EQ(ActiveCell(false), "N");
    EXPECT_EQ(ListDateCell(quadrel::OleDate::FromParts(1949, 12, 31)), "12/31/1949");
    EXPECT_EQ(ListDateCell(quadrel::OleDate{}), "");
}

}  // namespace
}  // namespace tessaly::readers
