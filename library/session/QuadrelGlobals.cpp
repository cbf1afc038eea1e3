// The global object's members.
#include "library/session/QuadrelGlobals.h"

#include "library/framework/Errors.h"
#include "library/framework/SessionState.h"
#include "library/framework/Startup.h"
#include "library/framework/SystemSettings.h"
#include "library/qbxml/SessionErrors.h"
#include "library/reports/SubscriptionCollections.h"
#include "library/session/QBConnection.h"

namespace quadrel {
namespace {

// Answers static calls from shared state rather than from an object. Conversions look an
// enumeration up in the module's catalogue and then a value within it, and a miss at either step
// gives an empty result instead of an error. Connection calls go through one lazily made object
// kept in the session state. Collection getters check for a session ticket, then for a company
// root, and only then ask that root for the collection.
const YXEnum* EnumerationAt(ywEnumerationType enumeration) {
    const EnumPtr* found = Module().Catalogue->Find(enumeration);
    return found ? found->get() : nullptr;
}

}  // namespace

std::string QuadrelGlobals::EStr(std::int32_t code, ywEnumerationType enumeration) {
    const YXEnum* e = EnumerationAt(enumeration);
    const yxEnumValue* v = e ? e->FindCode(code) : nullptr;
    return v ? v->Description() : std::string();
}

// A caller cannot tell a miss from a value registered with code 0, should an enumeration hold one.
std::int32_t QuadrelGlobals::eVal(std::string_view description, ywEnumerationType enumeration) {
    const YXEnum* e = EnumerationAt(enumeration);
    const yxEnumValue* v = e ? e->FindKey(description) : nullptr;
    return v ? v->Code() : 0;
}

std::string QuadrelGlobals::EXMLStr(std::int32_t code, ywEnumerationType enumeration) {
    const YXEnum* e = EnumerationAt(enumeration);
    const yxEnumValue* v = e ? e->FindCode(code) : nullptr;
    return v ? v->XMLTag() : std::string();
}

std::shared_ptr<Enumerations> QuadrelGlobals::QBEnumerations() { return Module().Catalogue; }

std::shared_ptr<quadrel::QBConnection> QuadrelGlobals::QBConnection() {
    // The reference binds to the session state's own slot, so the assignment below stores the new
    // object there. A copied pointer would leave the slot empty and make another connection on the
    // next call.
    std::shared_ptr<quadrel::QBConnection>& global = Session().GlobalConnection;
    if (!global) global = std::make_shared<quadrel::QBConnection>();
    return global;
}

std::int32_t QuadrelGlobals::QBConnect(const std::string& app_id, const std::string& app_name,
                                       std::int32_t connection_type, const std::string& qbw_file_path) {
    return QBConnection()->Connect(app_id, app_name, connection_type, qbw_file_path);
}

std::shared_ptr<UIExtensionSubscriptions> QuadrelGlobals::UIExtensionSubscriptions() {
    return QBConnection()->UIExtensionSubscriptions();
}

std::shared_ptr<UISubscriptions> QuadrelGlobals::UISubscriptions() { return QBConnection()->UISubscriptions(); }

void QuadrelGlobals::RequireConnection() {
    // The ticket decides, not the connection object, which can exist before a connect and after a
    // close.
    if (Session().SessionTicket.empty()) Raise(ErrorId::NotConnected);
}

std::shared_ptr<quadrel::Company> QuadrelGlobals::RequireCompanyRoot() {
    // This comes first so that a closed session gives the not-connected error even if an old root
    // is still held.
    RequireConnection();
    std::shared_ptr<quadrel::Company> root = CurrentCompany();
    if (!root) RaiseObjectNotSet("Quadrel", "the company root (the company query of the connect failed)");
    return root;
}

std::shared_ptr<quadrel::Company> QuadrelGlobals::Company() {
    // Null can still come back on a connected thread, because only RequireCompanyRoot turns a
    // missing root into an error.
    RequireConnection();
    return CurrentCompany();
}

// The ## picks the header's Global or CompanyOnly wrapper for each row, so a CompanyOnly row drops
// its definition here just as it dropped its declaration there.
#define QUADREL_COMPANY_COLLECTION(Getter, Class, Made, Master, ListsKey, Global, Guard, Role) \
    QUADREL_GLOBAL_GETTER_##Global(                                                            \
        std::shared_ptr<::quadrel::Class> QuadrelGlobals::Getter() { return RequireCompanyRoot()->Getter(); })
#include "library/session/CompanyCollections.def"

std::shared_ptr<void> QuadrelGlobals::CompanyCollection(std::string_view getter) {
    return RequireCompanyRoot()->CollectionNamed(getter);
}

std::string QuadrelGlobals::GetDataPath() {
    try {
        return CommonAppDataPath().string();
    } catch (...) {
        return {};
    }
}

}  // namespace quadrel
