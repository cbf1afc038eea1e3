// The request dispatcher: parsing, routing by request name, response layout.
#include "sandbox/Dispatcher.h"

#include <pugixml.hpp>

#include <cstddef>
#include <functional>
#include <optional>

#include "platform/requestprocessor/ProcessorErrors.h"
#include "platform/text/LargeText.h"
#include "sandbox/MessageCheck.h"
#include "sandbox/MessageDefinitions.h"
#include "sandbox/XmlText.h"

namespace qbsandbox {
namespace {

constexpr const char* kSource = "QBXMLRP2";

using Handler = std::function<Response(Context&)>;

struct Route {
    Route(Handler h, double version = 1.0, std::string required = {})
        : handler(std::move(h)), min_version(version), body(std::move(required)) {}
    Handler handler;
    double min_version;
    std::string body;  // child element the request must hold, if any
};

// `why` (what broke the definition) follows QuickBooks' text in brackets.
[[noreturn]] void ParseError(std::string_view why = {}) {
    std::string detail;
    if (!why.empty()) {
        detail += '(';
        detail += why;
        detail += ')';
    }
    platform::RaiseProcessorError(platform::processor_errors::kParseError, kSource, detail);
}

std::vector<const KindInfo*> NameSpaceKinds(std::string_view space) { return KindsInNameSpace(space); }

bool EndsWith(std::string_view text, std::string_view suffix, std::string_view& prefix) {
    if (!text.ends_with(suffix)) return false;
    prefix = text.substr(0, text.size() - suffix.size());
    return true;
}

std::optional<Route> RouteFor(std::string_view name, Company& company) {
    const auto single = [&company](pugi::xml_node (Company::*record)() const) {
        return Handler([&company, record](Context& context) { return QuerySingleRecord(context, (company.*record)()); });
    };
    if (name == "HostQueryRq") return Route{single(&Company::Host)};
    if (name == "CompanyQueryRq") return Route{single(&Company::CompanyRecord)};
    if (name == "CompanyActivityQueryRq") return Route{single(&Company::CompanyActivity), 1.0};
    if (name == "PreferencesQueryRq") return Route{single(&Company::Preferences), 1.1};
    for (auto [request, space] : {std::pair<std::string_view, std::string_view>{"ItemQueryRq", "Item"},
                                  {"EntityQueryRq", "Entity"}, {"TermsQueryRq", "Terms"}}) {
        if (name == request) {
            const std::string ns(space);
            return Route{[ns](Context& context) { return QueryRecords(context, NameSpaceKinds(ns)); }};
        }
    }
    if (name == "ListDelRq") return Route{DeleteList};
    if (name == "TxnDelRq") return Route{DeleteTxn};
    if (name == "TxnVoidRq") return Route{VoidTxn, 2.0};
    if (name == "ListDeletedQueryRq") return Route{[](Context& c) { return QueryDeleted(c, true); }, 2.0};
    if (name == "TxnDeletedQueryRq") return Route{[](Context& c) { return QueryDeleted(c, false); }, 2.0};
    if (name == "ClearedStatusModRq") return Route{ModifyClearedStatus, 2.0, "ClearedStatusMod"};
    if (name == "DataExtDefQueryRq") return Route{QueryDataExtDefs, 2.0};
    if (name == "DataExtDefAddRq") return Route{AddDataExtDef, 2.0, "DataExtDefAdd"};
    if (name == "DataExtDefModRq") return Route{ModifyDataExtDef, 2.0, "DataExtDefMod"};
    if (name == "DataExtDefDelRq") return Route{DeleteDataExtDef, 2.0};
    if (name == "DataExtAddRq") return Route{[](Context& c) { return AddDataExt(c, false); }, 2.0, "DataExtAdd"};
    if (name == "DataExtModRq") return Route{[](Context& c) { return AddDataExt(c, true); }, 2.0, "DataExtMod"};
    if (name == "DataExtDelRq") return Route{DeleteDataExt, 2.0, "DataExtDel"};
    if (name == "BillToPayQueryRq") return Route{QueryBillsToPay, 2.0};
    if (name == "ReceivePaymentToDepositQueryRq") return Route{QueryFundsToDeposit, 2.0};
    if (name == "ListDisplayAddRq" || name == "ListDisplayModRq" || name == "TxnDisplayAddRq" ||
        name == "TxnDisplayModRq") {
        // QuickBooks shows its own form; nothing comes back but the status.
        return Route{[](Context&) { return Response{}; }, 3.0};
    }
    std::string_view prefix;
    if (EndsWith(name, "ReportQueryRq", prefix) && !prefix.empty()) {
        const std::string requestName(name);
        return Route{[requestName](Context& c) { return QueryReport(c, requestName); }, 2.0};
    }
    for (auto [suffix, kindOf] : {std::pair<std::string_view, int>{"QueryRq", 0}, {"AddRq", 1}, {"ModRq", 2}}) {
        if (!EndsWith(name, suffix, prefix)) continue;
        const KindInfo* kind = KindByName(prefix);
        if (kind == nullptr || kind->name != prefix) return std::nullopt;
        switch (kindOf) {
            case 0: return Route{[kind](Context& c) { return QueryRecords(c, {kind}); }, kind->min_version_number};
            case 1: return Route{[kind](Context& c) { return AddRecord(c, *kind); }, kind->min_version_number, kind->add_body};
            default: return Route{[kind](Context& c) { return ModifyRecord(c, *kind); }, kind->min_version_number, kind->mod_body};
        }
    }
    return std::nullopt;
}

std::optional<Route> SubscriptionRouteFor(std::string_view name) {
    static constexpr std::string_view kNames[] = {
        "UIEventSubscriptionAddRq", "UIExtensionSubscriptionAddRq", "DataEventSubscriptionAddRq",
        "UIEventSubscriptionQueryRq", "UIExtensionSubscriptionQueryRq", "DataEventSubscriptionQueryRq",
        "SubscriptionQueryRq", "SubscriptionDelRq"};
    for (std::string_view known : kNames) {
        if (name == known) {
            const std::string requestName(name);
            return Route{[requestName](Context& c) { return HandleSubscription(c, requestName); }, 1.0};
        }
    }
    return std::nullopt;
}

// qbXML nests a few levels deep; a request nested deeper than any qbXML
// message is refused before handlers walk it.
constexpr int kDeepestRequest = 64;

bool TooDeep(pugi::xml_node request) {
    std::vector<std::pair<pugi::xml_node, int>> pending{{request, 1}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        if (depth > kDeepestRequest) return true;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() == pugi::node_element) pending.emplace_back(child, depth + 1);
        }
    }
    return false;
}

