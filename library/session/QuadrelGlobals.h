// The global object: the door through which a client enters the library.
//
// Every member is static and reads the calling thread's module state, so
// all callers of a thread share one connection and one company root. It
// converts enumeration codes and texts through the catalogue, hands out the
// thread's connection object and opens a session through it, and hands out
// the company root and its collections, refusing them while the thread has
// no session (0x800403E8 "QBConnect has not been called, or it failed");
// the connection's subscription collections need no session.
// The collection getters come from the company root's table
// (CompanyCollections.def): one per row marked Global.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "library/framework/Catalogue.h"
#include "library/framework/OleDate.h"
#include "library/session/Company.h"

namespace quadrel {

class QBConnection;
class UIExtensionSubscriptions;
class UISubscriptions;

class QuadrelGlobals {
public:
    // The description of the value with `code`; "" on any failure.
    static std::string EStr(std::int32_t code, ywEnumerationType enumeration);
    // The code of the value whose key matches `description` (spaces
    // removed, case ignored); 0 on any failure.
    static std::int32_t eVal(std::string_view description, ywEnumerationType enumeration);
    // The value's element text as registered (often ""); "" on any failure.
    static std::string EXMLStr(std::int32_t code, ywEnumerationType enumeration);
    // The date 0 ("None").
    static OleDate qbNullDate() noexcept { return OleDate{}; }
    static std::shared_ptr<Enumerations> QBEnumerations();

    // The thread's connection object, made on first use.
    static std::shared_ptr<quadrel::QBConnection> QBConnection();
    // Connect of the thread's connection object.
    static std::int32_t QBConnect(const std::string& app_id, const std::string& app_name,
                                  std::int32_t connection_type, const std::string& qbw_file_path = {});

    // The company root, after the connected check.
    static std::shared_ptr<quadrel::Company> Company();

    // The menu-extension and company-file-event subscriptions of the
    // thread's connection object. No session is asked for: a subscription
    // connect opens none.
    static std::shared_ptr<::quadrel::UIExtensionSubscriptions> UIExtensionSubscriptions();
    static std::shared_ptr<::quadrel::UISubscriptions> UISubscriptions();

// Rows marked Global get a getter; CompanyOnly rows do not.
#define QUADREL_GLOBAL_GETTER_Global(declaration) declaration
#define QUADREL_GLOBAL_GETTER_CompanyOnly(declaration)
#define QUADREL_COMPANY_COLLECTION(Getter, Class, Made, Master, ListsKey, Global, Guard, Role) \
    QUADREL_GLOBAL_GETTER_##Global(static std::shared_ptr<::quadrel::Class> Getter();)
#include "library/session/CompanyCollections.def"

    // A collection of the company root by its getter's name, after the
    // connected check (the getters above, for code that picks one by name).
    static std::shared_ptr<void> CompanyCollection(std::string_view getter);

    // The common application-data folder; "" when it is not known.
    static std::string GetDataPath();

private:
    // Raises 0x800403E8 while the thread has no session.
    static void RequireConnection();
    // The company root of a connected thread; the missing-object error when
    // the company query left none.
    static std::shared_ptr<quadrel::Company> RequireCompanyRoot();
};

}  // namespace quadrel
