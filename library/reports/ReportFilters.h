// The filters that narrow a report: to chosen accounts, names (entities),
// items, classes and transaction types.
//
// A report holds one filter of each kind (rptFilters). The four list
// filters share one shape: a type that selects a whole kind of the list
// (accounts, names and items only), or the list ids and full names to
// include, each with its sub-entries when WithChildren is set. The filters
// keep what the caller gives; nothing is looked up in the company's lists.
// The report's request writer writes them in the order account, entity,
// item, class, transaction types, and a saved request reads them back.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "library/framework/Catalogue.h"
#include "library/framework/IdList.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel {

class xmlBldr;

// What tells the four list filters apart.
struct ReportListFilterKind {
    std::string_view request_element;  // "ReportAccountFilter"
    std::string_view type_element;     // "AccountTypeFilter"; empty: the filter has no type
};

// Ids and full names of a list, with or without their sub-entries.
class rptListFilter {
public:
    explicit rptListFilter(const ReportListFilterKind& kind) : kind_(&kind) {}
    virtual ~rptListFilter() = default;

    const std::shared_ptr<yxIdList>& ListIds() const noexcept { return list_ids_; }
    void SetListIds(std::shared_ptr<yxIdList> ids) { list_ids_ = ids ? std::move(ids) : std::make_shared<yxIdList>(); }
    const std::shared_ptr<yxIdList>& FullNames() const noexcept { return full_names_; }
    void SetFullNames(std::shared_ptr<yxIdList> names) {
        full_names_ = names ? std::move(names) : std::make_shared<yxIdList>();
    }
    bool WithChildren() const noexcept { return with_children_; }
    void SetWithChildren(bool with_children) noexcept { with_children_ = with_children; }

    // Reads the filter's request element back, adding to what it holds.
    void FromDom(platform::XmlNode filter);
    // True when the filter selects anything (names, ids or a type), so that
    // a request writes it.
    virtual bool Selects() const noexcept { return list_ids_->Count() > 0 || full_names_->Count() > 0; }

protected:
    friend class rptFilters;
    friend class Report;
    friend class ReportFilterAccess;
    // Empties the filter; writes its request element (nothing when it
    // selects nothing). With WithChildren, a second name or a second id
    // raises 0x80040640 before anything is written.
    virtual void Clear();
    virtual void Write(xmlBldr& builder) const;

    // The filter's type element when `element` names it (typed filters).
    virtual bool ReadTypeElement(std::string_view, std::string_view) { return false; }

    const ReportListFilterKind* kind_;

private:
    std::shared_ptr<yxIdList> list_ids_ = std::make_shared<yxIdList>();
    std::shared_ptr<yxIdList> full_names_ = std::make_shared<yxIdList>();
    bool with_children_ = false;
};

// A list filter that may instead select a whole kind of the list.
class rptTypedListFilter : public rptListFilter {
public:
    using rptListFilter::rptListFilter;
    // A type code (0: none). When set, only the type is sent.
    std::int32_t TypeFilter() const noexcept { return type_filter_; }
    void SetTypeFilter(std::int32_t code) noexcept { type_filter_ = code; }

    bool Selects() const noexcept override { return type_filter_ != 0 || rptListFilter::Selects(); }

protected:
    friend class rptFilters;
    friend class Report;
    void Clear() override;
    void Write(xmlBldr& builder) const override;

    // The type's qbXML text, and the code of a text read back.
    virtual std::string TypeText(std::int32_t code) const = 0;
    virtual std::int32_t TypeCode(std::string_view text) const = 0;
    bool ReadTypeElement(std::string_view element, std::string_view text) override;

private:
    std::int32_t type_filter_ = 0;
};

// Accounts; the type is a report account filter (catalogue enumeration 44,
// 26 "NonPosting").
class rptAccountFilter final : public rptTypedListFilter {
public:
    rptAccountFilter();

protected:
    std::string TypeText(std::int32_t code) const override;
    std::int32_t TypeCode(std::string_view text) const override;
};

// Names; the type is an entity type (1 Customer ... 4 Vendor).
class rptEntityFilter final : public rptTypedListFilter {
public:
    rptEntityFilter();

protected:
    std::string TypeText(std::int32_t code) const override;
    std::int32_t TypeCode(std::string_view text) const override;
};

// Items; the type is an item type (qbEnumItemType), written as QuickBooks'
// item type filter names it (11 "Assembly", 9 "SalesTax"). Item types the
// filter has no name for (subtotals, groups, sales-tax groups) raise
// 0x800403EF.
class rptItemFilter final : public rptTypedListFilter {
public:
    rptItemFilter();

protected:
    std::string TypeText(std::int32_t code) const override;
    std::int32_t TypeCode(std::string_view text) const override;
};

// Classes: ids and names only.
class rptClassFilter final : public rptListFilter {
public:
    rptClassFilter();
};

// Transaction types (qbEnumTxnType codes, catalogue enumeration 33), kept in
// the order added, duplicates included.
class rptTxnTypeFilter {
public:
    void Clear() noexcept { codes_.clear(); }
    void Add(std::int32_t txn_type) { codes_.push_back(txn_type); }
    // The code at a 1-based position; the platform's subscript error outside.
    std::int32_t Item(long position) const;
    long Count() const noexcept { return static_cast<long>(codes_.size()); }
    void Remove(long position);
    // Reads a ReportTxnTypeFilter element back, appending its types.
    void FromDom(platform::XmlNode filter);

private:
    friend class Report;
    // ReportTxnTypeFilter with one TxnTypeFilter per code; nothing when
    // empty.
    void Write(xmlBldr& builder) const;

    std::vector<std::int32_t> codes_;
};

// The five filters of a report.
class rptFilters {
public:
    std::shared_ptr<rptAccountFilter> AccountFilter();
    void SetAccountFilter(std::shared_ptr<rptAccountFilter> filter) { account_ = std::move(filter); }
    std::shared_ptr<rptEntityFilter> EntityFilter();
    void SetEntityFilter(std::shared_ptr<rptEntityFilter> filter) { entity_ = std::move(filter); }
    std::shared_ptr<rptItemFilter> ItemFilter();
    void SetItemFilter(std::shared_ptr<rptItemFilter> filter) { item_ = std::move(filter); }
    std::shared_ptr<rptTxnTypeFilter> TxnTypes();
    void SetTxnTypes(std::shared_ptr<rptTxnTypeFilter> filter) { txn_types_ = std::move(filter); }
    std::shared_ptr<rptClassFilter> ClassFilter();
    void SetClassFilter(std::shared_ptr<rptClassFilter> filter) { class_ = std::move(filter); }

    // Every filter emptied: no names, ids or types, WithChildren off.
    void Clear();

private:
    std::shared_ptr<rptAccountFilter> account_;
    std::shared_ptr<rptEntityFilter> entity_;
    std::shared_ptr<rptItemFilter> item_;
    std::shared_ptr<rptTxnTypeFilter> txn_types_;
    std::shared_ptr<rptClassFilter> class_;
};

}  // namespace quadrel
