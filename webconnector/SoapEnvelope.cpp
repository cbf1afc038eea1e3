// Reading calls and writing answers with pugixml.
#include "webconnector/SoapEnvelope.h"

#include <pugixml.hpp>

#include <cstring>
#include <sstream>

namespace webconnector {
namespace {

std::string_view LocalName(const pugi::xml_node& node) {
    const std::string_view name = node.name();
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The namespace of an element's name, from the declarations in scope.
std::string_view NamespaceOf(const pugi::xml_node& node) {
    const std::string_view name = node.name();
    const std::size_t colon = name.find(':');
    std::string attribute = "xmlns";
    if (colon != std::string_view::npos) attribute += ":" + std::string(name.substr(0, colon));
    for (pugi::xml_node scope = node; scope && scope.type() == pugi::node_element; scope = scope.parent()) {
        if (const pugi::xml_attribute declared = scope.attribute(attribute.c_str())) return declared.value();
    }
    return {};
}

bool Is(const pugi::xml_node& node, std::string_view ns, std::string_view local) {
    return node.type() == pugi::node_element && LocalName(node) == local && NamespaceOf(node) == ns;
}

[[noreturn]] void Refuse(const std::string& why) { throw SoapFault(true, why); }

std::string Save(const pugi::xml_document& document) {
    std::ostringstream out;
    document.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return out.str();
}

// An answer's envelope, its <method>Response element returned to be filled.
pugi::xml_node Answer(pugi::xml_document& document, std::string_view method) {
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
    pugi::xml_node envelope = document.append_child("soap:Envelope");
    envelope.append_attribute("xmlns:soap") = std::string(kSoapNamespace).c_str();
    envelope.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
    envelope.append_attribute("xmlns:xsd") = "http://www.w3.org/2001/XMLSchema";
    pugi::xml_node response = envelope.append_child("soap:Body").append_child((std::string(method) + "Response").c_str());
    response.append_attribute("xmlns") = std::string(kQbwcNamespace).c_str();
    return response;
}

}  // namespace

const std::string* SoapCall::Find(std::string_view name) const {
    for (const auto& [key, value] : parameters) {
        if (key == name) return &value;
    }
    return nullptr;
}

std::string SoapCall::Text(std::string_view name) const {
    if (!inPieces.empty() && inPieces == name) return platform::JoinPieces(pieces);
    const std::string* value = Find(name);
    return value == nullptr ? std::string() : *value;
}

std::string SoapCall::Take(std::string_view name) {
    if (!inPieces.empty() && inPieces == name) return platform::JoinPieces(TakePieces(name));
    for (auto& [key, value] : parameters) {
        if (key == name) return std::move(value);
    }
    return {};
}

platform::ResponsePieces SoapCall::TakePieces(std::string_view name) {
    platform::ResponsePieces taken;
    if (!inPieces.empty() && inPieces == name) {
        taken = std::move(pieces);
        pieces.clear();
        inPieces.clear();
    }
    if (taken.empty()) taken.push_back(Take(name));
    return taken;
}

SoapCall ReadSoapCall(std::string body) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer_inplace(
        body.data(), body.size(), (pugi::parse_default | pugi::parse_doctype) & ~pugi::parse_eol, pugi::encoding_utf8);
    if (!parsed) Refuse(std::string("The call is not well-formed XML: ") + parsed.description());
    for (const pugi::xml_node node : document.children()) {
        if (node.type() == pugi::node_doctype) Refuse("A SOAP message may not hold a document type declaration.");
    }
    const pugi::xml_node envelope = document.document_element();
    if (!Is(envelope, kSoapNamespace, "Envelope")) Refuse("The call is not a SOAP 1.1 envelope.");
    pugi::xml_node soapBody;
    for (const pugi::xml_node child : envelope.children()) {
        if (child.type() != pugi::node_element) continue;
        if (Is(child, kSoapNamespace, "Header") && !soapBody) continue;
        if (!Is(child, kSoapNamespace, "Body") || soapBody) Refuse("The envelope holds something besides its Header and Body.");
        soapBody = child;
    }
    if (!soapBody) Refuse("The envelope has no Body.");
    pugi::xml_node method;
    for (const pugi::xml_node child : soapBody.children()) {
        if (child.type() == pugi::node_element) {
            if (method) Refuse("The Body holds more than one call.");
            method = child;
        } else if (child.type() != pugi::node_pcdata || std::strspn(child.value(), " \t\r\n") != std::strlen(child.value())) {
            Refuse("The Body holds text besides its call.");
        }
    }
    if (!method) Refuse("The Body holds no call.");
    if (NamespaceOf(method) != kQbwcNamespace) {
        Refuse("The call is not in the namespace " + std::string(kQbwcNamespace) + ".");
    }

