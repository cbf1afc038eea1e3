// Tests of map files: writing, the three read forms, and finding the map of
// an export type.
#include "exporter/grid/MapFile.h"

#include <gtest/gtest.h>

#include "exporter/settings/ChooserFolders.h"
#include "exporter/testing/CoreTestSupport.h"
#include "platform/files/Files.h"

namespace tessaly {
namespace {

using testing::MakeGrid;

class exporter_MapFile : public testing::HomeTest {
protected:
    FieldMap MemoMap() {
        return FieldMap::FromGrid(MakeGrid({"Memo", "Amount", "Ref"}), "Invoice w/ Payments");
    }
};

TEST_F(exporter_MapFile, SaveMapWritesTheHeadedFormAndRemembersThePath) {
    FieldMap map = MemoMap();
    map.rows[0] = {"Memo", "True", "Note", "ABC", "1"};
    map.rows[1].order = "2";
    map.rows[2] = {"Ref", "False", "Ref", "", "3"};
    map.currentMapPath = DefaultMapPath(folders_, map.exportType).string();
    EXPECT_EQ(map.currentMapPath, (folders_.documents / "Invoice w Payments map.dat").string());

    ASSERT_TRUE(SaveMap(map, store_, ui_));
    EXPECT_EQ(platform::ReadTextFile(map.currentMapPath),
              "[TSY 5.0 Map]\r\nMemo,True,Note,ABC,1\r\nAmount,True,Amount,,2\r\nRef,False,Ref,,3\r\n");
    EXPECT_EQ(store_.Get("MapFiles", "Invoice w/ Payments"), map.currentMapPath);
}

TEST_F(exporter_MapFile, CommasInFieldsAreQuotedAndReadBack) {
    FieldMap map = MemoMap();
    map.rows[0].label = "Note, short";
    map.rows[0].staticValue = "Say \"hi\"";
    map.rows[1].label = "Two\r\nlines";
    EXPECT_EQ(MapFileText(map),
              "[TSY 5.0 Map]\r\nMemo,True,\"Note, short\",\"Say \"\"hi\"\"\",1\r\n"
              "Amount,True,\"Two\r\nlines\",,2\r\nRef,True,Ref,,3");

    FieldMap loaded = MemoMap();
    ApplyMapText(loaded, MapFileText(map), ui_);
    EXPECT_EQ(loaded.rows[0].label, "Note, short");
    EXPECT_EQ(loaded.rows[0].staticValue, "Say \"hi\"");
    EXPECT_EQ(loaded.rows[0].order, "1");
    EXPECT_EQ(loaded.rows[1].label, "Two\r\nlines");
    EXPECT_TRUE(ui_.boxes.empty());

    // A label holding a header's text is a label, on one line or several.
    FieldMap headed = MemoMap();
    headed.rows[0].label = "[TSY 3.0 Map]";
    headed.rows[1].label = "Old\r\n[TSY 3.0 Map]";
    FieldMap reread = MemoMap();
    ApplyMapText(reread, MapFileText(headed), ui_);
    EXPECT_EQ(reread.rows[0].label, "[TSY 3.0 Map]");
    EXPECT_EQ(reread.rows[1].label, "Old\r\n[TSY 3.0 Map]");
    EXPECT_EQ(reread.rows[2].label, "Ref");

    // A CR that ends a quoted field is the field's, at the end of a line
    // (LF alone) or of the text; the CR of a CR LF line end is not.
    headed.rows[1].order = "2\r";
    headed.rows[2].order = "3\r";
    std::string text = MapFileText(headed);
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
    ApplyMapText(reread, text, ui_);
    EXPECT_EQ(reread.rows[1].order, "2\r");
    EXPECT_EQ(reread.rows[2].order, "3\r");
    ApplyMapText(reread, MapFileText(headed) + "\r\n", ui_);
    EXPECT_EQ(reread.rows[2].order, "3\r");

    // Plain fields holding quotation marks, as older files have them.
    ApplyMapText(loaded, "[TSY 5.0 Map]\r\nRef,True,The \"ref\",x,2\r\n", ui_);
    EXPECT_EQ(loaded.rows[2].label, "The \"ref\"");
}

TEST_F(exporter_MapFile, HeadedFormsApplyByFieldName) {
    FieldMap map = MemoMap();
    // Text before a header is ignored; with both headers, reading starts
    // after "[TSY 3.0 Map]"; names compare with case; unknown names are
    // ignored; a later line for the same row wins.
    ApplyMapText(map,
                 "junk\r\n[TSY 5.0 Map]\r\nMemo,False,Five,,1\r\n[TSY 3.0 Map]\r\n"
                 "memo,False,Lower,,1\r\nAmount,False,First,,3\r\nNobody,True,X,,1\r\n"
                 "Amount,True,Second,S,2\r\n",
                 ui_);
    EXPECT_EQ(map.rows[0].label, "Memo");  // the 5.0 section was skipped
    EXPECT_EQ(map.rows[1].label, "Second");
    EXPECT_EQ(map.rows[1].staticValue, "S");
    EXPECT_EQ(map.rows[1].order, "2");

    // A short line sets what it has, then stops the reading with a box.
    ApplyMapText(map, "[TSY 5.0 Map]\r\nMemo,True,Note,Fixed\r\nRef,False,Later,,3\r\n", ui_);
    EXPECT_EQ(map.rows[0].label, "Note");
    EXPECT_EQ(map.rows[0].staticValue, "Fixed");
    EXPECT_EQ(map.rows[2].label, "Ref");
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].title, "Error in frmExportOptions: Sub LoadMap3");
}