// The qbXML version a request declares, from <?qbxml version="x"?> or its
// DOCTYPE; empty when it declares none.
std::string DeclaredVersion(const pugi::xml_document& document) {
    for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_pi && std::string_view(node.name()) == "qbxml") {
            const std::string_view value = node.value();
            const std::size_t start = value.find('"');
            const std::size_t end = start == std::string_view::npos ? start : value.find('"', start + 1);
            if (end != std::string_view::npos) return std::string(value.substr(start + 1, end - start - 1));
        }
        if (node.type() == pugi::node_doctype) {
            const std::string_view value = node.value();
            const std::size_t start = value.find("QBD ");
            const std::size_t end = value.find("//EN", start);
            if (start != std::string_view::npos && end != std::string_view::npos) {
                return std::string(value.substr(start + 4, end - start - 4));
            }
        }
    }
    return {};
}

void AppendResponse(std::string& out, std::string_view requestName, pugi::xml_node request, const Response& response,
                    platform::ResponseSink* pieces) {
    std::string name(requestName.substr(0, requestName.size() - 2));
    name += "Rs";
    out += "\n  <";
    out += name;
    if (pugi::xml_attribute id = request.attribute("requestID")) {
        out += " requestID=\"";
        AppendEscaped(out, id.value(), true);
        out += '"';
    }
    out += " statusCode=\"" + std::to_string(response.status.code) + "\" statusSeverity=\"";
    out += response.status.Severity();
    out += "\" statusMessage=\"";
    AppendEscaped(out, response.status.message, true);
    out += '"';
    for (const auto& [attribute, value] : response.attributes) {
        out += ' ';
        out += attribute;
        out += "=\"";
        AppendEscaped(out, value, true);
        out += '"';
    }
    if (response.body.empty() && !response.write_body) {
        out += " />";
        return;
    }
    out += '>';
    out += response.body;
    if (response.write_body) {
        TextOut body(out, pieces);
        response.write_body(body);
    }
    out += "\n  </";
    out += name;
    out += '>';
}

// The answers a large set's room is sized from.
constexpr std::size_t kSizingAnswers = 64;

// The response text, whole, or (given `pieces`) what follows the pieces a
// large answer has handed over.

