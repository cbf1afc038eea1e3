// Tests of the export writer and the three file forms: comma and tab text,
// the bank deposit file and the Excel workbook (read back by unzipping its
// sheet with the unzip command and parsing it with pugixml).
#include "exporter/output/ExportWriter.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>

#include "exporter/options/ExportType.h"
#include "exporter/output/DelimitedText.h"
#include "exporter/output/XlsxWorkbook.h"
#include "exporter/output/testing/RecordingFileOpener.h"
#include "exporter/settings/ChooserFolders.h"
#include "exporter/testing/CoreTestSupport.h"
#include "platform/clock/Clock.h"
#include "platform/error/Error.h"
#include "platform/files/Files.h"
#include "platform/files/testing/AbandonedTemporary.h"
#include "platform/text/testing/DecimalCommaLocale.h"

namespace tessaly {
namespace {

using testing::MakeGrid;

// The text of one member of a zip file.
std::string Unzip(const std::filesystem::path& zip, const std::string& member) {
    const std::string command = "unzip -p '" + zip.string() + "' '" + member + "' 2>/dev/null";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return {};
    std::string out;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
    ::pclose(pipe);
    return out;
}

struct SheetCell {
    std::string value;
    bool number = false;
};

// The cells of the first sheet by name ("A1"), strings resolved.
std::map<std::string, SheetCell> ReadSheet(const std::filesystem::path& workbook) {
    std::vector<std::string> shared;
    pugi::xml_document strings;
    if (strings.load_string(Unzip(workbook, "xl/sharedStrings.xml").c_str())) {
        for (auto si : strings.child("sst").children("si")) shared.push_back(si.child("t").text().get());
    }
    pugi::xml_document sheet;
    EXPECT_TRUE(sheet.load_string(Unzip(workbook, "xl/worksheets/sheet1.xml").c_str()));
    std::map<std::string, SheetCell> cells;
    for (auto row : sheet.child("worksheet").child("sheetData").children("row")) {
        for (auto c : row.children("c")) {
            const std::string type = c.attribute("t").value();
            SheetCell cell;
            if (type == "inlineStr") {
                cell.value = c.child("is").child("t").text().get();
            } else if (type == "s") {
                cell.value = shared.at(c.child("v").text().as_uint());
            } else {
                cell.value = c.child("v").text().get();
                cell.number = type.empty() || type == "n";
            }
            cells[c.attribute("r").value()] = cell;
        }
    }
    return cells;
}

class exporter_ExportWriter : public testing::HomeTest {
protected:
    exporter_ExportWriter() {
        options_.DepositAbaEnabled = true;
        choices_.SetExportTypes(ExportTypeList(options_));
        choices_.SelectExportTypeNamed("Invoice");
        platform::SetClockForTesting([] { return platform::CivilTime{2012, 2, 1, 9, 30, 5}; });
        // The grid comes from a retrieval that started before the export.
        options_.RetrievalStart = DateTime{{2012, 2, 1}, 9, 0, 0};
    }
    ~exporter_ExportWriter() override { platform::SetClockForTesting(nullptr); }

    ExportOutcome Export(ExportGrid& grid) {
        ExportWriter writer(ui_, opener_, store_, folders_);
        return writer.Export(grid, choices_, options_, [this] { ++saves_; });
    }
    std::string Path(const char* name) const { return (home_.Path() / name).string(); }
    // The recorded time of the last export of the selected type, "Invoice".
    std::string LastExport() const { return store_.Get("Settings", "FilterLastDate Invoice"); }

