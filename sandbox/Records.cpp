// Record building for adds and modifies.
#include "sandbox/Records.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <unordered_set>

#include "platform/text/CaseFold.h"
#include "platform/text/TextLines.h"
#include "sandbox/Dates.h"
#include "sandbox/Lines.h"
#include "sandbox/MessageCheck.h"
#include "sandbox/SalesTax.h"
#include "sandbox/XmlText.h"

namespace qbsandbox {
namespace {

// The items' one list, where an item reference's ListID is looked up.
std::size_t ItemList() {
    static const std::size_t list = ListOfNameSpace("Item");
    return list;
}

// The item a reference names (by ListID, else by FullName).
Record* ReferencedItem(const Company& company, pugi::xml_node ref) {
    if (!ref) return nullptr;
    Record* item = nullptr;
    if (std::string_view id = ChildText(ref, "ListID"); !id.empty()) item = company.FindInList(ItemList(), id);
    if (item == nullptr) item = company.FindByName("Item", ChildText(ref, "FullName"));
    return item;
}

// The first line (or custom field) of a record: what its header stands before.
pugi::xml_node FirstLineOf(const KindInfo& kind, pugi::xml_node record) {
    for (pugi::xml_node child : record.children()) {
        if (kind.LineByRet(child.name()) != nullptr || std::string_view(child.name()) == "DataExtRet") return child;
    }
    return {};
}

// The line rows that may stand under `parent` of a record of `kind`.
std::vector<const LineInfo*> LinesUnder(const KindInfo& kind, const LineInfo* parentLine) {
    if (parentLine == nullptr) return kind.lines;
    if (parentLine->child.empty()) return {};
    if (const LineInfo* child = LineInfoByRet(parentLine->child)) return {child};
    return {};
}

const LineInfo* ByAdd(const std::vector<const LineInfo*>& lines, std::string_view name) {
    for (const LineInfo* line : lines) {
        if (line->add == name) return line;
    }
    return nullptr;
}

std::vector<const LineInfo*> ByMod(const std::vector<const LineInfo*>& lines, std::string_view name) {
    std::vector<const LineInfo*> found;
    for (const LineInfo* line : lines) {
        if (line->mod == name) found.push_back(line);
    }
    return found;
}

const LineInfo* ByRet(const std::vector<const LineInfo*>& lines, std::string_view name) {
    for (const LineInfo* line : lines) {
        if (line->ret == name) return line;
    }
    return nullptr;
}

// How QuickBooks starts a value of a new line (of an add, or one a modify
// adds) that the request does not give: a fixed text, or the description
// its item has for the form's side: a sales form's line takes the item's
// sales description, a purchase form's its purchase description, a group
// line its group's. Every row's element is one of the line's in Intuit's
// definitions of its Ret.
enum class LineStart { Text, ItemDescription };

struct LineStartingValue {
    std::string_view line, element;
    LineStart rule;
    // Text: the text; ItemDescription: "Sales" or "Purchase".
    std::string_view value;
};

// A sales order's line starts with nothing invoiced and open, a purchase
// order's with nothing received and open (as QuickBooks' answers show).
constexpr LineStartingValue kLineStartingValues[] = {
    {"InvoiceLineRet", "Desc", LineStart::ItemDescription, "Sales"},
    {"InvoiceLineGroupRet", "Desc", LineStart::ItemDescription, "Sales"},
    {"SalesReceiptLineRet", "Desc", LineStart::ItemDescription, "Sales"},
    {"SalesReceiptLineGroupRet", "Desc", LineStart::ItemDescription, "Sales"},
    {"CreditMemoLineRet", "Desc", LineStart::ItemDescription, "Sales"},
    {"CreditMemoLineGroupRet", "Desc", LineStart::ItemDescription, "Sales"},
    {"EstimateLineRet", "Desc", LineStart::ItemDescription, "Sales"},
    {"EstimateLineGroupRet", "Desc", LineStart::ItemDescription, "Sales"},
    {"SalesOrderLineRet", "Desc", LineStart::ItemDescription, "Sales"},
    {"SalesOrderLineRet", "Invoiced", LineStart::Text, "0"},
    {"SalesOrderLineRet", "IsManuallyClosed", LineStart::Text, "false"},
    {"SalesOrderLineGroupRet", "Desc", LineStart::ItemDescription, "Sales"},
    {"PurchaseOrderLineRet", "Desc", LineStart::ItemDescription, "Purchase"},
    {"PurchaseOrderLineRet", "ReceivedQuantity", LineStart::Text, "0"},
    {"PurchaseOrderLineRet", "IsManuallyClosed", LineStart::Text, "false"},
    {"PurchaseOrderLineGroupRet", "Desc", LineStart::ItemDescription, "Purchase"},
    {"ItemLineRet", "Desc", LineStart::ItemDescription, "Purchase"},
    {"ItemGroupLineRet", "Desc", LineStart::ItemDescription, "Purchase"},
};

// The description an item has for one side of a form, "Sales" or
// "Purchase": one for both sides (SalesOrPurchase, a group's, a discount's
// ...), else the side's own.
std::string_view ItemDescription(const Record& item, std::string_view side) {
    const bool sales = side == "Sales";
    const pugi::xml_node node = item.node;
    if (pugi::xml_node both = node.child("SalesOrPurchase")) return ChildText(both, "Desc");
    if (pugi::xml_node each = node.child("SalesAndPurchase")) {
        return ChildText(each, sales ? "SalesDesc" : "PurchaseDesc");
    }
    if (pugi::xml_node one = node.child("ItemDesc")) return one.text().get();
    if (sales && node.child("FixedAssetSalesInfo")) return ChildText(node.child("FixedAssetSalesInfo"), "SalesDesc");
    return ChildText(node, sales ? "SalesDesc" : "PurchaseDesc");
}

// Gives a new line what QuickBooks starts it with where its request gave
// none (kLineStartingValues).
void FillLineStartingValues(const Company& company, const LineInfo& info, pugi::xml_node line) {
    pugi::xml_node ref = line.child("ItemRef");
    if (!ref) ref = line.child("ItemGroupRef");
    const Record* item = nullptr;
    bool looked = false;
    for (const LineStartingValue& start : kLineStartingValues) {
        if (start.line != info.ret) continue;
        const std::string element(start.element);
        if (line.child(element.c_str())) continue;
        if (start.rule == LineStart::Text) {
            SetChildText(line, element.c_str(), start.value);
            continue;
        }
        if (!looked) item = ReferencedItem(company, ref);
        looked = true;
        if (item == nullptr) continue;
        if (const std::string_view text = ItemDescription(*item, start.value); !text.empty()) {
            InsertLeafAfter(line, ref, element.c_str(), text);
        }
    }
}

// Expands an item group added to a form into its component lines.
void ExpandGroup(Company& company, pugi::xml_node groupLine, const LineInfo& info) {
    if (info.child.empty()) return;
    const Record* group = ReferencedItem(company, groupLine.child("ItemGroupRef"));
    if (group == nullptr) return;
    // The line shows the group's printing choice.
    if (!groupLine.child("IsPrintItemsInGroup")) {
        const std::string_view print = ChildText(group->node, "IsPrintItemsInGroup");
        SetChildText(groupLine, "IsPrintItemsInGroup", print.empty() ? "false" : print);
    }
    for (pugi::xml_node child : groupLine.children()) {
        if (info.child == child.name()) return;  // lines given
    }
    const Decimal groupQuantity = groupLine.child("Quantity") ? DecimalIn(groupLine, "Quantity") : Decimal::Whole(1);
    const LineInfo* inner = LineInfoByRet(info.child);
    for (pugi::xml_node component : group->node.children("ItemGroupLine")) {
        pugi::xml_node line = groupLine.append_child(std::string(info.child).c_str());
        if (inner != nullptr && inner->has_id) line.append_child("TxnLineID").text().set(company.NewTxnLineId().c_str());
        line.append_copy(component.child("ItemRef"));
        const Decimal quantity =
            Times(component.child("Quantity") ? DecimalIn(component, "Quantity") : Decimal::Whole(1), groupQuantity);
        SetChildText(line, "Quantity", quantity.Text());
        if (const Record* item = ReferencedItem(company, component.child("ItemRef"))) {
            std::string_view price = ChildText(item->node.child("SalesOrPurchase"), "Price");
            if (price.empty()) price = ChildText(item->node.child("SalesAndPurchase"), "SalesPrice");
            if (price.empty()) price = ChildText(item->node, "SalesPrice");
            if (!price.empty()) SetChildText(line, "Rate", price);
        }
        if (inner != nullptr) FillLineStartingValues(company, *inner, line);
    }
}

// Elements of adds and modifies whose value the record keeps under another
// name: a deposit line names the payment it deposits by TxnID, an
// applied-to line keeps the payment's amount as Amount, an opening balance
// is the balance of a new name or account.
struct KeptAs {
    std::string_view record, from, to;
};
constexpr KeptAs kKeptAs[] = {
    {"DepositLineRet", "PaymentTxnID", "TxnID"},
    {"AppliedToTxnRet", "PaymentAmount", "Amount"},
    {"CustomerRet", "OpenBalance", "Balance"},
    {"CustomerRet", "OpenBalance", "TotalBalance"},  // a new customer owes its own balance in total
    {"VendorRet", "OpenBalance", "Balance"},
    {"AccountRet", "OpenBalance", "Balance"},
};

// Aggregates of a modify body that change an aggregate of the record under
// another name (the element without "Mod"); a modify of one form of an
// item's sales and purchase part replaces the other form. An aggregate may
// hold a list the modify gives whole (an employee's earnings): the entries
// it names replace the record's, and its clearing flag empties the list.
struct ModAggregate {
    std::string_view mod, record, alternative;
    std::string_view list = {}, clear_list = {};
};
constexpr ModAggregate kModAggregates[] = {
    {"SalesOrPurchaseMod", "SalesOrPurchase", "SalesAndPurchase"},
    {"SalesAndPurchaseMod", "SalesAndPurchase", "SalesOrPurchase"},
    {"FixedAssetSalesInfoMod", "FixedAssetSalesInfo", ""},
    {"EmployeePayrollInfoMod", "EmployeePayrollInfo", "", "Earnings", "ClearEarnings"},
};

const ModAggregate* ModAggregateOf(std::string_view name) {
    for (const ModAggregate& aggregate : kModAggregates) {
        if (aggregate.mod == name) return &aggregate;
    }
    return nullptr;
}

void RemoveAll(pugi::xml_node parent, std::string_view name) {
    const std::string element(name);
    for (pugi::xml_node old = parent.child(element.c_str()); old; old = parent.child(element.c_str())) {
        parent.remove_child(old);
    }
}

// Before a modify aggregate is merged: when it gives the list, or clears
// it, the record's entries go (the modify's own are then added as given).
void ClearReplacedList(const ModAggregate& aggregate, pugi::xml_node mod, pugi::xml_node record) {
    const std::string clear(aggregate.clear_list);
    const std::string_view flag = platform::TrimXmlSpace(ChildText(mod, clear.c_str()));
    if (mod.child(std::string(aggregate.list).c_str()) || flag == "true" || flag == "1") {
        RemoveAll(record, aggregate.list);
    }
}

std::string_view RecordName(std::string_view record, std::string_view name) {
    for (const KeptAs& kept : kKeptAs) {
        if (kept.record == record && kept.from == name) return kept.to;
    }
    return name;
}

// Sets every element the record keeps `child`'s value under; false when it
// keeps the value under the element's own name.
bool KeepUnderRecordNames(std::string_view record_name, pugi::xml_node child, pugi::xml_node record) {
    bool kept_any = false;
    for (const KeptAs& kept : kKeptAs) {
        if (kept.record != record_name || kept.from != child.name()) continue;
        SetChildText(record, std::string(kept.to).c_str(), child.text().get());
        kept_any = true;
    }
    return kept_any;
}

// Whether an element of an add or modify holds no value: an empty text or
// aggregate, or a reference naming nothing (an empty FullName and ListID).
// A modify's empty value clears its field; an add's is not kept.
bool IsEmptyValue(pugi::xml_node child) {
    if (!IsAggregate(child)) return child.text().empty() || std::string_view(child.text().get()).empty();
    if (!std::string_view(child.name()).ends_with("Ref")) return false;
    for (pugi::xml_node part : child.children()) {
        if (part.type() == pugi::node_element && !std::string_view(part.text().get()).empty()) return false;
    }
    return true;
}

// Takes out of an element of an add what holds no value, within its
// aggregates too: QuickBooks keeps no empty element of an add (an address
// sent with an empty Addr2 is stored without it, one with nothing in it
// not at all). False when nothing of `element` is left.
bool DropEmptyValues(pugi::xml_node element) {
    if (IsAggregate(element) && !IsEmptyValue(element)) {
        for (pugi::xml_node child = element.first_child(); child;) {
            const pugi::xml_node next = child.next_sibling();
            if (child.type() == pugi::node_element && !DropEmptyValues(child)) element.remove_child(child);
            child = next;
        }
    }
    return !IsEmptyValue(element);
}

// A line that refers to another transaction names its type (a payment's
// applications show more of what they pay: Payments.cpp).
void DescribeLinkedTxn(const Company& company, pugi::xml_node line) {
    const Record* linked = company.FindTxnById(ChildText(line, "TxnID"));
    if (linked == nullptr) return;
    if (!line.child("TxnType")) SetChildText(line, "TxnType", linked->kind->name);
}

// Builds a record line from an add or modify line element.
void ConvertLine(Company& company, const KindInfo& kind, const LineInfo& info, pugi::xml_node source,
                 pugi::xml_node parent, pugi::xml_node before) {
    pugi::xml_node line = before ? parent.insert_child_before(std::string(info.ret).c_str(), before)
                                 : parent.append_child(std::string(info.ret).c_str());
    if (info.has_id) line.append_child("TxnLineID").text().set(company.NewTxnLineId().c_str());
    const std::vector<const LineInfo*> inner = LinesUnder(kind, &info);
    for (pugi::xml_node child : source.children()) {
        const std::string_view name = child.name();
        if (name == "TxnLineID") continue;
        if (const LineInfo* innerLine = ByAdd(inner, name)) {
            ConvertLine(company, kind, *innerLine, child, line, {});
        } else if (auto mods = ByMod(inner, name); !mods.empty()) {
            ConvertLine(company, kind, *mods.front(), child, line, {});
        } else if (IsEmptyValue(child)) {
            continue;
        } else if (const std::string_view kept = RecordName(info.ret, name); kept != name) {
            SetChildText(line, std::string(kept).c_str(), child.text().get());
        } else if (pugi::xml_node copy = line.append_copy(child); !DropEmptyValues(copy)) {
            line.remove_child(copy);
        }
    }
    if (line.child("TxnID")) DescribeLinkedTxn(company, line);
    ExpandGroup(company, line, info);
    FillLineStartingValues(company, info, line);
}

std::optional<Status> MergeNode(Company& company, const KindInfo& kind, const LineInfo* at,
                                pugi::xml_node mod, pugi::xml_node target, bool topLevel);

// Rewrites the lines of one group under `target` from the modify lines.
std::optional<Status> RewriteLines(Company& company, const KindInfo& kind, const LineInfo* at,
                                   std::string_view group, const std::vector<pugi::xml_node>& mods,
                                   pugi::xml_node target) {
    const std::vector<const LineInfo*> candidates = LinesUnder(kind, at);
    std::map<std::string, pugi::xml_node> oldById;
    std::vector<pugi::xml_node> oldLines;
    for (pugi::xml_node child : target.children()) {
        const LineInfo* info = ByRet(candidates, child.name());
        if (info == nullptr || info->group != group) continue;
        oldLines.push_back(child);
        if (std::string_view id = ChildText(child, "TxnLineID"); !id.empty()) oldById[std::string(id)] = child;
    }
    pugi::xml_document built;
    pugi::xml_node holder = built.append_child("Lines");
    for (pugi::xml_node mod : mods) {
        const std::vector<const LineInfo*> kinds = ByMod(candidates, mod.name());
        const std::string_view id = ChildText(mod, "TxnLineID");
        if (id.empty() || id == "-1") {
            const LineInfo* info = kinds.front();
            if (kinds.size() > 1 && platform::EqualsNoCase(ChildText(mod, "JournalLineType"), "Credit")) {
                for (const LineInfo* candidate : kinds) {
                    if (std::string_view(candidate->ret).find("Credit") != std::string_view::npos) info = candidate;
                }
            }
            ConvertLine(company, kind, *info, mod, holder, {});
            continue;
        }
        auto found = oldById.find(std::string(id));
        if (found == oldById.end()) return status::ObjectNotFound(id);
        pugi::xml_node copy = holder.append_copy(found->second);
        if (auto failure = MergeNode(company, kind, ByRet(candidates, copy.name()), mod, copy, false)) {
            return failure;
        }
    }
    pugi::xml_node anchor;
    if (!oldLines.empty()) {
        anchor = oldLines.front();
    }
    for (pugi::xml_node line : holder.children()) {
        if (anchor) {
            target.insert_copy_before(line, anchor);
        } else {
            target.append_copy(line);
        }
    }
    for (pugi::xml_node old : oldLines) target.remove_child(old);
    return std::nullopt;
}


bool IsLineElement(const KindInfo& kind, std::string_view name) {
    return kind.LineByRet(name) != nullptr;
}

// Merges the fields of `mod` into `target`; lines (below `at`) are rewritten.
std::optional<Status> MergeNode(Company& company, const KindInfo& kind, const LineInfo* at,
                                pugi::xml_node mod, pugi::xml_node target, bool topLevel) {
    const std::vector<const LineInfo*> candidates = LinesUnder(kind, at);
    std::vector<std::string> groups;
    std::map<std::string, std::vector<pugi::xml_node>> lineMods;
    std::map<std::string, int> counts;
    for (pugi::xml_node child : mod.children()) ++counts[child.name()];
    std::map<std::string, pugi::xml_node> inserted;  // name: last node written for it

    for (pugi::xml_node child : mod.children()) {
        if (child.type() != pugi::node_element) continue;
        const std::string name = child.name();
        if (topLevel && (name == kind.id_element || name == "EditSequence")) continue;
        if (name == "TxnLineID") continue;
        if (auto lines = ByMod(candidates, name); !lines.empty()) {
            const std::string group(lines.front()->group);
            if (!lineMods.contains(group)) groups.push_back(group);
            lineMods[group].push_back(child);
            continue;
        }
        if (const std::string_view kept = RecordName(target.name(), name); kept != name) {
            SetChildText(target, std::string(kept).c_str(), child.text().get());
            continue;
        }
        if (const ModAggregate* aggregate = ModAggregateOf(name)) {
            const std::string record_name(aggregate->record);
            pugi::xml_node existing = target.child(record_name.c_str());
            if (!existing) {
                const std::string alternative(aggregate->alternative);
                pugi::xml_node other = alternative.empty() ? pugi::xml_node() : target.child(alternative.c_str());
                existing = other ? target.insert_child_before(record_name.c_str(), other)
                                 : target.append_child(record_name.c_str());
                if (other) target.remove_child(other);
            }
            if (!aggregate->list.empty()) ClearReplacedList(*aggregate, child, existing);
            if (auto failure = MergeNode(company, kind, nullptr, child, existing, false)) return failure;
            // The clearing flag is spent: the record keeps no trace of it.
            if (!aggregate->clear_list.empty()) RemoveAll(existing, aggregate->clear_list);
            continue;
        }
        // A group or assembly modify that lists no lines but clears them.
        if (topLevel && name == "ClearItemsInGroup") {
            const std::string_view flag = child.text().get();
            if (flag == "true" || flag == "1") {
                std::vector<pugi::xml_node> lines;
                for (pugi::xml_node line : target.children()) {
                    if (IsLineElement(kind, line.name())) lines.push_back(line);
                }
                for (pugi::xml_node line : lines) target.remove_child(line);
            }
            continue;
        }
        if (IsEmptyValue(child)) {
            // An empty value in a modify clears the field: QuickBooks then
            // leaves it out of the record.
            for (pugi::xml_node old = target.child(name.c_str()); old; old = target.child(name.c_str())) {
                target.remove_child(old);
            }
            continue;
        }
        pugi::xml_node existing = target.child(name.c_str());
        const bool replace = counts[name] > 1 || name.ends_with("Ref") || !IsAggregate(child) || !existing;
        if (!replace) {
            if (auto failure = MergeNode(company, kind, nullptr, child, existing, false)) return failure;
            continue;
        }
        auto last = inserted.find(name);
        if (last != inserted.end()) {
            inserted[name] = target.insert_copy_after(child, last->second);
            continue;
        }
        pugi::xml_node anchor = existing ? existing.previous_sibling() : pugi::xml_node();
        const bool atStart = existing && !anchor;
        for (pugi::xml_node old = target.child(name.c_str()); old; old = target.child(name.c_str())) {
            target.remove_child(old);
        }
        pugi::xml_node copy;
        if (anchor) {
            copy = target.insert_copy_after(child, anchor);
        } else if (atStart) {
            copy = target.prepend_copy(child);
        } else {
            const pugi::xml_node firstLine = FirstLineOf(kind, target);
            copy = firstLine ? target.insert_copy_before(child, firstLine) : target.append_copy(child);
        }
        inserted[name] = copy;
    }
    for (const std::string& group : groups) {
        if (auto failure = RewriteLines(company, kind, at, group, lineMods[group], target)) return failure;
    }
    return std::nullopt;
}

std::string TargetName(const std::vector<const KindInfo*>& targets, std::string_view element) {
    if (targets.size() == 1) return targets.front()->name;
    if (element.ends_with("AccountRef")) return "Account";
    return targets.front()->name_space;
}

// Resolves the references below `node`; a refusal names where the
// reference stands: the record, or a line of it (`inLine`).
std::optional<Status> ResolveIn(const Company& company, const KindInfo& owner, pugi::xml_node node, bool inLine) {
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element) continue;
        const std::string_view name = child.name();
        if (name.size() > 3 && name.ends_with("Ref") && IsAggregate(child)) {
            const RefTarget* named = RefTargets(name, owner);
            if (named == nullptr || named->kinds.empty()) continue;
            const std::vector<const KindInfo*>& targets = named->kinds;
            const std::string_view id = ChildText(child, "ListID");
            const std::string_view full = ChildText(child, "FullName");
            const Record* found = nullptr;
            if (!id.empty()) {
                // A ListID names a record of the reference's own list.
                for (std::size_t list : named->lists) {
                    found = company.FindInList(list, id);
                    if (found != nullptr && named->Names(found->kind)) break;
                }
            } else if (!full.empty()) {
                std::vector<std::string> spaces;
                for (const KindInfo* target : targets) {
                    if (std::find(spaces.begin(), spaces.end(), target->name_space) != spaces.end()) continue;
                    spaces.push_back(target->name_space);
                    if (const Record* candidate = company.FindByName(target->name_space, full);
                        candidate && std::find(targets.begin(), targets.end(), candidate->kind) != targets.end()) {
                        found = candidate;
                        break;
                    }
                }
            } else {
                continue;
            }
            if (found == nullptr || std::find(targets.begin(), targets.end(), found->kind) == targets.end()) {
                const std::string target = TargetName(targets, name);
                const std::string_view named = id.empty() ? full : id;
                return inLine ? status::InvalidLineReference(target, named, owner.name)
                              : status::InvalidReference(target, named, owner.name);
            }
            child.remove_children();
            child.append_child("ListID").text().set(found->id.c_str());
            child.append_child("FullName").text().set(found->full_name.c_str());
            continue;
        }
        if (IsAggregate(child)) {
            const bool line = inLine || owner.LineByRet(name) != nullptr;
            if (auto failure = ResolveIn(company, owner, child, line)) return failure;
        }
    }
    return std::nullopt;
}

}  // namespace

