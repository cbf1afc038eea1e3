// The library's two notice windows, as text and as an interface.
//
// The parser notice tells the user that the XML parser every response needs
// is missing (the transport shows it before it raises 0x800407CF). The
// connection-error notice explains a failed connection to QuickBooks by the
// request processor's error number, with the calling application's name in
// its texts; nothing in the library shows it on its own, a client calls
// LoadConnErrorMsg. What the windows say is built here; how they are shown
// belongs to the program: it installs its own NoticeWindows, and until it
// does, the notices go to standard error and never block.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quadrel {

struct ParserMissingNotice {
    std::string Caption;
    std::string Message;
    std::string LinkText;
    // The parser's download page (a setting, see SetParserDownloadAddress).
    std::string DownloadAddress;

    static ParserMissingNotice Standard();
};

struct ConnectErrorNotice {
    std::string Caption;
    std::string Status;       // lblRedStatus
    std::string Description;  // lblDesc
    std::string Hint;         // lblBold; empty: hidden
    // The description label moved up and made taller (permission texts).
    bool TallDescription = false;
};

// The texts of the connection-error notice for a processor error number.
ConnectErrorNotice MakeConnectErrorNotice(std::uint32_t error_number, std::string_view app_name);

class NoticeWindows {
public:
    virtual ~NoticeWindows() = default;
    // Both are modal: they return when the user has closed the window.
    virtual void ShowParserMissing(const ParserMissingNotice& notice) = 0;
    virtual void ShowConnectError(const ConnectErrorNotice& notice) = 0;
};

// The windows in use; the standard-error ones until the program installs
// its own. Installing null puts the standard-error ones back.
std::shared_ptr<NoticeWindows> Notices();
void InstallNoticeWindows(std::shared_ptr<NoticeWindows> windows);

// Fills the connection-error notice and shows it.
void LoadConnErrorMsg(std::uint32_t error_number, std::string_view app_name);

// The parser download page; an empty text restores the default.
void SetParserDownloadAddress(std::string address);

}  // namespace quadrel
