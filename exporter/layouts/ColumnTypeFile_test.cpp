// The shipped column-type file: that it is the one the tables make, that
// its lines have the file's form, and that it types every column a layout
// can show.
#include "exporter/layouts/ColumnTypeFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "exporter/layouts/GridLayout.h"
#include "exporter/layouts/LayoutCatalogue.h"
#include "platform/text/CaseFold.h"

namespace tessaly::layouts {
namespace {

// Binary mode keeps each CR LF as it is on disk, which the exact comparison needs. A file that
// cannot be opened gives an empty string, which the caller tests for.
std::string ShippedFile() {
    std::ifstream in(std::string(QUADREL_SOURCE_DIR) + "/samples/fields.tsy", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The code stays text so that a test can check its exact spelling before converting it.
struct Line {
    std::string type, title, code;
};

// The lines of the text, cut at CR LF, each cut at "," into its fields.
std::vector<Line> Lines(const std::string& text) {
    std::vector<Line> lines;
    std::size_t start = 0;
    // Each pass resumes two characters past the line's CR LF. For "A,B,0\r\n" the commas are at 1
    // and 3 and start ends at 7, the text's size; an unterminated tail would leave start short of
    // it.
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string line = text.substr(start, end - start);
        const std::size_t first = line.find(',');
        // With no comma at all, first is npos and first + 1 wraps to 0, so this search fails too
        // and the check on second covers both cases.
        const std::size_t second = line.find(',', first + 1);
        EXPECT_NE(second, std::string::npos) << line;
        EXPECT_EQ(line.find(',', second + 1), std::string::npos) << line;
        lines.push_back({line.substr(0, first), line.substr(first + 1, second - first - 1),
                         line.substr(second + 1)});
    }
    EXPECT_EQ(start, text.size()) << "the last line ends with CR LF";
    return lines;
}

TEST(ColumnTypeFileTest, ShippedFileIsTheOneTheTablesMake) {
    const std::string shipped = ShippedFile();
    // Stops here on an empty result, so a missing file is reported as such and not as a difference
    // from the tables.
    ASSERT_FALSE(shipped.empty()) << "samples/fields.tsy is missing";
    EXPECT_EQ(shipped, ColumnTypeFileText())
        << "samples/fields.tsy differs from the layout tables; build update-fields-tsy";
}

// Covers both sides of the match: other letter case still counts, but an added space ("Balance
// Remaining") or a missing prefix ("ExpLine Amount" against "TxnExpLine Amount") does not.
TEST(ColumnTypeFileTest, AmountColumnsAreNumbers) {
    EXPECT_EQ(ShippedColumnType("SubTotal"), kNumberType);
    EXPECT_EQ(ShippedColumnType("TxnItemLine Amount"), kNumberType);
    EXPECT_EQ(ShippedColumnType("Applied to Invoice Amount"), kNumberType);
    EXPECT_EQ(ShippedColumnType("Applied to Invoice Disc Amount"), kNumberType);
    EXPECT_EQ(ShippedColumnType("BalanceRemaining"), kNumberType);
    EXPECT_EQ(ShippedColumnType("Balance Remaining"), kNoParticularType);
    EXPECT_EQ(ShippedColumnType("ExpLine Amount"), kNoParticularType);
    EXPECT_EQ(ShippedColumnType("Amount"), kNoParticularType);
    EXPECT_EQ(ShippedColumnType(""), kNoParticularType);
}

TEST(ColumnTypeFileTest, FileFollowsTheListAndTypesEveryColumn) {
    const std::vector<Line> lines = Lines(ColumnTypeFileText());
    ASSERT_LT(lines.size(), 5001u);  // the table's capacity

    // The types appear in list order, each in one run of lines.
    std::vector<std::string> order;
    std::map<std::string, std::map<std::string, int>> codes;  // type -> folded title -> code
    for (const Line& line : lines) {
        ASSERT_FALSE(line.type.empty());
        // A type is added only when it differs from the line before, so a type split into two runs
        // appears twice in order and fails the comparison with the catalogue.
        if (order.empty() || order.back() != line.type) order.push_back(line.type);
        // Checked before std::stoi below, which would throw on text that is not a number.
        ASSERT_TRUE(line.code == "0" || line.code == "5") << line.title;
        // Folded titles are the keys, so two spellings differing only in case count as a
        // duplicate, and emplace then reports false.
        EXPECT_TRUE(codes[line.type].emplace(platform::FoldCase(line.title), std::stoi(line.code))
                        .second)
            << line.type << ": \"" << line.title << "\" twice";
    }
    std::vector<std::string> listOrder;
    for (const ExportLayout& entry : Catalogue()) listOrder.emplace_back(entry.exportType);
    EXPECT_EQ(order, listOrder);
    EXPECT_EQ(codes["Journal Report"].count(""), 1u);  // the empty first column
    // operator[] adds a missing title with code 0, so an absent line fails here just as a wrong
    // code does.
    EXPECT_EQ(codes["Invoice"][platform::FoldCase("SubTotal")], kNumberType);
    EXPECT_EQ(codes["Orrinth Bill"][platform::FoldCase("TxnExpLine Amount")], kNumberType);

    // Every column of every variant, custom and user columns aside, has its line.
    const ColumnTypeLookup lookup = [&codes](std::string_view type,
                                             std::string_view key) -> std::optional<int> {
        // A type without lines gets an empty map here, so the search below ends in nullopt.
        const auto& titles = codes[std::string(type)];
        const auto found = titles.find(platform::FoldCase(key));
        if (found == titles.end()) return std::nullopt;
        return found->second;
    };
    for (const ExportLayout& entry : Catalogue()) {
        // Two line settings and two editions give four layouts per type, reaching columns that
        // depend on lines or on a non-US edition.
        for (bool suppress : {false, true}) {
            for (const LayoutEdition& edition :
                 {LayoutEdition{"13.0", 13.0, "US"}, LayoutEdition{"CA3.0", 3.0, "CA"}}) {
                LayoutContext context;
                context.exportType = std::string(entry.exportType);
                context.suppressLines = suppress;
                context.edition = edition;
                // Options are switched on together so that columns depending on them, such as
                // "Currency", are checked too.
                context.multiCurrency = context.unitsOfMeasure = context.inventorySites = true;
                context.showEmail = context.showTemplate = context.showCustomerMessage = true;
                const GridLayout layout = LayOutGrid(context, lookup);
                for (const LayoutColumn& column : layout.columns) {
                    // Must hold before dataType is dereferenced below; an empty one means the
                    // column got no type through the lookup.
                    ASSERT_TRUE(column.dataType.has_value())
                        << entry.exportType << ": \"" << column.title << "\"";
                    EXPECT_EQ(*column.dataType, ShippedColumnType(column.title));
                }
            }
        }
    }
}

}  // namespace
}  // namespace tessaly::layouts