pugi::xml_node ElementBeforeLines(const KindInfo& kind, pugi::xml_node record, const char* name) {
    if (pugi::xml_node existing = record.child(name)) return existing;
    const pugi::xml_node lines = FirstLineOf(kind, record);
    return lines ? record.insert_child_before(name, lines) : record.append_child(name);
}

void SetBeforeLines(const KindInfo& kind, pugi::xml_node record, const char* name, std::string_view text) {
    ElementBeforeLines(kind, record, name).text().set(std::string(text).c_str());
}

void WriteInHostForm(const MessageDefinitions* form, pugi::xml_node record) {
    if (form == nullptr) return;
    if (const ElementDefinition* definition = form->Record(record.name())) WriteInForm(*definition, record);
}

Money AmountIn(pugi::xml_node node, const char* element) { return Money::Parse(ChildText(node, element)); }

Decimal DecimalIn(pugi::xml_node node, const char* element) { return Decimal::Parse(ChildText(node, element)); }

namespace {

// The addresses of the sales forms, each with the block QuickBooks answers
// beside it, and the customer's address a new form takes when its add
// gives it none (its ship address the customer's bill address when the
// customer has no ship address).
struct SalesAddress {
    std::string_view kind, address, block, from, from_else;
};
constexpr SalesAddress kSalesAddresses[] = {
    {"Invoice", "BillAddress", "BillAddressBlock", "BillAddress", ""},
    {"Invoice", "ShipAddress", "ShipAddressBlock", "ShipAddress", "BillAddress"},
    {"SalesReceipt", "BillAddress", "BillAddressBlock", "BillAddress", ""},
    {"SalesReceipt", "ShipAddress", "ShipAddressBlock", "ShipAddress", "BillAddress"},
    {"CreditMemo", "BillAddress", "BillAddressBlock", "BillAddress", ""},
    {"CreditMemo", "ShipAddress", "ShipAddressBlock", "ShipAddress", "BillAddress"},
    {"Estimate", "BillAddress", "BillAddressBlock", "BillAddress", ""},
    {"Estimate", "ShipAddress", "ShipAddressBlock", "ShipAddress", "BillAddress"},
    {"SalesOrder", "BillAddress", "BillAddressBlock", "BillAddress", ""},
    {"SalesOrder", "ShipAddress", "ShipAddressBlock", "ShipAddress", "BillAddress"},
};

constexpr const char* kBlockLines[] = {"Addr1", "Addr2", "Addr3", "Addr4", "Addr5"};

std::string_view Part(pugi::xml_node address, const char* name) {
    return platform::TrimXmlSpace(ChildText(address, name));
}

}  // namespace

