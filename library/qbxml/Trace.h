// The request trace file (RequestTraceLog).
//
// While the connection has a trace path, every send writes the request and
// the response into it between <OUTGOING> and <RETURNS> tags, under a
// <QuadrelLog ...> header that names the company and the host; each write
// is one line ending in CR LF, and the file is opened and closed for each.
// It holds the company's answers, so it is its owner's to read alone (0600;
// a file that stood at the path open to others is narrowed).
// Before a text is written, the bare XML declaration and the DOCTYPEs of the
// usual qbXML versions are taken out, and social security and card numbers
// are masked so that they never stand in a trace in the clear. A failure to
// write loses that write and never disturbs a send; the first failed write
// of a trace file is said on standard error (once per file), so that a
// trace that cannot be written does not pass unnoticed.
#pragma once

#include <string>
#include <string_view>

namespace quadrel {

// What the header line tells.
struct TraceHeader {
    std::string CompanyPath;
    std::string QbxmlVersion;
    std::string ProductName;
    std::string MajorVersion;
    std::string MinorVersion;
    std::string QuadrelVersion;
};

namespace detail {

// The header line, without its line end. The company path has every "&"
// replaced by "+"; attribute values are escaped.
std::string TraceHeaderLine(const TraceHeader& header);

// The text as the trace writes it: declaration and DOCTYPEs removed,
// personal numbers masked.
std::string TraceText(std::string_view text);

// One trace write to the session's trace path (nothing when it is empty).
void WriteTrace(std::string_view text);

// Creates the file anew holding the header line; false when it cannot be
// written.
bool StartTraceFile(const std::string& path, const TraceHeader& header);
// Appends the end line "</QuadrelLog>"; false when it cannot be written.
bool EndTraceFile(const std::string& path);

}  // namespace detail
}  // namespace quadrel