    SoapCall call;
    call.method = LocalName(method);
    // Each parameter's text where it lies in the buffer; the largest keeps
    // the buffer, the others are copied out.
    struct Span {
        const char* text;
        std::size_t size;
    };
    std::vector<Span> spans;
    std::size_t largest = 0;
    for (const pugi::xml_node parameter : method.children()) {
        if (parameter.type() == pugi::node_pcdata) {
            if (std::strspn(parameter.value(), " \t\r\n") != std::strlen(parameter.value())) {
                Refuse("The call " + call.method + " holds text outside its parameters.");
            }
            continue;
        }
        if (parameter.type() != pugi::node_element) continue;
        if (NamespaceOf(parameter) != kQbwcNamespace) {
            Refuse("The parameter " + std::string(LocalName(parameter)) + " is not in the namespace " +
                   std::string(kQbwcNamespace) + ".");
        }
        const std::string name(LocalName(parameter));
        if (call.Find(name) != nullptr) Refuse("The parameter " + name + " is given twice.");
        Span span{"", 0};
        int texts = 0;
        for (const pugi::xml_node part : parameter.children()) {
            if (part.type() == pugi::node_element) Refuse("The parameter " + name + " holds elements, not text.");
            if (part.type() == pugi::node_pcdata || part.type() == pugi::node_cdata) {
                if (++texts > 1) Refuse("The parameter " + name + " mixes text with CDATA or comments.");
                span = {part.value(), std::strlen(part.value())};
            }
        }
        call.parameters.emplace_back(name, std::string());
        spans.push_back(span);
        if (span.size > spans[largest].size) largest = spans.size() - 1;
    }
    for (std::size_t i = 0; i < spans.size(); ++i) {
        if (i != largest) call.parameters[i].second.assign(spans[i].text, spans[i].size);
    }
    if (!spans.empty()) {
        const Span keep = spans[largest];
        document.reset();  // the buffer is ours again
        std::memmove(body.data(), keep.text, keep.size);
        body.resize(keep.size);
        call.parameters[largest].second = std::move(body);
    }
    return call;
}

std::string WriteStringResult(std::string_view method, std::string_view result) {
    pugi::xml_document document;
    Answer(document, method).append_child((std::string(method) + "Result").c_str()).text().set(std::string(result).c_str());
    return Save(document);
}

std::string WriteIntResult(std::string_view method, int result) {
    pugi::xml_document document;
    Answer(document, method).append_child((std::string(method) + "Result").c_str()).text().set(result);
    return Save(document);
}

std::string WriteArrayResult(std::string_view method, const std::vector<std::string>& result) {
    pugi::xml_document document;
    pugi::xml_node array = Answer(document, method).append_child((std::string(method) + "Result").c_str());
    for (const std::string& text : result) array.append_child("string").text().set(text.c_str());
    return Save(document);
}

std::string WriteFault(const SoapFault& fault) {
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
    pugi::xml_node envelope = document.append_child("soap:Envelope");
    envelope.append_attribute("xmlns:soap") = std::string(kSoapNamespace).c_str();
    pugi::xml_node node = envelope.append_child("soap:Body").append_child("soap:Fault");
    node.append_child("faultcode").text().set(fault.Client() ? "soap:Client" : "soap:Server");
    node.append_child("faultstring").text().set(fault.what());
    // Every fault here is about the call in the Body (the service reads no
    // header), which SOAP 1.1 says with a detail element: without it a .NET
    // client takes the fault for a header's and raises SoapHeaderException.
    node.append_child("detail");
    return Save(document);
}

}  // namespace webconnector
