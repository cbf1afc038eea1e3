// Custom fields: their definitions (DataExtDef) and their values on
// records (DataExt).
//
// Definitions live in the company's DataExtDefs section as DataExtDefRet
// records, keyed by owner and name. A value is a DataExtRet element inside
// the record (or transaction line, or company record) it belongs to; queries
// show it only to callers that ask for its owner (OwnerID "0" for the
// fields every user sees).
#include <algorithm>

#include "platform/text/CaseFold.h"
#include "sandbox/Dates.h"
#include "sandbox/Handlers.h"
#include "sandbox/Records.h"
#include "sandbox/XmlText.h"

namespace qbsandbox {
namespace {

std::string Owner(pugi::xml_node node) {
    std::string owner(ChildText(node, "OwnerID"));
    return owner.empty() ? "0" : owner;
}

pugi::xml_node FindDefinition(Company& company, std::string_view owner, std::string_view name) {
    for (pugi::xml_node definition : company.Section("DataExtDefs").children("DataExtDefRet")) {
        if (Owner(definition) == owner && platform::EqualsNoCase(ChildText(definition, "DataExtName"), name)) {
            return definition;
        }
    }
    return {};
}

void AppendChildren(std::string& body, pugi::xml_node node) {
    RecordView view;
    AppendRecord(body, node, view, 3);
}

// Every DataExtRet of `owner` and `name` anywhere in the company.
std::vector<pugi::xml_node> ValuesOf(Company& company, std::string_view owner, std::string_view name) {
    std::vector<pugi::xml_node> values;
    const auto collect = [&](pugi::xml_node root) {
        root.find_node([&](pugi::xml_node node) {
            if (std::string_view(node.name()) == "DataExtRet" && Owner(node) == owner &&
                platform::EqualsNoCase(ChildText(node, "DataExtName"), name)) {
                values.push_back(node);
            }
            return false;
        });
    };
    company.ForEachRecord([&](const Record& record) { collect(record.node); });
    collect(company.CompanyRecord());
    return values;
}

// The node a value request names: a list record, a transaction or one of
// its lines, or the company record.
pugi::xml_node ValueHolder(Company& company, pugi::xml_node body, Status& failure) {
    if (ChildText(body, "OtherDataExtType") == "Company") return company.CompanyRecord();
    if (pugi::xml_node ref = body.child("ListObjRef")) {
        // The record of the list the request's type names ("Item" the
        // items of every kind), by ListID, else by full name.
        const std::string_view id = ChildText(ref, "ListID");
        const std::string_view type = ChildText(body, "ListDataExtType");
        const KindInfo* kind = KindByName(type);
        const std::string_view space = kind != nullptr ? std::string_view(kind->name_space)
                                                       : (type == "Item" ? "Item" : "Entity");
        Record* record = !id.empty() ? company.FindInList(ListOfNameSpace(space), id) : nullptr;
        if (record == nullptr) record = company.FindByName(space, ChildText(ref, "FullName"));
        if (record == nullptr || !record->kind->IsList()) {
            failure = status::ObjectNotFound(id.empty() ? ChildText(ref, "FullName") : id);
            return {};
        }
        return record->node;
    }
    // A transaction of the kind the request's type names.
    const std::string_view id = ChildText(body, "TxnID");
    const KindInfo* kind = KindByName(ChildText(body, "TxnDataExtType"));
    Record* record = kind != nullptr && !kind->IsList() ? company.FindById(*kind, id) : company.FindTxnById(id);
    if (record == nullptr || record->kind->IsList()) {
        failure = status::ObjectNotFound(id);
        return {};
    }
    const std::string_view lineId = ChildText(body, "TxnLineID");
    if (lineId.empty()) return record->node;
    pugi::xml_node line = record->node.find_node([&](pugi::xml_node node) {
        return std::string_view(node.name()) == "TxnLineID" && lineId == node.text().get();
    }).parent();
    if (!line) failure = status::ObjectNotFound(lineId);
    return line;
}

pugi::xml_node FindValue(pugi::xml_node holder, std::string_view owner, std::string_view name) {
    for (pugi::xml_node value : holder.children("DataExtRet")) {
        if (Owner(value) == owner && platform::EqualsNoCase(ChildText(value, "DataExtName"), name)) return value;
    }
    return {};
}

}  // namespace

Response QueryDataExtDefs(Context& context) {
    Response response;
    std::vector<std::string> owners, objects;
    for (pugi::xml_node owner : context.request.children("OwnerID")) owners.emplace_back(owner.text().get());
    for (pugi::xml_node object : context.request.children("AssignToObject")) objects.emplace_back(object.text().get());
    for (pugi::xml_node definition : context.company.Section("DataExtDefs").children("DataExtDefRet")) {
        if (!owners.empty() && std::find(owners.begin(), owners.end(), Owner(definition)) == owners.end()) continue;
        if (!objects.empty()) {
            bool assigned = false;
            for (pugi::xml_node object : definition.children("AssignToObject")) {
                assigned = assigned || std::find(objects.begin(), objects.end(), object.text().get()) != objects.end();
            }
            if (!assigned) continue;
        }
        AppendChildren(response.body, definition);
    }
    if (response.body.empty()) response.status = status::NoMatch();
    return response;
}

Response AddDataExtDef(Context& context) {
    Response response;
    pugi::xml_node body = context.request.child("DataExtDefAdd");
    const std::string owner = Owner(body);
    const std::string_view name = ChildText(body, "DataExtName");
    if (name.empty()) {
        response.status = status::InvalidValue("DataExtName", name);
        return response;
    }
    if (FindDefinition(context.company, owner, name)) {
        response.status = status::NameInUse(name);
        return response;
    }
    pugi::xml_node definitions = context.company.Section("DataExtDefs");
    int lastId = 0;
    for (pugi::xml_node existing : definitions.children("DataExtDefRet")) {
        lastId = std::max(lastId, existing.child("DataExtID").text().as_int());
    }
    pugi::xml_node definition = definitions.append_child("DataExtDefRet");
    SetChildText(definition, "OwnerID", owner);
    SetChildText(definition, "DataExtID", std::to_string(lastId + 1));
    for (pugi::xml_node child : body.children()) {
        if (std::string_view(child.name()) != "OwnerID") definition.append_copy(child);
    }
    // QuickBooks answers these even when the add leaves them out.
    for (const char* flag : {"DataExtListRequire", "DataExtTxnRequire"}) {
        if (!definition.child(flag)) SetChildText(definition, flag, "false");
    }
    if (!definition.child("DataExtFormatString")) definition.append_child("DataExtFormatString");
    WriteInHostForm(context.form, definition);
    context.company.MarkDirty();
    AppendChildren(response.body, definition);
    return response;
}

Response ModifyDataExtDef(Context& context) {
    Response response;
    Company& company = context.company;
    pugi::xml_node body = context.request.child("DataExtDefMod");
    const std::string owner = Owner(body);
    const std::string name(ChildText(body, "DataExtName"));
    pugi::xml_node definition = FindDefinition(company, owner, name);
    if (!definition) {
        response.status = status::ObjectNotFound(name);
        return response;
    }
    const std::string_view newName = ChildText(body, "DataExtNewName");
    if (!newName.empty() && !platform::EqualsNoCase(newName, name) && FindDefinition(company, owner, newName)) {
        response.status = status::NameInUse(newName);
        return response;
    }
    for (pugi::xml_node remove : body.children("RemoveFromObject")) {
        for (pugi::xml_node assigned : definition.children("AssignToObject")) {
            if (std::string_view(assigned.text().get()) == remove.text().get()) {
                definition.remove_child(assigned);
                break;
            }
        }
    }
    pugi::xml_node lastAssigned;
    for (pugi::xml_node assigned : definition.children("AssignToObject")) lastAssigned = assigned;
    for (pugi::xml_node add : body.children("AssignToObject")) {
        lastAssigned = lastAssigned ? definition.insert_copy_after(add, lastAssigned) : definition.append_copy(add);
    }
    if (!newName.empty()) {
        for (pugi::xml_node value : ValuesOf(company, owner, name)) SetChildText(value, "DataExtName", newName);
        SetChildText(definition, "DataExtName", newName);
    }
    WriteInHostForm(context.form, definition);
    company.MarkDirty();
    AppendChildren(response.body, definition);
    return response;
}

Response DeleteDataExtDef(Context& context) {
    Response response;
    Company& company = context.company;
    pugi::xml_node body = context.request.child("DataExtDefDel");
    if (!body) body = context.request;
    const std::string owner = Owner(body);
    const std::string name(ChildText(body, "DataExtName"));
    pugi::xml_node definition = FindDefinition(company, owner, name);
    if (!definition) {
        response.status = status::ObjectNotFound(name);
        return response;
    }
    for (pugi::xml_node value : ValuesOf(company, owner, name)) value.parent().remove_child(value);
    definition.parent().remove_child(definition);
    company.MarkDirty();
    response.body += "\n   ";
    AppendElement(response.body, "OwnerID", owner);
    response.body += "\n   ";
    AppendElement(response.body, "DataExtName", name);
    response.body += "\n   ";
    AppendElement(response.body, "TimeDeleted", NowDateTime());
    return response;
}

Response AddDataExt(Context& context, bool modify) {
    Response response;
    Company& company = context.company;
    pugi::xml_node body = context.request.child(modify ? "DataExtMod" : "DataExtAdd");
    const std::string owner = Owner(body);
    const std::string_view name = ChildText(body, "DataExtName");
    pugi::xml_node definition = FindDefinition(company, owner, name);
    if (!definition) {
        response.status = status::ObjectNotFound(name);
        return response;
    }
    Status failure;
    pugi::xml_node holder = ValueHolder(company, body, failure);
    if (!holder) {
        response.status = failure;
        return response;
    }
    pugi::xml_node value = FindValue(holder, owner, name);
    if (!value) {
        value = holder.append_child("DataExtRet");
        SetChildText(value, "OwnerID", owner);
        SetChildText(value, "DataExtName", ChildText(definition, "DataExtName"));
        SetChildText(value, "DataExtType", ChildText(definition, "DataExtType"));
    }
    SetChildText(value, "DataExtValue", ChildText(body, "DataExtValue"));
    WriteInHostForm(context.form, holder);
    company.MarkDirty();
    AppendChildren(response.body, value);
    return response;
}

Response DeleteDataExt(Context& context) {
    Response response;
    Company& company = context.company;
    pugi::xml_node body = context.request.child("DataExtDel");
    const std::string owner = Owner(body);
    const std::string name(ChildText(body, "DataExtName"));
    Status failure;
    pugi::xml_node holder = ValueHolder(company, body, failure);
    if (!holder) {
        response.status = failure;
        return response;
    }
    pugi::xml_node value = FindValue(holder, owner, name);
    if (!value) {
        response.status = status::ObjectNotFound(name);
        return response;
    }
    holder.remove_child(value);
    company.MarkDirty();
    for (pugi::xml_node child : body.children()) {
        if (IsAggregate(child)) {
            AppendRecord(response.body, child, RecordView{}, 3);
        } else {
            response.body += "\n   ";
            AppendElement(response.body, child.name(), child.text().get());
        }
    }
    response.body += "\n   ";
    AppendElement(response.body, "TimeDeleted", NowDateTime());
    return response;
}

}  // namespace qbsandbox