    RunOptions options_;
    ExportChoices choices_;
    RecordingFileOpener opener_;
    int saves_ = 0;
};

TEST_F(exporter_ExportWriter, NothingToExportDoesNothingElse) {
    ExportGrid grid = MakeGrid({"Ref", "Amount"});
    EXPECT_EQ(Export(grid), ExportOutcome::NoData);
    EXPECT_EQ(ui_.Texts(), (std::vector<std::string>{"No data to export!"}));
    EXPECT_EQ(ui_.boxes[0].icon, BoxIcon::Critical);
    EXPECT_TRUE(ui_.dialogs.empty());
    EXPECT_TRUE(ui_.statuses.empty());
    EXPECT_EQ(saves_, 0);
    EXPECT_EQ(LastExport(), "");
}

TEST_F(exporter_ExportWriter, CommaTextQuotesWhatWouldShiftCells) {
    ExportGrid grid = MakeGrid({"Memo", "Amount", "Note"},
                               {{"a,\"b\"", "10.00", "two\r\nlines"}, {"plain", "-5", "tab\there"}});
    choices_.format = ExportFormat::Csv;
    choices_.openExcel = false;
    ui_.chosenFiles.push_back(Path("out.csv"));
    ASSERT_EQ(Export(grid), ExportOutcome::Written);
    EXPECT_EQ(platform::ReadFileBytes(Path("out.csv")),
              "Memo,Amount,Note\r\n\"a,\"\"b\"\"\",10.00,\"two\r\nlines\"\r\nplain,-5,tab\there\r\n");
    EXPECT_EQ(ui_.dialogs.at(0).filter, "Comma Delimited Text (*.csv)|*.csv");
    EXPECT_TRUE(opener_.opened.empty());
    EXPECT_EQ(saves_, 1);
}

TEST_F(exporter_ExportWriter, TabTextQuotesTabsAndQuotes) {
    ExportGrid grid = MakeGrid({"Memo", "Note"}, {{"a,\"b\"", "tab\there"}});
    WriteDelimitedText(grid, Path("out.tab"), '\t');
    EXPECT_EQ(platform::ReadFileBytes(Path("out.tab")),
              "Memo\tNote\r\n\"a,\"\"b\"\"\"\t\"tab\there\"\r\n");
}

// Line rows over their transactions' cells, many megabytes of them, and
// cells larger than any buffer the writer holds, quoted or not: every byte
// where a cell-by-cell join puts it.
TEST_F(exporter_ExportWriter, LargeGridsAndLargeCellsAreWrittenWhole) {
    ExportGrid grid = MakeGrid({"TxnId", "Item", "Memo", "Qty"});
    const std::shared_ptr<const ExportRow::SharedCells> heads[] = {
        std::make_shared<const ExportRow::SharedCells>(ExportRow::Cells{"T-1", "", "say \"hi\", then go", ""}),
        std::make_shared<const ExportRow::SharedCells>(ExportRow::Cells{"T-2", "none", "", "0"}),
    };
    std::string expected = "TxnId,Item,Memo,Qty\r\n";
    for (int line = 0; line < 200000; ++line) {
        const bool second = line / 7 % 2 == 1;
        const std::string item = "Item " + std::to_string(line);
        ExportRow::OwnCellList own;
        if (line % 5 == 0) own.Add(0, "T,5");
        own.Add(1, item);
        if (line % 1000 == 0) own.Add(2, "");
        if (line % 3 == 0) own.Add(3, std::to_string(line % 10));
        grid.AddRow(ExportRow::Over(heads[second ? 1 : 0], own));
        expected += line % 5 == 0 ? "\"T,5\"" : second ? "T-2" : "T-1";
        expected += "," + item + ",";
        if (line % 1000 != 0 && !second) expected += "\"say \"\"hi\"\", then go\"";
        expected += ",";
        expected += line % 3 == 0 ? std::to_string(line % 10) : second ? "0" : "";
        expected += "\r\n";
    }
    const std::string plain(5 << 20, 'x');
    std::string quoted(9 << 20, 'y');
    quoted[3 << 20] = '"';
    grid.AddRow(ExportRow::Cells{plain, quoted, "\n", ""});
    expected += plain + ",\"" + quoted.substr(0, 3 << 20) + "\"" + quoted.substr(3 << 20) + "\",\"\n\",\r\n";
    grid.AddRow(ExportRow::Over(std::make_shared<const ExportRow::SharedCells>(ExportRow::Cells{"", plain, "", ""})));
    expected += "," + plain + ",,\r\n";

    WriteDelimitedText(grid, Path("large.csv"), ',');
    const std::string written = platform::ReadFileBytes(Path("large.csv"));
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected);  // not printed: megabytes
}

TEST_F(exporter_ExportWriter, TheBankDepositFileIsFourPlainFields) {
    choices_.SelectExportTypeNamed("Deposit ABA");
    choices_.format = ExportFormat::Csv;
    options_.NoExcel = true;  // the bank deposit file opens all the same
    ExportGrid grid = MakeGrid({"ABA Routing Number", "Bank Account Number", "Amount", "Receiver Name"},
                               {{"021000021", "123456", "10.00", "Bob Smith"}});
    ui_.chosenFiles.push_back(Path("deposit.csv"));
    ASSERT_EQ(Export(grid), ExportOutcome::Written);
    EXPECT_EQ(platform::ReadFileBytes(Path("deposit.csv")), "021000021,123456,10.00,Bob Smith\r\n\r\n");
    ASSERT_EQ(opener_.opened.size(), 1u);
    EXPECT_EQ(opener_.opened[0], Path("deposit.csv"));

    choices_.format = ExportFormat::Tab;
    ui_.chosenFiles.push_back(Path("deposit.tab"));
    ASSERT_EQ(Export(grid), ExportOutcome::Written);
    EXPECT_EQ(platform::ReadFileBytes(Path("deposit.tab")), "021000021\t123456\t10.00\tBob Smith\r\n\r\n");
    EXPECT_EQ(opener_.opened.size(), 2u);

    // An unattended run with "NOEXCEL" has nobody to show it to: nothing opens.
    options_.AutoRunMode = true;
    options_.OutputFileName = Path("scheduled.tab");
    ASSERT_EQ(Export(grid), ExportOutcome::Written);
    EXPECT_TRUE(platform::FileExists(Path("scheduled.tab")));
    EXPECT_EQ(opener_.opened.size(), 2u);
}

TEST_F(exporter_ExportWriter, TheBankDepositFileRefusesCellsThatWouldShiftFields) {
    choices_.SelectExportTypeNamed("Deposit ABA");
    choices_.format = ExportFormat::Csv;
    ExportGrid grid = MakeGrid({"ABA Routing Number", "Bank Account Number", "Amount", "Receiver Name"},
                               {{"021000021", "123456", "10.00", "Bob Smith"},
                                {"021000021", "654321", "5.00", "Smith, Bob"}});
    platform::WriteFileAtomically(Path("deposit.csv"), "old");
    ui_.chosenFiles.push_back(Path("deposit.csv"));
    EXPECT_EQ(Export(grid), ExportOutcome::Refused);
    EXPECT_EQ(platform::ReadFileBytes(Path("deposit.csv")), "old");
    ASSERT_EQ(ui_.boxes.size(), 2u);  // the overwrite question, then the refusal
    EXPECT_NE(ui_.boxes[1].text.find("\"Receiver Name\" of row 2"), std::string::npos);
    EXPECT_NE(ui_.boxes[1].text.find("a comma"), std::string::npos);
    EXPECT_TRUE(opener_.opened.empty());
    EXPECT_EQ(LastExport(), "");

    grid.SetCell(2, 3, "Bob\nSmith");
    choices_.format = ExportFormat::Tab;
    ui_.chosenFiles.push_back(Path("deposit.tab"));
    EXPECT_EQ(Export(grid), ExportOutcome::Refused);
    EXPECT_NE(ui_.boxes.back().text.find("a line break"), std::string::npos);
    EXPECT_FALSE(platform::FileExists(Path("deposit.tab")));
}

TEST_F(exporter_ExportWriter, AWorkbookHoldsTheSameCellsWithNumbersAsNumbers) {
    ExportGrid grid = MakeGrid({"Ref", "Amount", "Postal Code", "Memo", "Count"},
                               {{"0012", "10.50", "02134", "Caf\xC3\xA9 & <tea>", "3"},
                                {"0013", "-2", "90210", "", "4"}});
    choices_.format = ExportFormat::Excel;
    ui_.chosenFiles.push_back(Path("out.xlsx"));
    ASSERT_EQ(Export(grid), ExportOutcome::Written);
    EXPECT_EQ(ui_.dialogs.at(0).filter, "Microsoft Office Excel (*.xlsx)|*.xlsx");
    ASSERT_EQ(opener_.opened.size(), 1u);  // opened, as "Open Excel after creating file" asks

    const auto cells = ReadSheet(Path("out.xlsx"));
    const struct {
        const char* cell;
        const char* value;
        bool number;
    } expected[] = {
        {"A1", "Ref", false},  {"B1", "Amount", false}, {"E1", "Count", false},
        {"A2", "0012", false}, {"B2", "10.5", true},    {"C2", "02134", false},
        {"D2", "Caf\xC3\xA9 & <tea>", false},           {"E2", "3", true},
        {"A3", "0013", false}, {"B3", "-2", true},      {"C3", "90210", false},
    };
    for (const auto& e : expected) {
        ASSERT_TRUE(cells.count(e.cell)) << e.cell;
        EXPECT_EQ(cells.at(e.cell).value, e.value) << e.cell;
        EXPECT_EQ(cells.at(e.cell).number, e.number) << e.cell;
    }
    EXPECT_FALSE(cells.count("D3"));  // empty cells stay blank

    // Columns are fitted to their longest cell.
    pugi::xml_document sheet;
    sheet.load_string(Unzip(Path("out.xlsx"), "xl/worksheets/sheet1.xml").c_str());
    auto col = sheet.child("worksheet").child("cols").find_child_by_attribute("col", "min", "4");
    // "Café & <tea>": 12 characters (the sheet adds the cell padding).
    EXPECT_GE(col.attribute("width").as_double(), FittedColumnWidth(12));
    EXPECT_LT(col.attribute("width").as_double(), FittedColumnWidth(12) + 1.0);
}

// An export killed while it wrote leaves its temporary file beside the
// file; the next export into that folder removes it, whichever writer
// fills the file (the workbook's writer opens it by its name), and leaves
// none of its own.
TEST_F(exporter_ExportWriter, AnExportRemovesTheTemporaryFileAKilledExportLeft) {
    const ExportGrid grid = MakeGrid({"Ref"}, {{"1"}});
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path&)> write;
    } writers[] = {
        {"out.csv", [&grid](const std::filesystem::path& path) { WriteDelimitedText(grid, path, ','); }},
        {"out.xlsx", [&grid](const std::filesystem::path& path) { WriteWorkbook(grid, path); }},
    };
    for (const auto& writer : writers) {
        const std::filesystem::path file = Path(writer.name);
        const std::filesystem::path left = platform::LeaveTemporary(file, platform::GoneProcess(), 3);
        writer.write(file);
        EXPECT_FALSE(std::filesystem::exists(left)) << writer.name;
        EXPECT_TRUE(platform::FileExists(file)) << writer.name;
        for (const auto& entry : std::filesystem::directory_iterator(home_.Path())) {
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
        }
    }
}