std::string Process(Company& company, SessionState& session, std::string_view text, bool subscriptions,
                    platform::ResponseSink* pieces = nullptr) {
    pugi::xml_document document;
    // A value of blanks alone is a value: kept as the element's only content.
    const unsigned options = pugi::parse_default | pugi::parse_pi | pugi::parse_doctype | pugi::parse_ws_pcdata_single;
    if (!document.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8)) ParseError();
    pugi::xml_node root = document.child("QBXML");
    const char* setName = subscriptions ? "QBXMLSubscriptionMsgsRq" : "QBXMLMsgsRq";
    pugi::xml_node set = root.child(setName);
    if (!root || !set || document.document_element() != root) ParseError();

    const std::string declared = DeclaredVersion(document);
    if (!declared.empty()) {
        bool supported = false;
        for (const std::string& version : company.SupportedVersions()) supported = supported || version == declared;
        if (!supported) {
            platform::RaiseProcessorError(platform::processor_errors::kVersionNotSupported, kSource,
                                          "(\"" + declared + "\")");
        }
    }
    const std::string_view onError = set.attribute("onError").value();
    if (!subscriptions && !onError.empty() && onError != "stopOnError" && onError != "continueOnError") ParseError();
    const bool stopOnError = !subscriptions && onError != "continueOnError";

    // The message's definitions (its declared version, else the host's) and
    // the host's own, whose form stored records take.
    const std::vector<std::string> supported = company.SupportedVersions();
    const std::string hostVersion = supported.empty() ? std::string() : supported.back();
    const std::string version = declared.empty() ? hostVersion : declared;
    const MessageDefinitions* definitions = version.empty() ? nullptr : DefinitionsFor(version, company.Country());
    const MessageDefinitions* form = hostVersion.empty() ? nullptr : DefinitionsFor(hostVersion, company.Country());
    if (definitions != nullptr && subscriptions && !definitions->HasSubscriptions()) definitions = nullptr;

    // Every request is checked before any is carried out: a request that
    // breaks its definition fails the whole set; a value that does not
    // convert fails its own request.
    struct Checked {
        pugi::xml_node request;
        Route route;
        std::optional<Status> value_fault;
    };
    std::vector<Checked> requests;
    for (pugi::xml_node request : set.children()) {
        if (request.type() != pugi::node_element) continue;
        if (TooDeep(request)) ParseError();
        std::optional<Status> valueFault;
        if (definitions != nullptr) {
            const ElementDefinition* definition = subscriptions ? definitions->SubscriptionRequest(request.name())
                                                                : definitions->Request(request.name());
            if (definition == nullptr) {
                ParseError(std::string(request.name()) + ": not a request of qbXML " + definitions->Version());
            }
            CheckResult checked = CheckElement(*definition, request, VersionNumber(version));
            if (checked.Refused()) ParseError(checked.fault);
            valueFault = std::move(checked.status);
        }
        std::optional<Route> route = subscriptions ? SubscriptionRouteFor(request.name())
                                                   : RouteFor(request.name(), company);
        if (!route) ParseError();
        if (!route->body.empty() && !request.child(route->body.c_str())) ParseError();
        requests.push_back({request, std::move(*route), std::move(valueFault)});
    }

    std::string out = "<?xml version=\"1.0\" ?>\n<QBXML>\n <";
    out += subscriptions ? "QBXMLSubscriptionMsgsRs" : "QBXMLMsgsRs";
    out += '>';
    const double hostNumber = company.HostVersionNumber();
    const std::size_t start = out.size();
    std::size_t answered = 0;
    for (auto& [request, route, valueFault] : requests) {
        // A set of many requests (a commit's adds) is answered into room
        // taken once, from the size of the first answers, rather than grown
        // (and copied) step by step. An answer handed over in pieces takes
        // its own room.
        if (answered++ == kSizingAnswers && pieces == nullptr) {
            const std::size_t each = (out.size() - start) / kSizingAnswers;
            platform::ReserveLargeText(out, out.size() + each * (requests.size() - kSizingAnswers) / 4 * 5 + 4096);
        }
        Response response;
        if (valueFault) {
            response.status = *valueFault;
        } else if (route.min_version > hostNumber + 1e-9) {
            response.status = status::NotSupportedByVersion();
        } else {
            Context context{company, session, request, form};
            try {
                response = route.handler(context);
            } catch (const std::exception&) {
                // Nothing a request holds should get here; if it does, the
                // request fails as QuickBooks reports its own faults.
                response = Response{};
                response.status = status::InternalError();
            }
        }
        AppendResponse(out, request.name(), request, response, pieces);
        if (stopOnError && response.status.IsError()) break;
    }
    out += "\n </";
    out += subscriptions ? "QBXMLSubscriptionMsgsRs" : "QBXMLMsgsRs";
    out += ">\n</QBXML>\n";
    return out;
}

}  // namespace

std::string ProcessMessageSet(Company& company, SessionState& session, std::string_view request) {
    return Process(company, session, request, false);
}

std::string ProcessMessageSetInto(Company& company, SessionState& session, std::string_view request,
                                  platform::ResponseSink& pieces) {
    return Process(company, session, request, false, &pieces);
}

std::string ProcessSubscriptionSet(Company& company, SessionState& session, std::string_view request) {
    return Process(company, session, request, true);
}

}  // namespace qbsandbox