std::vector<AddressBlockLine> AddressBlockOf(pugi::xml_node address) {
    // The address lines, each on its own line of the block.
    std::vector<std::string_view> lines;
    for (const char* name : kBlockLines) lines.push_back(Part(address, name));
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    // Then the city, the state (a county or province elsewhere) and the
    // postal code on one line, then the country.
    std::string place(Part(address, "City"));
    std::string_view state = Part(address, "State");
    if (state.empty()) state = Part(address, "Province");
    if (state.empty()) state = Part(address, "County");
    if (!state.empty()) place.append(place.empty() ? "" : ", ").append(state);
    if (const std::string_view postal = Part(address, "PostalCode"); !postal.empty()) {
        place.append(place.empty() ? "" : " ").append(postal);
    }
    std::vector<std::string_view> after;
    if (!place.empty()) after.push_back(place);
    if (const std::string_view country = Part(address, "Country"); !country.empty()) after.push_back(country);
    // Five lines hold it: where the lines at their own places leave too
    // little room, the empty ones are closed up; what still finds none stays
    // in the address alone.
    const std::size_t room = std::size(kBlockLines);
    if (lines.size() + after.size() > room) std::erase(lines, std::string_view());
    for (std::string_view more : after) {
        if (lines.size() < room) lines.push_back(more);
    }
    std::vector<AddressBlockLine> block;
    for (std::size_t at = 0; at < lines.size(); ++at) {
        if (!lines[at].empty()) block.push_back({kBlockLines[at], std::string(lines[at])});
    }
    return block;
}

