// A company made, at test time, of the records real QuickBooks answers
// hold: the answers of the folder of real qbXML traffic
// (QUADREL_REALDATA_DIR, which CTest sets), nothing of which is kept in
// the tree.
//
// The company is a QuickBooks Enterprise 24 host (qbXML 13.0, US) with the
// company record and preferences of the small US test company, the
// `...Ret` records of the answers as they stand, and a list record for
// every entry their references name that the answers do not hold
// themselves: of the first kind the reference element may name (a sub-entry
// of the kind of its parent), with the ListID and the name the reference
// gives and, for a sub-entry, its parent, made the same way when no
// reference names it (with an id of the host's making).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qbsandbox::testing {

// Intuit's Rock Castle Construction sample file as QuickBooks Enterprise 24
// answered two queries of it: 11 bills with their lines, and 21 service and
// 5 inventory items.
inline constexpr std::string_view kRockCastleBills = "qbmcp-BillQueryRs-rockcastle-lines.xml";
inline constexpr std::string_view kRockCastleItems = "qbmcp-ItemQueryRs-rockcastle-service-inventory.xml";

// A real answer of the folder's responses/ ("qbmcp-...xml").
std::filesystem::path RealAnswer(std::string_view name);
// Why the answers cannot be read here: empty when each of them is a file.
std::string RealAnswersMissing(const std::vector<std::string_view>& answers);

// The text of a company file made of the records of `answers`.
std::string CompanyOfRealAnswers(const std::vector<std::string_view>& answers);

}  // namespace qbsandbox::testing

// Skips a test that needs these real answers when they are missing.
#define QBSANDBOX_REQUIRE_REAL_ANSWERS(...)                                                              \
    if (const std::string missing = ::qbsandbox::testing::RealAnswersMissing({__VA_ARGS__}); !missing.empty()) \
    GTEST_SKIP() << missing
