// The request trace file: header, cleaning, masking and the writes.
#include "library/qbxml/Trace.h"

#include <array>
#include <exception>
#include <iostream>

#include "library/framework/SessionState.h"
#include "platform/error/Error.h"
#include "platform/files/Files.h"
#include "platform/xml/Escaping.h"

namespace quadrel::detail {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Taken out of every traced text, in this order.
constexpr std::string_view kBareDeclaration = "<?xml version=\"1.0\" ?>";
constexpr std::array<std::string_view, 12> kTracedDoctypeVersions = {
    "1.0", "1.1", "2.0", "CA2.0", "CA3.0", "2.1", "3.0", "4.0", "4.1", "5.0", "6.0", "7.0"};

// Elements whose text is personal data (identity numbers of every edition,
// tax ids, card numbers); all but the last four characters are masked.
constexpr std::array<std::string_view, 5> kMaskedElements = {"SSN", "SIN", "NiNumber", "VendorTaxIdent",
                                                             "CreditCardNumber"};
constexpr std::size_t kVisibleTail = 4;
// Custom fields that hold bank details (the bank deposit file's routing
// and account numbers); their values are masked as those elements are.
constexpr std::array<std::string_view, 2> kMaskedCustomFields = {"ABA Routing Number", "Bank Account Number"};

void RemoveAll(std::string& text, std::string_view what) {
    std::size_t at = text.find(what);
    if (at == std::string::npos) return;
    std::string kept;
    kept.reserve(text.size());
    std::size_t from = 0;
    for (; at != std::string::npos; at = text.find(what, from)) {
        kept.append(text, from, at - from);
        from = at + what.size();
    }
    kept.append(text, from, std::string::npos);
    text.swap(kept);
}

// Masks the text of the element opened at `at` (`open` and `close` its
// tags); returns the position after it, npos when it is not closed.
std::size_t MaskValueAt(std::string& text, std::size_t at, std::string_view open, std::string_view close) {
    const std::size_t value = at + open.size();
    const std::size_t end = text.find(close, value);
    if (end == std::string::npos) return std::string::npos;
    const std::size_t length = end - value;
    const std::size_t masked = length > kVisibleTail ? length - kVisibleTail : length;
    for (std::size_t i = 0; i < masked; ++i) text[value + i] = '*';
    return end + close.size();
}

void MaskElement(std::string& text, std::string_view name) {
    std::string open = "<";
    open.append(name).push_back('>');
    std::string close = "</";
    close.append(name).push_back('>');
    std::size_t at = text.find(open);
    while (at != std::string::npos) {
        const std::size_t after = MaskValueAt(text, at, open, close);
        if (after == std::string::npos) return;
        at = text.find(open, after);
    }
}

// Masks the DataExtValue that follows each DataExtName of `name` (before
// the next custom field's name).
void MaskCustomField(std::string& text, std::string_view name) {
    constexpr std::string_view kNameOpen = "<DataExtName>";
    constexpr std::string_view kValueOpen = "<DataExtValue>";
    constexpr std::string_view kValueClose = "</DataExtValue>";
    std::string named(kNameOpen);
    named.append(name).append("</DataExtName>");
    std::size_t at = text.find(named);
    while (at != std::string::npos) {
        const std::size_t from = at + named.size();
        const std::size_t value = text.find(kValueOpen, from);
        const std::size_t next = text.find(kNameOpen, from);
        if (value == std::string::npos) return;
        std::size_t after = from;
        if (next == std::string::npos || value < next) {
            after = MaskValueAt(text, value, kValueOpen, kValueClose);
            if (after == std::string::npos) return;
        }
        at = text.find(named, after);
    }
}

// A header value escaped, not written as it stands: a quote or "<" in a
// company path or product name would end the attribute and leave the trace
// file unreadable as XML.
void AppendAttributeValue(std::string& out, std::string_view value) {
    platform::AppendEscaped(out, value, platform::kAttributeEscapes);
}

}  // namespace

std::string TraceHeaderLine(const TraceHeader& header) {
    std::string company = header.CompanyPath;
    for (char& c : company) {
        if (c == '&') c = '+';
    }
    std::string line = "<QuadrelLog CompanyPath=\"";
    AppendAttributeValue(line, company);
    line.append("\" qbXMLVersion=\"");
    AppendAttributeValue(line, header.QbxmlVersion);
    line.append("\" ProductName=\"");
    AppendAttributeValue(line, header.ProductName);
    line.append("\" MajorVersion=\"");
    AppendAttributeValue(line, header.MajorVersion);
    line.append("\" MinorVersion = \"");
    AppendAttributeValue(line, header.MinorVersion);
    line.append("\" QuadrelVersion=\"");
    AppendAttributeValue(line, header.QuadrelVersion);
    line.append("\">");
    return line;
}

std::string TraceText(std::string_view text) {
    std::string out(text);
    RemoveAll(out, kBareDeclaration);
    for (std::string_view version : kTracedDoctypeVersions) {
        std::string doctype = "<!DOCTYPE QBXML PUBLIC '-//INTUIT//DTD QBXML QBD ";
        doctype.append(version).append("//EN' >");
        RemoveAll(out, doctype);
    }
    for (std::string_view name : kMaskedElements) MaskElement(out, name);
    for (std::string_view name : kMaskedCustomFields) MaskCustomField(out, name);
    return out;
}

namespace {

// The trace file of this thread whose failed write was reported last.
thread_local std::string reportedFailurePath;

// A write to `path` failed: said once on standard error for each trace
// file, so that a trace that cannot be written does not pass unnoticed.
void ReportFailedWrite(const std::string& path, std::exception_ptr failure) {
    if (reportedFailurePath == path) return;
    reportedFailurePath = path;
    std::string why;
    try {
        std::rethrow_exception(failure);
    } catch (const Error& error) {
        why = error.Description();
    } catch (const std::exception& error) {
        why = error.what();
    } catch (...) {
        why = "unknown failure";
    }
    std::cerr << "The request trace " << path << " could not be written (" << why
              << "); the requests and responses it misses are lost.\n";
    std::cerr.flush();
}

}  // namespace

void WriteTrace(std::string_view text) {
    const std::string& path = Session().TracePath;
    if (path.empty()) return;
    try {
        std::string line = TraceText(text);
        line.append(kLineEnd);
        platform::AppendToFile(path, line, platform::FileAccess::kOwnerOnly);
    } catch (...) {
        // A trace write that fails is lost; the send goes on.
        ReportFailedWrite(path, std::current_exception());
    }
}

bool StartTraceFile(const std::string& path, const TraceHeader& header) {
    try {
        std::string line = TraceHeaderLine(header);
        line.append(kLineEnd);
        platform::WriteFileAtomically(path, line, platform::FileAccess::kOwnerOnly);
        return true;
    } catch (...) {
        return false;
    }
}

bool EndTraceFile(const std::string& path) {
    try {
        std::string line = "</QuadrelLog>";
        line.append(kLineEnd);
        platform::AppendToFile(path, line, platform::FileAccess::kOwnerOnly);
        return true;
    } catch (...) {
        ReportFailedWrite(path, std::current_exception());
        return false;
    }
}

}  // namespace quadrel::detail