void TakeCustomerAddresses(const Company& company, const KindInfo& kind, pugi::xml_node record) {
    bool sales = false;
    for (const SalesAddress& row : kSalesAddresses) {
        if (row.kind != kind.name) continue;
        if (record.child(std::string(row.address).c_str())) return;  // the add gives its own
        sales = true;
    }
    if (!sales) return;
    const Record* customer = company.FindReferenced(record.child("CustomerRef"), "Entity");
    if (customer == nullptr) return;
    for (const SalesAddress& row : kSalesAddresses) {
        if (row.kind != kind.name) continue;
        pugi::xml_node from = customer->node.child(std::string(row.from).c_str());
        if (!from && !row.from_else.empty()) from = customer->node.child(std::string(row.from_else).c_str());
        if (!from || AddressBlockOf(from).empty()) continue;
        const pugi::xml_node lines = FirstLineOf(kind, record);
        pugi::xml_node copy = lines ? record.insert_copy_before(from, lines) : record.append_copy(from);
        copy.set_name(std::string(row.address).c_str());
    }
}

void ComposeAddressBlocks(const KindInfo& kind, pugi::xml_node record, pugi::xml_node body) {
    for (const SalesAddress& row : kSalesAddresses) {
        if (row.kind != kind.name) continue;
        const std::string address(row.address), block(row.block);
        if (body && !body.child(address.c_str())) continue;  // a modify that leaves the address as it was
        while (pugi::xml_node stale = record.child(block.c_str())) record.remove_child(stale);
        const pugi::xml_node given = record.child(address.c_str());
        const std::vector<AddressBlockLine> lines = AddressBlockOf(given);
        if (lines.empty()) continue;
        pugi::xml_node made = record.insert_child_after(block.c_str(), given);
        for (const AddressBlockLine& line : lines) made.append_child(line.element).text().set(line.text.c_str());
    }
}

