// Tests of the column-type file "fields.tsy".
#include "exporter/grid/FieldTypeTable.h"

#include <gtest/gtest.h>

#include "exporter/userinterface/testing/RecordingUserInterface.h"
#include "platform/error/Error.h"
#include "platform/files/Files.h"
#include "platform/files/testing/TemporaryFolder.h"

namespace tessaly {
namespace {

// Checks the table both through files in a temporary folder and through text given directly to
// LoadText. A recording user interface keeps the message boxes, so the tests can compare their
// number, wording and icon with the result Load returns. Rows are looked at separately from
// lookups, because a row can be stored and still not be found.
TEST(exporter_FieldTypeTable, AMissingFileEndsTheStart) {
    platform::TemporaryFolder folder;
    RecordingUserInterface ui;
    FieldTypeTable table;
    EXPECT_EQ(table.Load(folder.Path(), "fields.tsy", ui), FieldTypeTable::LoadResult::Missing);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text,
              "Could not find the field length file \"fields.tsy\". This file is required by the "
              "program and must exist in the program directory. Please reinstall the program to "
              "restore this file.");
    EXPECT_EQ(ui.boxes[0].title, "Tessaly Exporter 5.0");
    EXPECT_EQ(ui.boxes[0].icon, BoxIcon::Critical);
    // Load returns before LoadText when the file is absent, so the flag keeps its initial value.
    EXPECT_FALSE(table.IsLoaded());
}

TEST(exporter_FieldTypeTable, TheLastMatchingRowWins) {
    platform::TemporaryFolder folder;
    // The first two lines fold to one key, so the 8 replaces the 5.
    platform::WriteFileAtomically(folder / "fields.tsy",
                                  "Invoice,amount,5\r\nInvoice,Amount,8\r\nInvoice,Memo,0\r\n"
                                  " Invoice,Rate,5\r\nBill,Amount,5\n");
    RecordingUserInterface ui;
    FieldTypeTable table;
    ASSERT_EQ(table.Load(folder.Path(), "fields.tsy", ui), FieldTypeTable::LoadResult::Loaded);
    EXPECT_EQ(table.DataTypeOf("Invoice", "Amount"), 8);
    EXPECT_EQ(table.DataTypeOf("Invoice", "AMOUNT"), 8);  // titles ignore case
    EXPECT_EQ(table.DataTypeOf("Invoice", "Memo"), 0);
    EXPECT_FALSE(table.DataTypeOf("Invoice", "Rate"));     // " Invoice" is another type
    EXPECT_FALSE(table.DataTypeOf("invoice", "Amount"));   // types compare exactly
    EXPECT_FALSE(table.DataTypeOf("Orrinth Bill", "Amount"));
    EXPECT_EQ(table.DataTypeOf("Bill", "Amount"), 5);      // LF line ends read too
    EXPECT_TRUE(ui.boxes.empty());
}

TEST(exporter_FieldTypeTable, EmptyLinesEndTheTableAndBadRowsAreReported) {
    FieldTypeTable table;
    // The empty line becomes a row of three empty fields, and indexing stops at its empty export
    // type.
    table.LoadText("Invoice,Amount,5\r\n\r\nInvoice,Memo,8\r\n");
    EXPECT_EQ(table.Rows().size(), 3u);  // loaded, but never consulted
    EXPECT_FALSE(table.DataTypeOf("Invoice", "Memo"));

    // Loading again on the same table discards the previous rows and index.
    table.LoadText("Invoice,Amount,five\r\nInvoice,Memo,8\r\n");
    // The bad code raises at lookup and not during loading, and only for its own column.
    EXPECT_THROW(table.DataTypeOf("Invoice", "Amount"), quadrel::Error);
    EXPECT_EQ(table.DataTypeOf("Invoice", "Memo"), 8);

    // Reading stops at the second line, so the Rate line is never stored.
    EXPECT_THROW(table.LoadText("Invoice,Amount,5\r\nInvoice,Memo,8,extra\r\nInvoice,Rate,5\r\n"),
                 quadrel::Error);
    EXPECT_EQ(table.Rows().size(), 2u);  // the rows before, and three fields of the bad one
    EXPECT_EQ(table.DataTypeOf("Invoice", "Memo"), 8);
    EXPECT_FALSE(table.DataTypeOf("Invoice", "Rate"));

    platform::TemporaryFolder folder;
    platform::WriteFileAtomically(folder / "fields.tsy", "A,B,1,2\r\n");
    RecordingUserInterface ui;
    // LoadText raises on the fourth field; Load catches that and reports it in a single box.
    EXPECT_EQ(table.Load(folder.Path(), "fields.tsy", ui), FieldTypeTable::LoadResult::Failed);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, "Error in frmLantern: Function ReadFieldLengths");
}

}  // namespace
}  // namespace tessaly