// What Excel and LibreOffice make of a stored text: "_xHHHH_" is the
// character HHHH ("_x005F_" the underscore).
std::string AsReadBack(const std::string& stored) {
    std::string text;
    for (std::size_t at = 0; at < stored.size(); ++at) {
        if (at + 7 <= stored.size() && stored[at] == '_' && stored[at + 1] == 'x' && stored[at + 6] == '_' &&
            std::all_of(stored.begin() + at + 2, stored.begin() + at + 6, [](char c) { return std::isxdigit(c); })) {
            const unsigned code = std::stoul(stored.substr(at + 2, 4), nullptr, 16);
            if (code < 0x80) {
                text += static_cast<char>(code);
                at += 6;
                continue;
            }
        }
        text += stored[at];
    }
    return text;
}

// The texts that look like the format's escape of a character, and a
// workbook of them beside numbers.
const std::vector<std::string> kEscapeLikeTexts = {"x_x000D_y", "_x0041_", "__x1234__", "_x0041_x0042_",
                                                   "_x005F_",   "_xABCG_", "a\rb",      "tab\tand\nline"};

class exporter_Workbook : public exporter_ExportWriter {
protected:
    void SetUp() override {
        for (const std::string& text : kEscapeLikeTexts) rows_.push_back({text, "12345.678"});
        rows_.push_back({"rate", "19.99"});
        rows_.push_back({"tiny", "0.0001234"});
        ExportGrid grid = MakeGrid({"Text", "Number"}, rows_);
        choices_.format = ExportFormat::Excel;
        choices_.openExcel = false;
        ui_.chosenFiles.push_back(Path("escapes.xlsx"));
        ASSERT_EQ(Export(grid), ExportOutcome::Written);
    }
    std::vector<ExportRow> rows_;
};