void AppendAddBody(Company& company, const KindInfo& kind, pugi::xml_node body, pugi::xml_node record) {
    for (pugi::xml_node child : body.children()) {
        if (child.type() != pugi::node_element) continue;
        if (const LineInfo* line = kind.LineByAdd(child.name())) {
            ConvertLine(company, kind, *line, child, record, {});
        } else if (IsEmptyValue(child) || KeepUnderRecordNames(kind.ret, child, record)) {
            continue;
        } else if (pugi::xml_node copy = record.append_copy(child); !DropEmptyValues(copy)) {
            record.remove_child(copy);
        }
    }
}

std::optional<Status> MergeModBody(Company& company, const KindInfo& kind, pugi::xml_node body,
                                   pugi::xml_node record) {
    return MergeNode(company, kind, nullptr, body, record, true);
}

std::optional<Status> ResolveReferences(const Company& company, const KindInfo& kind, pugi::xml_node record) {
    return ResolveIn(company, kind, record, false);
}

std::string PaymentKey(std::string_view txn_id, std::string_view line_id) {
    std::string key(txn_id);
    if (!line_id.empty()) key.append("/").append(line_id);
    return key;
}

std::unordered_set<std::string> DepositedPayments(const Company& company) {
    std::unordered_set<std::string> deposited;
    for (const auto& [key, stored] : company.TxnOrder(*KindByName("Deposit"))) {
        for (pugi::xml_node line : stored->node.children("DepositLineRet")) {
            // A line that deposits a payment names it by TxnID (and TxnType).
            if (std::string_view id = ChildText(line, "TxnID"); !id.empty()) {
                deposited.insert(PaymentKey(id, ChildText(line, "PaymentTxnLineID")));
            }
        }
    }
    return deposited;
}

const Record* UndepositedPaymentItem(const Company& company, pugi::xml_node line) {
    const Record* item = ReferencedItem(company, line.child("ItemRef"));
    if (item == nullptr || item->kind->role != KindRole::PaymentItem) return nullptr;
    const pugi::xml_node depositTo = item->node.child("DepositToAccountRef");
    const bool undeposited =
        !depositTo || platform::EqualsNoCase(ChildText(depositTo, "FullName"), "Undeposited Funds");
    return undeposited ? item : nullptr;
}

std::optional<Status> FillDepositedPayments(const Company& company, const KindInfo& kind, pugi::xml_node record) {
    if (kind.role != KindRole::Deposit) return std::nullopt;
    std::unordered_set<std::string> deposited = DepositedPayments(company);
    for (pugi::xml_node line : record.children("DepositLineRet")) {
        const std::string id(ChildText(line, "TxnID"));
        if (id.empty()) continue;
        const std::string paymentLineId(ChildText(line, "PaymentTxnLineID"));
        const Record* payment = company.FindTxnById(id);
        if (payment == nullptr || !deposited.insert(PaymentKey(id, paymentLineId)).second) {
            return status::InvalidLineReference("payment", id, kind.name);
        }
        // The payment line of an invoice, when one is named.
        pugi::xml_node source = payment->node;
        const Record* paymentItem = nullptr;
        if (!paymentLineId.empty()) {
            source = {};
            for (pugi::xml_node candidate : payment->node.children()) {
                if (ChildText(candidate, "TxnLineID") == paymentLineId) source = candidate;
            }
            if (source) paymentItem = UndepositedPaymentItem(company, source);
            if (paymentItem == nullptr) return status::InvalidLineReference("payment line", paymentLineId, kind.name);
        }
        // The line as QuickBooks keeps it: the payment's own values, in
        // the record's order, whatever the add named besides the id.
        const std::string line_id(ChildText(line, "TxnLineID"));
        line.remove_children();
        SetChildText(line, "TxnType", payment->kind->name);
        SetChildText(line, "TxnID", id);
        SetChildText(line, "TxnLineID", line_id);
        if (!paymentLineId.empty()) SetChildText(line, "PaymentTxnLineID", paymentLineId);
        if (paymentItem != nullptr) {
            if (pugi::xml_node ref = payment->node.child("CustomerRef")) line.append_copy(ref).set_name("EntityRef");
            if (pugi::xml_node ref = paymentItem->node.child("DepositToAccountRef")) line.append_copy(ref).set_name("AccountRef");
            if (pugi::xml_node ref = paymentItem->node.child("PaymentMethodRef")) line.append_copy(ref);
            SetChildText(line, "Amount", AmountIn(source, "Amount").Abs().Text());
            continue;
        }
        for (const auto& [from, to] : {std::pair{"CustomerRef", "EntityRef"}, std::pair{"DepositToAccountRef", "AccountRef"},
                                       std::pair{"PaymentMethodRef", "PaymentMethodRef"}}) {
            if (pugi::xml_node ref = source.child(from)) line.append_copy(ref).set_name(to);
        }
        SetChildText(line, "Amount", ChildText(source, "TotalAmount"));
    }
    return std::nullopt;
}

