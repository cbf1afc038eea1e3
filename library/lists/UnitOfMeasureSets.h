// The unit-of-measure sets of the company: each set has a type, a base unit
// and the units related to it by a conversion ratio (uomRelatedUnit, in
// the set's uomRelatedUnits). The list is read-only: sets are loaded by the
// list queries, never added, changed, deleted or committed. The company
// root makes its collection on the first read and never files it in Lists
// or makes it a master; its list type is none (0). Two callers count on
// the status queries: the company preferences (units of measure are on
// when GetAll finds a set) and the exporter's start-up (the unit column
// when GetActive finds one). Both rely on a query emptying the collection
// before it sends, on no set found being no failure, and on a refusal
// being an entry in Errors, not a raise.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "library/engine/ListCollection.h"
#include "library/engine/ListObject.h"
#include "platform/collections/KeyedCollection.h"

namespace quadrel {

// One unit related to a set's base unit; the library fills it from the
// record and never checks it.
class uomRelatedUnit {
public:
    std::string Name;
    std::string Abbreviation;
    double ConversionRatio = 0;

private:
    friend struct UnitOfMeasureSetRows;
    // The children of a RelatedUnit element.
    void ParseRelatedUnit(platform::XmlNode node);
};

// The related units of one set, in the order they were added; reached by
// 1-based position (or by a key, which the library never gives).
class uomRelatedUnits {
public:
    using Entry = std::shared_ptr<uomRelatedUnit>;

    void Clear() noexcept { units_.Clear(); }
    // A new empty unit, appended.
    Entry Add();
    // Appends `unit`; returns the count.
    long AddObject(Entry unit);
    // The list's subscript error for an unknown position or key.
    const Entry& Item(long position) const { return units_.Item(position); }
    const Entry& Item(std::string_view key) const { return units_.Item(key); }
    long Count() const noexcept { return units_.Count(); }
    void Remove(long position) { units_.Remove(position); }
    void Remove(std::string_view key) { units_.Remove(key); }

    auto begin() const { return units_.begin(); }
    auto end() const { return units_.end(); }

private:
    platform::KeyedCollection<Entry> units_;
};

class UnitOfMeasureSet final : public ListObject<UnitOfMeasureSet> {
public:
    static constexpr ListDescriptor kDescriptor{
        .kind = "UnitOfMeasureSet",
        .class_name = "UnitOfMeasureSet",
        .collection_context = "UnitOfMeasureSet",
        .object_context = "UnitOfMeasureSet",
        .mirror_table = "UnitOfMeasureSet",
        .registry_key = "",
        .object_type = ywObjectTypeUnitOfMeasureSet,
        .list_type = 0,
        .shape = ListShape::Flat,
        .name_limit = 31,
        .name_too_long = ErrorId::NameTooLong,
        .setters = SetterRule::Direct,
        .modify_refusal = "XMLModify not allowed",
        .list_object_modify_refusal = "XMLModify not allowed",
        .commit_family = CommitFamily::ReadOnly,
        .response_form = CommitResponseForm::Base,
    };
    static std::span<const Field<UnitOfMeasureSet>> Fields();

    // A set made here, not read from a record, is in none of the three
    // states (0) until it parses one.
    UnitOfMeasureSet();

    const std::string& UnitOfMeasureType() const noexcept { return unit_of_measure_type_; }
    const std::string& BaseUnitName() const noexcept { return base_unit_name_; }
    const std::string& BaseUnitAbbreviation() const noexcept { return base_unit_abbreviation_; }
    // The related units, in record order; never null (an empty list is made
    // when none is held). A caller may put another list in its place.
    std::shared_ptr<uomRelatedUnits> RelatedUnits();
    void SetRelatedUnits(std::shared_ptr<uomRelatedUnits> units) { related_units_ = std::move(units); }

private:
    friend struct UnitOfMeasureSetRows;

    std::string unit_of_measure_type_;
    std::string base_unit_name_;
    std::string base_unit_abbreviation_;
    std::shared_ptr<uomRelatedUnits> related_units_;
};

class UnitOfMeasureSets final : public ListCollection<UnitOfMeasureSet> {
public:
    // Nothing to commit: Commit sends nothing and answers 0.
    std::int32_t Commit() override { return 0; }

    // Whether the company keeps a set, active or not (units of measure are
    // on). The first call loads the whole list (GetAll) and its answer
    // stands until a caller's query reloads the list; the call after that
    // loads it again. A refused load answers false and is not kept.
    bool CompanyHasSets();

    // What the list has not: it never adds, deletes or commits.
    Pointer Add(std::string, bool) = delete;
    std::int32_t Delete(std::string_view, bool) = delete;
    std::int32_t Commit(std::shared_ptr<yxListObject>) = delete;
    std::int32_t Commit2() = delete;

protected:
    void LoadFromQueryRs(platform::XmlNode response) override;

private:
    std::optional<bool> has_sets_;  // the answer of the last load CompanyHasSets made
    bool loading_for_answer_ = false;
};

}  // namespace quadrel