TEST_F(exporter_MapFile, PositionalFormSetsRowsByLine) {
    FieldMap map = MemoMap();
    ApplyMapText(map, "True,Note,2,X\r\n\r\nFalse\r\nTrue,Extra,1\r\n", ui_);
    EXPECT_EQ(map.rows[0].include, "True");
    EXPECT_EQ(map.rows[0].label, "Note");
    EXPECT_EQ(map.rows[0].order, "2");
    EXPECT_EQ(map.rows[0].staticValue, "X");
    EXPECT_EQ(map.rows[1].label, "Amount");  // the empty line counts for its row
    EXPECT_EQ(map.rows[2].include, "False");
    EXPECT_EQ(map.rows[2].label, "Ref");     // no comma: the label stays
    EXPECT_EQ(map.rows[2].order, "3");
    // Four lines for three rows: applied, and said.
    EXPECT_EQ(map.loadNote, "This file is not a map of these fields: it has 4 lines for 3 fields.");
}

TEST_F(exporter_MapFile, APositionalTextThatDoesNotFitTheRowsIsSaidSo) {
    const struct {
        const char* text;
        const char* note;
    } cases[] = {
        {"True,A\r\nFalse,B,2\r\n true ,C,3,S\r\n\r\n", ""},
        {"True,A\r\n\r\nFALSE\r\n", ""},
        {"Ref\tDate\tAmount\r\n1001\t3/1/2024\t12.5\r\n",
         "This file is not a map of these fields: line 1 begins with \"Ref\tDate\tAmount\" where an include "
         "flag (True or False) belongs."},
        {"True\r\nYes,Label\r\nTrue\r\nTrue\r\n",
         "This file is not a map of these fields: it has 4 lines for 3 fields; line 2 begins with \"Yes\" where an "
         "include flag (True or False) belongs."},
        {"\"012345678901234567890123456789012345678\u00e9xyz\",x\r\n",
         "This file is not a map of these fields: line 1 begins with \"012345678901234567890123456789012345678...\" "
         "where an include flag (True or False) belongs."},
    };
    for (const auto& c : cases) {
        FieldMap map = MemoMap();
        ApplyMapText(map, c.text, ui_);
        EXPECT_EQ(map.loadNote, c.note) << c.text;
    }
    // A headed map, or a missing file, leaves no note from an earlier load.
    FieldMap map = MemoMap();
    ApplyMapText(map, "Ref\r\n", ui_);
    ASSERT_FALSE(map.loadNote.empty());
    ApplyMapText(map, "[TSY 5.0 Map]\r\nRef,True,Ref,,3\r\n", ui_);
    EXPECT_EQ(map.loadNote, "");
    ApplyMapText(map, "Ref\r\n", ui_);
    LoadSavedMap(map, home_.Path() / "missing.dat", ui_);
    EXPECT_EQ(map.loadNote, "");
}