std::optional<Status> LinkAddedTransactions(const Company& company, pugi::xml_node record) {
    std::vector<pugi::xml_node> links;
    for (pugi::xml_node link : record.children("LinkToTxnID")) links.push_back(link);
    for (pugi::xml_node link : links) {
        const std::string id(link.text().get());
        const Record* linked = company.FindTxnById(id);
        if (linked == nullptr) return status::ObjectNotFound(id);
        pugi::xml_node entry = record.insert_child_before("LinkedTxn", link);
        record.remove_child(link);
        SetChildText(entry, "TxnID", id);
        SetChildText(entry, "TxnType", linked->kind->name);
        SetChildText(entry, "TxnDate", ChildText(linked->node, "TxnDate"));
        if (linked->node.child("RefNumber")) SetChildText(entry, "RefNumber", ChildText(linked->node, "RefNumber"));
        const bool order = linked->kind->role == KindRole::Order;
        SetChildText(entry, "LinkType", order ? "QUANTYPE" : "AMTTYPE");
        SetChildText(entry, "Amount", "0.00");
    }
    return std::nullopt;
}

namespace {

bool IsStockItem(const Record* item) {
    return item != nullptr && (item->kind->role == KindRole::StockItem || item->kind->role == KindRole::AssemblyItem);
}

Decimal Quantity(pugi::xml_node node, const char* name) { return DecimalIn(node, name); }

void MoveOnHand(Company& company, Record& item, Decimal by) {
    SetChildText(item.node, "QuantityOnHand", (Quantity(item.node, "QuantityOnHand") + by).Text());
    company.MarkDirty();
}

// What a build of `count` gives out of each component: the item and its quantity per unit.
template <typename Visit>
void ForEachComponent(const Company& company, const Record& assembly, Visit visit) {
    for (pugi::xml_node component : assembly.node.children("ItemInventoryAssemblyLine")) {
        if (Record* part = ReferencedItem(company, component.child("ItemInventoryRef"))) {
            visit(*part, component.child("Quantity") ? Quantity(component, "Quantity") : Decimal::Whole(1));
        }
    }
}

}  // namespace

std::optional<Status> ApplyStockMoves(Company& company, const KindInfo& kind, pugi::xml_node record) {
    if (kind.role == KindRole::StockAdjustment) {
        struct Move {
            Record* item;
            Decimal quantity;
        };
        std::vector<Move> moves;
        for (pugi::xml_node line : record.children("InventoryAdjustmentLineRet")) {
            Record* item = ReferencedItem(company, line.child("ItemRef"));
            if (!IsStockItem(item)) {
                return status::InvalidLineReference("inventory item", ChildText(line.child("ItemRef"), "FullName"),
                                                    kind.name);
            }
            const Decimal onHand = Quantity(item->node, "QuantityOnHand");
            const Decimal cost = Quantity(item->node, "AverageCost");
            Decimal quantity;
            Money value;
            if (pugi::xml_node byQuantity = line.child("QuantityAdjustment")) {
                quantity = byQuantity.child("QuantityDifference") ? Quantity(byQuantity, "QuantityDifference")
                                                                  : Quantity(byQuantity, "NewQuantity") - onHand;
                value = AmountAt(quantity, cost);
            } else if (pugi::xml_node byValue = line.child("ValueAdjustment")) {
                if (byValue.child("QuantityDifference")) quantity = Quantity(byValue, "QuantityDifference");
                if (byValue.child("NewQuantity")) quantity = Quantity(byValue, "NewQuantity") - onHand;
                value = byValue.child("ValueDifference") ? AmountIn(byValue, "ValueDifference")
                                                         : AmountIn(byValue, "NewValue") - AmountAt(onHand, cost);
            }
            for (const char* form : {"QuantityAdjustment", "ValueAdjustment"}) line.remove_child(form);
            SetChildText(line, "QuantityDifference", quantity.Text());
            SetChildText(line, "ValueDifference", value.Text());
            moves.push_back({item, quantity});
        }
        for (const Move& move : moves) MoveOnHand(company, *move.item, move.quantity);
        return std::nullopt;
    }
    if (kind.role != KindRole::AssemblyBuild) return std::nullopt;
    pugi::xml_node ref = record.child("ItemInventoryAssemblyRef");
    Record* assembly = ReferencedItem(company, ref);
    if (assembly == nullptr || assembly->kind->role != KindRole::AssemblyItem) {
        return status::InvalidReference("assembly item", ChildText(ref, "FullName"), kind.name);
    }
    const Decimal count = Quantity(record, "QuantityToBuild");
    MoveOnHand(company, *assembly, count);
    std::int64_t canBuild = -1;
    ForEachComponent(company, *assembly, [&](Record& part, Decimal per) {
        MoveOnHand(company, part, -Times(count, per));
        if (per.IsPositive()) {
            const std::int64_t parts = WholeTimes(Quantity(part.node, "QuantityOnHand"), per);
            canBuild = canBuild < 0 ? parts : std::min(canBuild, parts);
        }
    });
    SetChildText(record, "IsPending", "false");
    SetChildText(record, "QuantityToBuild", count.Text());
    SetChildText(record, "QuantityCanBuild", Decimal::Whole(std::max<std::int64_t>(canBuild, 0)).Text());
    SetChildText(record, "QuantityOnHand", ChildText(assembly->node, "QuantityOnHand"));
    SetChildText(record, "QuantityOnSalesOrder", Quantity(assembly->node, "QuantityOnSalesOrder").Text());
    return std::nullopt;
}

void UndoStockMoves(Company& company, const Record& record) {
    if (record.kind->role == KindRole::StockAdjustment) {
        for (pugi::xml_node line : record.node.children("InventoryAdjustmentLineRet")) {
            if (Record* item = ReferencedItem(company, line.child("ItemRef")); IsStockItem(item)) {
                MoveOnHand(company, *item, -Quantity(line, "QuantityDifference"));
            }
        }
        return;
    }
    if (record.kind->role != KindRole::AssemblyBuild) return;
    Record* assembly = ReferencedItem(company, record.node.child("ItemInventoryAssemblyRef"));
    if (assembly == nullptr) return;
    const Decimal count = Quantity(record.node, "QuantityToBuild");
    MoveOnHand(company, *assembly, -count);
    ForEachComponent(company, *assembly,
                     [&](Record& part, Decimal per) { MoveOnHand(company, part, Times(count, per)); });
}

void SubtractCashBack(const KindInfo& kind, pugi::xml_node record) {
    if (kind.total.empty()) return;
    for (const char* part : {"CashBackInfoRet", "CashBackInfoAdd"}) {
        if (pugi::xml_node cash_back = record.child(part)) {
            const Money total = AmountIn(record, kind.total.c_str()) - AmountIn(cash_back, "Amount");
            record.child(kind.total.c_str()).text().set(total.Text().c_str());
            if (std::string_view(part) == "CashBackInfoAdd") cash_back.set_name("CashBackInfoRet");
        }
    }
}

void ComputeHierarchy(pugi::xml_node record) {
    const std::string_view parent = record.child("ParentRef").child("FullName").text().get();
    std::string full(ChildText(record, "Name"));
    if (!parent.empty()) full = std::string(parent) + ":" + full;
    if (pugi::xml_node existing = record.child("FullName")) {
        existing.text().set(full.c_str());
    } else {
        InsertLeafAfter(record, record.child("Name"), "FullName", full);
    }
    const std::string level = std::to_string(std::count(full.begin(), full.end(), ':'));
    if (pugi::xml_node existing = record.child("Sublevel")) {
        existing.text().set(level.c_str());
    } else {
        pugi::xml_node after = record.child("ParentRef");
        if (!after) after = record.child("IsActive");
        if (!after) after = record.child("FullName");
        InsertLeafAfter(record, after, "Sublevel", level);
    }
}