// Every text reads back as written, control characters as themselves; the
// number cells hold the value as held.
TEST_F(exporter_Workbook, TheSheetReadsBackAsWritten) {
    const auto cells = ReadSheet(Path("escapes.xlsx"));
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const std::string row = std::to_string(r + 2);
        EXPECT_EQ(AsReadBack(cells.at("A" + row).value), rows_[r][0]) << "A" << row;
        ASSERT_TRUE(cells.at("B" + row).number) << "B" << row;
        EXPECT_EQ(std::stod(cells.at("B" + row).value), std::stod(rows_[r][1])) << "B" << row;
    }
    EXPECT_EQ(cells.at("A2").value, "x_x005F_x000D_y");
}

// The number cells do not follow the process locale: a program started
// under a locale with a decimal comma still writes "12345.678", which every
// reader takes for the same number.
TEST_F(exporter_ExportWriter, AWorkbooksNumbersIgnoreTheProcessLocale) {
    ExportGrid grid = MakeGrid({"Text", "Number"}, {{"a", "12345.678"}, {"b", "-0.5"}});
    choices_.format = ExportFormat::Excel;
    choices_.openExcel = false;
    ui_.chosenFiles.push_back(Path("comma.xlsx"));
    {
        const platform::DecimalCommaLocale comma;
        if (!comma.Name()) GTEST_SKIP() << "no locale with a decimal comma is installed";
        ASSERT_EQ(Export(grid), ExportOutcome::Written) << comma.Name();
    }
    const auto cells = ReadSheet(Path("comma.xlsx"));
    EXPECT_EQ(cells.at("B2").value, "12345.678");
    EXPECT_EQ(cells.at("B3").value, "-0.5");
}