TEST_F(exporter_MapFile, AFileThatIsNoMapIsReplacedOnlyWhenTheUserAgrees) {
    const auto exported = home_.Path() / "invoices.txt";
    const std::string exportText = "Memo\tAmount\tRef\r\nHello\t12.5\t1001\r\n";
    platform::WriteFileAtomically(exported, exportText);
    store_.Set("MapFiles", "Invoice w/ Payments", "/earlier/map.dat");
    FieldMap map = MemoMap();
    map.currentMapPath = exported.string();

    // No (the default): nothing written, the settings as they were.
    EXPECT_FALSE(SaveMap(map, store_, ui_));
    ASSERT_EQ(ui_.boxes.size(), 1u);
    const MessageBox question = ui_.boxes[0];  // a copy: later boxes grow the list
    EXPECT_NE(question.text.find("\"" + exported.string() + "\" is not a map file"), std::string::npos) << question.text;
    EXPECT_NE(question.text.find("replaces it"), std::string::npos);
    EXPECT_EQ(question.buttons, BoxButtons::YesNo);
    EXPECT_EQ(DefaultAnswer(question), BoxAnswer::No);
    EXPECT_EQ(platform::ReadFileBytes(exported), exportText);
    EXPECT_EQ(store_.Get("MapFiles", "Invoice w/ Payments"), "/earlier/map.dat");

    // Save As onto it asks the same question in place of the overwrite
    // question; No brings the dialog back.
    ui_.chosenFiles = {exported.string(), ""};
    EXPECT_FALSE(SaveMapAs(map, store_, folders_, ui_));
    ASSERT_EQ(ui_.boxes.size(), 2u);
    EXPECT_EQ(ui_.boxes[1].text, question.text);
    EXPECT_EQ(platform::ReadFileBytes(exported), exportText);

    // Yes replaces it.
    ui_.answers = {BoxAnswer::Yes};
    EXPECT_TRUE(SaveMap(map, store_, ui_));
    EXPECT_TRUE(StartsAsMap(platform::ReadTextFile(exported)));
    EXPECT_EQ(store_.Get("MapFiles", "Invoice w/ Payments"), exported.string());

    // A map of either version, an empty file and a missing one are saved
    // over without this question; Save As asks whether to overwrite,
    // naming the file.
    const std::size_t asked = ui_.boxes.size();
    for (const char* text : {"[TSY 3.0 Map]\r\nMemo,True,Memo,,1\r\n", "\xEF\xBB\xBF[TSY 5.0 Map]\r\n", ""}) {
        platform::WriteFileAtomically(exported, text);
        EXPECT_TRUE(SaveMap(map, store_, ui_)) << text;
    }
    std::filesystem::remove(exported);
    EXPECT_TRUE(SaveMap(map, store_, ui_));
    EXPECT_EQ(ui_.boxes.size(), asked);
    ui_.chosenFiles = {exported.string()};
    EXPECT_TRUE(SaveMapAs(map, store_, folders_, ui_));
    ASSERT_EQ(ui_.boxes.size(), asked + 1);
    EXPECT_EQ(ui_.boxes.back().text, "Overwrite existing file?\r\n\r\n" + exported.string());
}