namespace {

// One alternative of a record's type: the element a body gives it by, the
// element the record keeps of it, and the type text.
struct TypeAlternative {
    std::string_view body_element;
    std::string_view record_element;
    std::string_view type;
};

// The kinds whose type QuickBooks sets from the alternative given.
struct ChoiceTypeRow {
    std::string_view kind;
    std::string_view type_element;
    std::array<TypeAlternative, 2> alternatives;
};

constexpr ChoiceTypeRow kChoiceTypes[] = {
    {"PriceLevel",
     "PriceLevelType",
     {{{"PriceLevelFixedPercentage", "PriceLevelFixedPercentage", "FixedPercentage"},
       {"PriceLevelPerItem", "PriceLevelPerItemRet", "PerItem"}}}},
};

}  // namespace

void ComputeChoiceType(const KindInfo& kind, pugi::xml_node body, pugi::xml_node record, bool is_new) {
    for (const ChoiceTypeRow& row : kChoiceTypes) {
        if (row.kind != kind.name) continue;
        const TypeAlternative* given = nullptr;
        for (const TypeAlternative& alternative : row.alternatives) {
            if (body.child(std::string(alternative.body_element).c_str())) given = &alternative;
        }
        if (given == nullptr) {
            if (!is_new) return;
            given = &row.alternatives.back();
        }
        for (const TypeAlternative& alternative : row.alternatives) {
            if (&alternative == given) continue;
            const std::string name(alternative.record_element);
            while (pugi::xml_node stale = record.child(name.c_str())) record.remove_child(stale);
        }
        SetChildText(record, std::string(row.type_element).c_str(), given->type);
    }
}

namespace {

// How QuickBooks starts a value a new record's add does not give: a fixed
// text, the value of another of the record's elements, what the record's
// total leaves over after the amounts of its lines, the due date its terms
// give, or a reference to a record of the company (`StartingReference`).
enum class StartRule { Text, Copy, Unapplied, DueDate, Reference };

struct StartingValue {
    std::string_view kind, element;
    StartRule rule;
    // Text: the text; Copy: the element copied; Unapplied: the lines;
    // Reference: what is referred to.
    std::string_view value;
};

// A new name or account owes nothing but its opening balance, itself and in
// total; an inventory part starts with nothing on hand, on order or on
// sales orders, taxable by the company's taxable code; an invoice with
// nothing applied; a payment with what it does not apply unused; an order
// open. A sales form is the company's A/R account's, on the first template
// of its type, not pending, due by its terms (else on its date), shipped on
// its date, to be printed and not e-mailed; a sales receipt's money goes to
// undeposited funds; an estimate is active.
constexpr StartingValue kStartingValues[] = {
    {"Account", "Balance", StartRule::Text, "0.00"},
    {"Account", "TotalBalance", StartRule::Copy, "Balance"},
    {"Customer", "Balance", StartRule::Text, "0.00"},
    {"Customer", "TotalBalance", StartRule::Copy, "Balance"},
    {"Customer", "JobStatus", StartRule::Text, "None"},
    {"Vendor", "Balance", StartRule::Text, "0.00"},
    {"ItemInventory", "SalesTaxCodeRef", StartRule::Reference, "TaxableCode"},
    {"ItemInventory", "PurchaseCost", StartRule::Text, "0.00"},
    {"ItemInventory", "QuantityOnHand", StartRule::Text, "0"},
    {"ItemInventory", "AverageCost", StartRule::Text, "0.00"},
    {"ItemInventory", "QuantityOnOrder", StartRule::Text, "0"},
    {"ItemInventory", "QuantityOnSalesOrder", StartRule::Text, "0"},
    {"ItemInventoryAssembly", "SalesTaxCodeRef", StartRule::Reference, "TaxableCode"},
    {"ItemInventoryAssembly", "PurchaseCost", StartRule::Text, "0.00"},
    {"ItemInventoryAssembly", "QuantityOnHand", StartRule::Text, "0"},
    {"ItemInventoryAssembly", "AverageCost", StartRule::Text, "0.00"},
    {"ItemInventoryAssembly", "QuantityOnOrder", StartRule::Text, "0"},
    {"ItemInventoryAssembly", "QuantityOnSalesOrder", StartRule::Text, "0"},
    {"Invoice", "ARAccountRef", StartRule::Reference, "AccountsReceivable"},
    {"Invoice", "TemplateRef", StartRule::Reference, "Template"},
    {"Invoice", "IsPending", StartRule::Text, "false"},
    {"Invoice", "IsFinanceCharge", StartRule::Text, "false"},
    {"Invoice", "DueDate", StartRule::DueDate, ""},
    {"Invoice", "ShipDate", StartRule::Copy, "TxnDate"},
    {"Invoice", "AppliedAmount", StartRule::Text, "0.00"},
    {"Invoice", "IsToBePrinted", StartRule::Text, "true"},
    {"Invoice", "IsToBeEmailed", StartRule::Text, "false"},
    {"CreditMemo", "ARAccountRef", StartRule::Reference, "AccountsReceivable"},
    {"CreditMemo", "TemplateRef", StartRule::Reference, "Template"},
    {"CreditMemo", "IsPending", StartRule::Text, "false"},
    {"CreditMemo", "DueDate", StartRule::DueDate, ""},
    {"CreditMemo", "ShipDate", StartRule::Copy, "TxnDate"},
    {"CreditMemo", "IsToBePrinted", StartRule::Text, "true"},
    {"CreditMemo", "IsToBeEmailed", StartRule::Text, "false"},
    {"SalesReceipt", "TemplateRef", StartRule::Reference, "Template"},
    {"SalesReceipt", "IsPending", StartRule::Text, "false"},
    {"SalesReceipt", "DueDate", StartRule::DueDate, ""},
    {"SalesReceipt", "ShipDate", StartRule::Copy, "TxnDate"},
    {"SalesReceipt", "IsToBePrinted", StartRule::Text, "true"},
    {"SalesReceipt", "IsToBeEmailed", StartRule::Text, "false"},
    {"SalesReceipt", "DepositToAccountRef", StartRule::Reference, "UndepositedFunds"},
    {"Estimate", "TemplateRef", StartRule::Reference, "Template"},
    {"Estimate", "IsActive", StartRule::Text, "true"},
    {"Estimate", "DueDate", StartRule::DueDate, ""},
    {"Estimate", "IsToBeEmailed", StartRule::Text, "false"},
    {"SalesOrder", "TemplateRef", StartRule::Reference, "Template"},
    {"SalesOrder", "DueDate", StartRule::DueDate, ""},
    {"SalesOrder", "ShipDate", StartRule::Copy, "TxnDate"},
    {"SalesOrder", "IsToBePrinted", StartRule::Text, "true"},
    {"SalesOrder", "IsToBeEmailed", StartRule::Text, "false"},
    {"ReceivePayment", "UnusedPayment", StartRule::Unapplied, "AppliedToTxnRet"},
    {"ReceivePayment", "UnusedCredits", StartRule::Text, "0.00"},
    {"PurchaseOrder", "IsManuallyClosed", StartRule::Text, "false"},
    {"PurchaseOrder", "IsFullyReceived", StartRule::Text, "false"},
    {"SalesOrder", "IsManuallyClosed", StartRule::Text, "false"},
    {"SalesOrder", "IsFullyInvoiced", StartRule::Text, "false"},
};

// The due date a form's terms give it (standard terms: so many days after
// its date; date-driven terms: a day of the month), else its date.
std::string DueDateOf(const Company& company, pugi::xml_node record) {
    const std::string_view date = ChildText(record, "TxnDate");
    const Record* terms = company.FindReferenced(record.child("TermsRef"), "Terms");
    if (terms != nullptr && terms->kind->role == KindRole::DaysTerms && terms->node.child("StdDueDays")) {
        return DaysAfter(date, std::atoll(terms->node.child_value("StdDueDays")));
    }
    if (terms != nullptr && terms->kind->role == KindRole::DayOfMonthTerms && terms->node.child("DayOfMonthDue")) {
        return DayOfMonthDue(date, std::atoi(terms->node.child_value("DayOfMonthDue")),
                             std::atoi(terms->node.child_value("DueNextMonthDays")));
    }
    return std::string(date);
}

// The first record of `kind` in list order that `fits`.
template <class Fits>
const Record* FirstOf(const Company& company, std::string_view kindName, Fits fits) {
    const KindInfo* kind = KindByName(kindName);
    for (const auto& [key, record] : company.ListOrder(kind->name_space)) {
        if (record->kind == kind && fits(*record)) return record;
    }
    return nullptr;
}

// The record a new record of `kind` refers to by default: the company's
// accounts receivable (its special A/R account, else the first of that
// type), its undeposited funds, the first active template of the form's
// type, the taxable sales tax code of its sales tax preferences.
const Record* StartingReference(const Company& company, const KindInfo& kind, std::string_view what) {
    const auto special = [&](std::string_view type) {
        return FirstOf(company, "Account", [&](const Record& account) {
            return ChildText(account.node, "SpecialAccountType") == type;
        });
    };
    if (what == "AccountsReceivable") {
        if (const Record* account = special("AccountsReceivable")) return account;
        return FirstOf(company, "Account", [](const Record& account) {
            return ChildText(account.node, "AccountType") == "AccountsReceivable";
        });
    }
    if (what == "UndepositedFunds") {
        if (const Record* account = special("UndepositedFunds")) return account;
        const Record* named = company.FindByName(KindByName("Account")->name_space, "Undeposited Funds");
        return named != nullptr && named->kind->role == KindRole::ChartOfAccounts ? named : nullptr;
    }
    if (what == "Template") {
        return FirstOf(company, "Template", [&](const Record& form) {
            return ChildText(form.node, "TemplateType") == kind.name && ChildText(form.node, "IsActive") != "false";
        });
    }
    if (what == "TaxableCode") {
        const pugi::xml_node preferences = company.Preferences().child("SalesTaxPreferences");
        return company.FindReferenced(preferences.child("DefaultTaxableSalesTaxCodeRef"), "SalesTaxCode");
    }
    return nullptr;
}

std::string StartingText(const KindInfo& kind, const StartingValue& start, pugi::xml_node record) {
    switch (start.rule) {
        case StartRule::Text: return std::string(start.value);
        case StartRule::Copy: return std::string(ChildText(record, std::string(start.value).c_str()));
        case StartRule::Unapplied: {
            Money left = AmountIn(record, kind.total.c_str());
            // The walk keeps the name it is given: it must outlive the loop.
            const std::string lines(start.value);
            for (pugi::xml_node line : record.children(lines.c_str())) left -= AmountIn(line, "Amount");
            return left.Text();
        }
        case StartRule::DueDate:
        case StartRule::Reference: break;  // of the company: FillStartingValues
    }
    return {};
}

}  // namespace