// LibreOffice, where it is installed, reads the workbook back as written.
TEST_F(exporter_Workbook, LibreOfficeReadsItBackAsWritten) {
    if (std::system("command -v soffice >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "LibreOffice (soffice) is not installed; the sheet XML is checked on its own";
    }
    const std::string convert = "cd '" + home_.Path().string() +
                                "' && soffice --headless --convert-to csv escapes.xlsx >/dev/null 2>&1";
    ASSERT_EQ(std::system(convert.c_str()), 0);
    const std::string csv = platform::ReadFileBytes(Path("escapes.csv"));
    for (const char* text : {"x_x000D_y", "_x0041_", "__x1234__", "_x0041_x0042_", "12345.678", "19.99"}) {
        EXPECT_NE(csv.find(text), std::string::npos) << text << "\n" << csv;
    }
}

TEST_F(exporter_ExportWriter, AWorkbookNamedAsOfOldIsWrittenUnderTheWorkbookName) {
    const struct {
        const char* chosen;
        const char* written;
    } names[] = {
        {"report.xls", "report.xlsx"}, {"REPORT.XLS", "REPORT.XLSX"}, {"report.xlsx", "report.xlsx"},
        {"report", "report"},          {"report.xls.csv", "report.xls.csv"}, {"old.xlsm", "old.xlsm"},
    };
    for (const auto& name : names) EXPECT_EQ(WorkbookFileName(name.chosen), name.written) << name.chosen;

    ExportGrid grid = MakeGrid({"Ref"}, {{"1"}});
    choices_.openExcel = false;
    choices_.format = ExportFormat::Excel;
    ui_.chosenFiles = {Path("report.xls")};
    ASSERT_EQ(Export(grid), ExportOutcome::Written);
    EXPECT_FALSE(platform::FileExists(Path("report.xls")));
    EXPECT_EQ(ReadSheet(Path("report.xlsx")).at("A2").value, "1");
    EXPECT_EQ(ui_.LastStatus(), "Written as " + Path("report.xlsx"));

    // The other formats keep the name as typed.
    choices_.format = ExportFormat::Csv;
    ui_.chosenFiles = {Path("report.xls")};
    ASSERT_EQ(Export(grid), ExportOutcome::Written);
    EXPECT_EQ(platform::ReadFileBytes(Path("report.xls")), "Ref\r\n1\r\n");
    EXPECT_EQ(ui_.LastStatus(), "Idle");
}

// A name with the extension of one of the three formats is written in the
// format it says, whichever was chosen, and that format becomes the chosen
// one (kept in the settings) and is named in the status bar.
TEST_F(exporter_ExportWriter, AFileIsWrittenInTheFormatItsNameSays) {
    ExportGrid grid = MakeGrid({"Ref", "Memo"}, {{"1", "a"}});
    choices_.openExcel = false;
    const struct {
        const char* name;
        ExportFormat format;
        const char* words;
    } names[] = {
        {"out.csv", ExportFormat::Csv, "comma text"},
        {"out.TAB", ExportFormat::Tab, "tab text"},
        {"out.xlsx", ExportFormat::Excel, "an Excel workbook"},
    };
    for (const ExportFormat chosen : {ExportFormat::Csv, ExportFormat::Tab, ExportFormat::Excel}) {
        for (const auto& name : names) {
            SCOPED_TRACE(std::string(name.name) + " with format " + std::to_string(int(chosen)));
            std::filesystem::remove(Path(name.name));
            choices_.format = chosen;
            ui_.chosenFiles = {Path(name.name)};
            ui_.dialogs.clear();
            const int saves = saves_;
            ASSERT_EQ(Export(grid), ExportOutcome::Written);
            ASSERT_EQ(ui_.dialogs.size(), 1u);
            EXPECT_EQ(ui_.dialogs[0].filter, ExportFileFilter(chosen)) << "the dialog offers the chosen format";
            EXPECT_EQ(choices_.format, name.format);
            switch (name.format) {
                case ExportFormat::Csv:
                    EXPECT_EQ(platform::ReadFileBytes(Path(name.name)), "Ref,Memo\r\n1,a\r\n");
                    break;
                case ExportFormat::Tab:
                    EXPECT_EQ(platform::ReadFileBytes(Path(name.name)), "Ref\tMemo\r\n1\ta\r\n");
                    break;
                case ExportFormat::Excel:
                    EXPECT_EQ(ReadSheet(Path(name.name)).at("B2").value, "a");
                    break;
            }
            if (chosen == name.format) {
                EXPECT_EQ(ui_.LastStatus(), "Idle");
                EXPECT_EQ(saves_, saves + 1);
            } else {
                EXPECT_EQ(ui_.LastStatus(), "Written as " + std::string(name.words) + ", as its name says: " +
                                                Path(name.name));
                EXPECT_EQ(saves_, saves + 2) << "the format the name chose is kept";
            }
        }
    }
    // Any other name is written in the chosen format.
    choices_.format = ExportFormat::Tab;
    ui_.chosenFiles = {Path("out.txt")};
    ASSERT_EQ(Export(grid), ExportOutcome::Written);
    EXPECT_EQ(platform::ReadFileBytes(Path("out.txt")), "Ref\tMemo\r\n1\ta\r\n");
    EXPECT_EQ(choices_.format, ExportFormat::Tab);
}

TEST_F(exporter_ExportWriter, TheDialogOpensInTheFolderOfTheLastExport) {
    ExportGrid grid = MakeGrid({"Ref"}, {{"1"}});
    choices_.openExcel = false;
    std::filesystem::create_directories(home_ / "exports");
    ui_.chosenFiles = {Path("exports/first.tab")};
    ASSERT_EQ(Export(grid), ExportOutcome::Written);
    ui_.chosenFiles = {Path("exports/first.tab"), ""};
    ui_.answers = {BoxAnswer::Cancel};  // not over the first
    ASSERT_EQ(Export(grid), ExportOutcome::Cancelled);
    ASSERT_EQ(ui_.dialogs.size(), 3u);
    EXPECT_EQ(ui_.dialogs[0].folder, folders_.documents.string());  // the first export
    EXPECT_EQ(ui_.dialogs[1].folder, Path("exports"));
    EXPECT_EQ(ui_.dialogs[2].folder, Path("exports"));  // back where the name was chosen

    // An unattended export is no choice of the user's: the folder stays.
    options_.AutoRunMode = true;
    options_.OutputFileName = Path("auto.tab");
    ASSERT_EQ(Export(grid), ExportOutcome::Written);
    EXPECT_EQ(ChooserFolder(store_, folders_, FileChooser::Export), home_ / "exports");
}

TEST_F(exporter_ExportWriter, AnExistingFileIsOverwrittenOnlyAfterAsking) {
    platform::WriteFileAtomically(Path("out.tab"), "old");
    ExportGrid grid = MakeGrid({"Ref"}, {{"1"}});
    choices_.openExcel = false;
    // Cancel brings the dialog back with an empty name; cancelling it ends.
    ui_.chosenFiles = {Path("out.tab"), ""};
    ui_.answers = {BoxAnswer::Cancel};
    EXPECT_EQ(Export(grid), ExportOutcome::Cancelled);
    EXPECT_EQ(platform::ReadFileBytes(Path("out.tab")), "old");
    ASSERT_EQ(ui_.dialogs.size(), 2u);
    EXPECT_EQ(ui_.dialogs[1].fileName, "");
    EXPECT_EQ(ui_.boxes.at(0).text, "Overwrite existing file?\r\n\r\n" + Path("out.tab"));
    EXPECT_EQ(saves_, 2);  // before each dialog
    EXPECT_EQ(ui_.LastStatus(), "Idle");
    EXPECT_EQ(LastExport(), "");

    ui_.chosenFiles = {Path("out.tab")};
    ui_.answers = {BoxAnswer::Ok};
    EXPECT_EQ(Export(grid), ExportOutcome::Written);
    EXPECT_EQ(platform::ReadFileBytes(Path("out.tab")), "Ref\r\n1\r\n");
    // The start of the retrieval, not the time of the export.
    EXPECT_EQ(LastExport(), "2012-02-01T09:00:00");
    EXPECT_EQ(choices_.lastExportText, "2012-02-01T09:00:00");
    EXPECT_TRUE(choices_.FilterEnabled(FilterOption::SinceLastExport));

    // A grid that no completed retrieval filled records nothing.
    store_.Set("Settings", "FilterLastDate Invoice", "");
    options_.RetrievalStart.reset();
    ui_.chosenFiles = {Path("out.tab")};
    ui_.answers = {BoxAnswer::Ok};
    EXPECT_EQ(Export(grid), ExportOutcome::Written);
    EXPECT_EQ(LastExport(), "");
}

TEST_F(exporter_ExportWriter, UnattendedRunsAskNothingAndNeedAFileName) {
    options_.AutoRunMode = true;
    ExportGrid grid = MakeGrid({"Memo"}, {{"one\ntwo"}});
    EXPECT_EQ(Export(grid), ExportOutcome::Cancelled);  // no "FILENAME": nothing written
    EXPECT_TRUE(ui_.dialogs.empty());

    platform::WriteFileAtomically(Path("auto.tab"), "old");
    options_.OutputFileName = Path("auto.tab");
    options_.NoCrLf = true;
    options_.NoExcel = true;
    EXPECT_EQ(Export(grid), ExportOutcome::Written);
    EXPECT_EQ(platform::ReadFileBytes(Path("auto.tab")), "Memo\r\none two\r\n");
    EXPECT_EQ(grid.Cell(1, 0), "one two");  // the grid keeps the blank
    EXPECT_TRUE(ui_.boxes.empty());
    EXPECT_TRUE(ui_.dialogs.empty());
    EXPECT_TRUE(opener_.opened.empty());
}

TEST_F(exporter_ExportWriter, AFailedWriteRecordsNothingAFailedOpenerStillRecords) {
    ExportGrid grid = MakeGrid({"Ref"}, {{"1"}});
    ui_.chosenFiles.push_back(Path("no such folder/out.tab"));
    EXPECT_EQ(Export(grid), ExportOutcome::Failed);
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].title, "Error in frmMain: Sub cmdExportTxns_Click");
    EXPECT_NE(ui_.boxes[0].text.find("out.tab"), std::string::npos);
    EXPECT_TRUE(opener_.opened.empty());
    EXPECT_EQ(LastExport(), "");

    class BrokenOpener : public FileOpener {
    public:
        void Open(const std::filesystem::path&) override {
            throw quadrel::Error(quadrel::platform_errors::kFileNotFound, "FileOpener", "no xdg-open");
        }
    } broken;
    ExportWriter writer(ui_, broken, store_, folders_);
    ui_.chosenFiles.push_back(Path("out.tab"));
    EXPECT_EQ(writer.Export(grid, choices_, options_, {}), ExportOutcome::OpenFailed);
    EXPECT_TRUE(platform::FileExists(Path("out.tab")));
    EXPECT_NE(ui_.boxes.back().text.find("no xdg-open"), std::string::npos);
    // The file was written: the next "Since Last Export" starts from it.
    EXPECT_EQ(LastExport(), "2012-02-01T09:00:00");
}

}  // namespace
}  // namespace tessaly
