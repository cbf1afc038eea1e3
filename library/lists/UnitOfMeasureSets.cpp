// The field table of the UnitOfMeasureSet record with its base unit and
// related units.
#include "library/lists/UnitOfMeasureSets.h"

#include <array>

#include "library/framework/Convert.h"
#include "library/qbxml/xmlBldr.h"

namespace quadrel {

// --- uomRelatedUnit, uomRelatedUnits -------------------------------------------------

void uomRelatedUnit::ParseRelatedUnit(platform::XmlNode node) {
    for (platform::XmlNode child : node.ChildNodes()) {
        const std::string_view name = child.BaseName();
        if (name == "Name") {
            Name = child.Text();
        } else if (name == "Abbreviation") {
            Abbreviation = child.Text();
        } else if (name == "ConversionRatio") {
            ConversionRatio = ParseQbNumber(child.Text());
        }
    }
}

uomRelatedUnits::Entry uomRelatedUnits::Add() {
    auto unit = std::make_shared<uomRelatedUnit>();
    units_.Add(unit);
    return unit;
}

long uomRelatedUnits::AddObject(Entry unit) {
    units_.Add(std::move(unit));
    return units_.Count();
}

// --- UnitOfMeasureSet ------------------------------------------------------------------

// The rows of the record, with the readers of its base unit and related
// units and the writer of its FullName.
struct UnitOfMeasureSetRows {
    using U = UnitOfMeasureSet;

    static void ReadBaseUnit(U& set, platform::XmlNode node) {
        for (platform::XmlNode child : node.ChildNodes()) {
            if (child.BaseName() == "Name") set.base_unit_name_ = child.Text();
            if (child.BaseName() == "Abbreviation") set.base_unit_abbreviation_ = child.Text();
        }
    }
    static void ClearBaseUnit(U& set) {
        set.base_unit_name_.clear();
        set.base_unit_abbreviation_.clear();
    }
    // Appended to the units read before from the same record; a re-read
    // of the set empties them first (ClearRelatedUnits).
    static void ReadRelatedUnit(U& set, platform::XmlNode node) {
        auto unit = std::make_shared<uomRelatedUnit>();
        unit->ParseRelatedUnit(node);
        set.RelatedUnits()->AddObject(std::move(unit));
    }
    static void ClearRelatedUnits(U& set) { set.RelatedUnits()->Clear(); }
    static void WriteNothing(const U&, xmlBldr&, std::string_view, Body) {}
    static void ReadNothing(U&, platform::XmlNode) {}
    static void WriteFullName(const U& set, xmlBldr& builder, std::string_view element, Body body) {
        if (body == kRet) builder.CreateElement(element, set.FullName());
    }

    static constexpr FieldCodec<U> kBaseUnit{&ReadBaseUnit, &WriteNothing, &ClearBaseUnit};
    static constexpr FieldCodec<U> kRelatedUnit{&ReadRelatedUnit, &WriteNothing, &ClearRelatedUnits};
    static constexpr FieldCodec<U> kFullName{&ReadNothing, &WriteFullName};

    // The type and the units are read, not written back: the record holds
    // the set's names and flag only. A DefaultUnit element is passed over.
    static constexpr std::array<Field<U>, 11> kRows = {{
        U::ListIDRow<U>(),
        U::TimeCreatedRow<U>(),
        U::TimeModifiedRow<U>(),
        U::EditSequenceRow<U>(),
        U::NameRow<U>(),
        {"FullName", &kFullName, kRet},
        U::IsActiveRow<U>(FlagText::TrueFalse),
        U::UserDataRow<U>(),
        {"UnitOfMeasureType", &U::unit_of_measure_type_, kParse},
        {"BaseUnit", &kBaseUnit, kParse},
        {"RelatedUnit", &kRelatedUnit, kParse},
    }};
};

std::span<const Field<UnitOfMeasureSet>> UnitOfMeasureSet::Fields() { return UnitOfMeasureSetRows::kRows; }

UnitOfMeasureSet::UnitOfMeasureSet() { SetObjectState(static_cast<ywEnumObjectState>(0)); }

std::shared_ptr<uomRelatedUnits> UnitOfMeasureSet::RelatedUnits() {
    if (!related_units_) related_units_ = std::make_shared<uomRelatedUnits>();
    return related_units_;
}

// --- UnitOfMeasureSets -----------------------------------------------------------------

bool UnitOfMeasureSets::CompanyHasSets() {
    if (has_sets_) return *has_sets_;
    struct Loading {
        bool& flag;
        explicit Loading(bool& f) : flag(f) { flag = true; }
        ~Loading() { flag = false; }
    } loading(loading_for_answer_);
    const bool found = GetAll(0, {}) > 0;
    if (Errors()->Count() == 0) has_sets_ = found;
    return found;
}

void UnitOfMeasureSets::LoadFromQueryRs(platform::XmlNode response) {
    ListCollection::LoadFromQueryRs(response);
    if (!loading_for_answer_) has_sets_.reset();
}

}  // namespace quadrel