void FillStartingValues(const Company& company, const KindInfo& kind, pugi::xml_node record) {
    for (const StartingValue& start : kStartingValues) {
        const std::string element(start.element);
        if (start.kind != kind.name || record.child(element.c_str())) continue;
        if (start.rule == StartRule::Reference) {
            if (const Record* target = StartingReference(company, kind, start.value)) {
                pugi::xml_node ref = ElementBeforeLines(kind, record, element.c_str());
                ref.append_child("ListID").text().set(target->id.c_str());
                ref.append_child("FullName").text().set(target->full_name.c_str());
            }
        } else if (const std::string text = start.rule == StartRule::DueDate ? DueDateOf(company, record)
                                                                              : StartingText(kind, start, record);
                   !text.empty()) {
            SetBeforeLines(kind, record, element.c_str(), text);
        }
    }
}

void ComputeUnusedAmounts(const KindInfo& kind, pugi::xml_node record) {
    for (const StartingValue& start : kStartingValues) {
        if (start.kind != kind.name || start.rule != StartRule::Unapplied) continue;
        SetBeforeLines(kind, record, std::string(start.element).c_str(), StartingText(kind, start, record));
    }
}

void ComputeTotals(const Company& company, const KindInfo& kind, pugi::xml_node record, bool recompute) {
    if (kind.total.empty()) return;
    // A form with sales tax keeps the lines' sum as its subtotal; what is
    // owed on it is that sum with the tax.
    const TaxedForm* taxed = TaxedFormOf(company, kind);
    const LineSums lines = WorkOutLines(company, kind, record, recompute, taxed != nullptr);
    const std::string total(taxed != nullptr ? taxed->subtotal : std::string_view(kind.total));
    const auto owed = [&] {
        return taxed != nullptr ? AmountWithTax(*taxed, record) : AmountIn(record, total.c_str());
    };
    const Money oldOwed = owed();
    const bool hadTotal = static_cast<bool>(record.child(total.c_str()));
    if ((recompute || !hadTotal) && lines.has_lines) SetBeforeLines(kind, record, total.c_str(), lines.total.Text());
    else if (!hadTotal) SetBeforeLines(kind, record, total.c_str(), Money().Text());
    if (taxed != nullptr) ComputeSalesTax(company, *taxed, kind, record, lines.taxable, recompute);
    const Money newOwed = owed();
    const bool owedChanged = newOwed != oldOwed;
    if (!kind.balance.empty()) {
        const char* balance = kind.balance.c_str();
        if (!record.child(balance)) {
            SetBeforeLines(kind, record, balance, newOwed.Text());
        } else if (hadTotal && owedChanged) {
            const Money paidSoFar = oldOwed - AmountIn(record, balance);
            SetBeforeLines(kind, record, balance, (newOwed - paidSoFar).Text());
        }
        if (kind.paid) {
            const Money open = AmountIn(record, balance);
            if (recompute || owedChanged || !record.child("IsPaid")) {
                SetBeforeLines(kind, record, "IsPaid", open <= Money() ? "true" : "false");
            }
        }
    }
}

}  // namespace qbsandbox