// A map of other fields, or the map "MapFiles" names for another export
// type, is not replaced unasked; loaded, a map of other fields says so.
TEST_F(exporter_MapFile, AMapOfOtherFieldsOrOfAnotherTypeIsReplacedOnlyWhenTheUserAgrees) {
    const auto pivot = home_.Path() / "pivot invoices.dat";
    const std::string invoiceMap = "[TSY 5.0 Map]\r\nTxnId,True,Id,,1\r\nRefNumber,True,Number,,2\r\n";
    FieldMap map = MemoMap();
    map.currentMapPath = pivot.string();
    struct Case {
        const char* text;
        const char* owner;  // the type "MapFiles" names the file for; null: none
        const char* question;
    } cases[] = {
        {"[TSY 5.0 Map]\r\nTxnId,True,Id,,1\r\n", "Invoice",
         "\" holds the map of Invoice, a map of other fields. Saving the map of Invoice w/ Payments replaces it, and "
         "the map of Invoice is lost."},
        {"[TSY 5.0 Map]\r\nMemo,True,Note,,1\r\n", "Invoice", "\" holds the map of Invoice. Saving the map of"},
        {"[TSY 3.0 Map]\r\nTxnId,True,Id,,1\r\n", nullptr,
         "\" is a map of other fields: none of its lines names a field of this grid. Saving the map replaces it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        platform::WriteFileAtomically(pivot, c.text);
        store_.Remove("MapFiles", "Invoice");
        store_.Set("MapFiles", "Invoice w/ Payments", "/earlier/map.dat");
        if (c.owner != nullptr) store_.Set("MapFiles", c.owner, " " + pivot.string());
        ui_.boxes.clear();
        ui_.answers.clear();
        EXPECT_FALSE(SaveMap(map, store_, ui_));
        ASSERT_EQ(ui_.boxes.size(), 1u);
        EXPECT_NE(ui_.boxes[0].text.find("The file \"" + pivot.string() + c.question), std::string::npos)
            << ui_.boxes[0].text;
        EXPECT_EQ(DefaultAnswer(ui_.boxes[0]), BoxAnswer::No);
        EXPECT_EQ(platform::ReadFileBytes(pivot), c.text);
        EXPECT_EQ(store_.Get("MapFiles", "Invoice w/ Payments"), "/earlier/map.dat");
        // Save As onto it asks the same in place of the overwrite question.
        ui_.chosenFiles = {pivot.string(), ""};
        EXPECT_FALSE(SaveMapAs(map, store_, folders_, ui_));
        ASSERT_EQ(ui_.boxes.size(), 2u);
        EXPECT_EQ(ui_.boxes[1].text, ui_.boxes[0].text);
        EXPECT_EQ(platform::ReadFileBytes(pivot), c.text);
    }

    // Loaded, the map of other fields says what it is; one naming a field
    // of the grid says nothing.
    LoadSavedMap(map, pivot, ui_);
    EXPECT_EQ(map.loadNote,
              "\"pivot invoices.dat\" is a map of other fields: none of its lines names a field of this grid.");
    platform::WriteFileAtomically(pivot, invoiceMap + "Memo,True,Note,,3\r\n");
    LoadSavedMap(map, pivot, ui_);
    EXPECT_EQ(map.loadNote, "");

    // Yes over another type's map: written, and that type's entry goes
    // with its map.
    platform::WriteFileAtomically(pivot, invoiceMap);
    store_.Set("MapFiles", "Invoice", pivot.string());
    ui_.answers = {BoxAnswer::Yes};
    EXPECT_TRUE(SaveMap(map, store_, ui_));
    EXPECT_EQ(platform::ReadTextFile(pivot), MapFileText(map) + "\r\n");
    EXPECT_EQ(store_.Get("MapFiles", "Invoice w/ Payments"), pivot.string());
    EXPECT_EQ(store_.Get("MapFiles", "Invoice"), "");
    // Its own map again: saved without a question.
    const std::size_t asked = ui_.boxes.size();
    EXPECT_TRUE(SaveMap(map, store_, ui_));
    EXPECT_EQ(ui_.boxes.size(), asked);
}

TEST_F(exporter_MapFile, LoadMapFindsTheFileOfTheType) {
    const std::string typeName = "Invoice w/ Payments";
    // No entry and no default file: rows keep their load values, the
    // default path becomes the current map.
    FieldMap fresh = MemoMap();
    LoadMap(fresh, CommandLine(), store_, folders_, ui_);
    EXPECT_EQ(fresh.currentMapPath, DefaultMapPath(folders_, typeName).string());
    EXPECT_EQ(fresh.rows[0].label, "Memo");

    platform::WriteFileAtomically(DefaultMapPath(folders_, typeName), "[TSY 5.0 Map]\r\nMemo,True,Default,,1\r\n");
    const auto saved = home_.Path() / "saved map.dat";
    platform::WriteFileAtomically(saved, "[TSY 5.0 Map]\r\nMemo,True,Saved,,1\r\n");
    const auto named = home_.Path() / "named.dat";
    platform::WriteFileAtomically(named, "[TSY 5.0 Map]\r\nMemo,True,Named,,1\r\n");

    FieldMap byDefault = MemoMap();
    LoadMap(byDefault, CommandLine(), store_, folders_, ui_);
    EXPECT_EQ(byDefault.rows[0].label, "Default");

    store_.Set("MapFiles", typeName, saved.string());
    FieldMap byEntry = MemoMap();
    LoadMap(byEntry, CommandLine({"/MAP_FILE=" + (home_.Path() / "missing.dat").string()}), store_,
            folders_, ui_);
    EXPECT_EQ(byEntry.rows[0].label, "Saved");
    EXPECT_EQ(byEntry.currentMapPath, saved.string());

    FieldMap byCommandLine = MemoMap();
    LoadMap(byCommandLine, CommandLine({"/AUTORUN 1", "/MAP_FILE=" + named.string()}), store_,
            folders_, ui_);
    EXPECT_EQ(byCommandLine.rows[0].label, "Named");
    EXPECT_EQ(byCommandLine.currentMapPath, named.string());
    EXPECT_TRUE(ui_.boxes.empty());
}

TEST_F(exporter_MapFile, LoadAndSaveThroughTheDialogs) {
    FieldMap map = MemoMap();
    const auto other = home_.Path() / "other.dat";
    platform::WriteFileAtomically(other, "[TSY 5.0 Map]\r\nAmount,True,Total,,1\r\n");
    ui_.chosenFiles.push_back(other.string());
    ASSERT_TRUE(LoadMapFromDialog(map, store_, folders_, ui_));
    EXPECT_EQ(map.currentMapPath, other.string());
    EXPECT_EQ(map.rows[1].label, "Total");
    EXPECT_EQ(map.rows[0].label, "");  // rows the file does not name are emptied
    EXPECT_EQ(map.rows[0].include, "");
    EXPECT_EQ(ui_.dialogs.back().filter, "Map Files (*.dat)|*.dat");

    map.rows[0] = {"Memo", "True", "Memo", "", "2"};
    map.rows[2] = {"Ref", "True", "Ref", "", "3"};
    // Save As onto an existing file: Cancel asks again with an empty name.
    ui_.chosenFiles.push_back(other.string());
    ui_.answers.push_back(BoxAnswer::Cancel);
    EXPECT_FALSE(SaveMapAs(map, store_, folders_, ui_));
    EXPECT_EQ(platform::ReadTextFile(other), "[TSY 5.0 Map]\r\nAmount,True,Total,,1\r\n");
    ui_.chosenFiles.push_back(other.string());
    ASSERT_TRUE(SaveMapAs(map, store_, folders_, ui_));
    EXPECT_EQ(platform::ReadTextFile(other),
              "[TSY 5.0 Map]\r\nMemo,True,Memo,,2\r\nAmount,True,Total,,1\r\nRef,True,Ref,,3\r\n");
    EXPECT_EQ(store_.Get("MapFiles", "Invoice w/ Payments"), other.string());

    // Each dialog opened in the documents folder until it was used; then
    // where it was used: the Save As asked again where the name was chosen.
    ASSERT_EQ(ui_.dialogs.size(), 4u);
    EXPECT_EQ(ui_.dialogs[0].folder, folders_.documents.string());
    EXPECT_EQ(ui_.dialogs[1].folder, folders_.documents.string());
    EXPECT_EQ(ui_.dialogs[2].folder, home_.Path().string());
    EXPECT_EQ(ChooserFolder(store_, folders_, FileChooser::MapSaveAs), home_.Path());
    EXPECT_EQ(ChooserFolder(store_, folders_, FileChooser::LoadMap), home_.Path());
}

}  // namespace
}  // namespace tessaly
