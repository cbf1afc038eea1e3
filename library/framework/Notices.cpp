// The notice texts and the standard-error windows.
#include "library/framework/Notices.h"

#include <iostream>
#include <mutex>

#include "platform/requestprocessor/ProcessorErrors.h"

namespace quadrel {
namespace {

constexpr std::string_view kDefaultDownloadAddress =
    "https://www.microsoft.com/en-us/download/details.aspx?id=15697";

struct NoticeSettings {
    std::mutex lock;
    std::shared_ptr<NoticeWindows> windows;
    std::string download_address{kDefaultDownloadAddress};
};

NoticeSettings& Settings() {
    static NoticeSettings settings;
    return settings;
}

class StandardErrorNotices final : public NoticeWindows {
public:
    void ShowParserMissing(const ParserMissingNotice& n) override {
        std::cerr << n.Caption << "\n" << n.Message << "\n" << n.LinkText << ": " << n.DownloadAddress << "\n";
    }
    void ShowConnectError(const ConnectErrorNotice& n) override {
        std::cerr << n.Caption << "\n" << n.Status << "\n" << n.Description << "\n";
        if (!n.Hint.empty()) std::cerr << n.Hint << "\n";
    }
};

}  // namespace

ParserMissingNotice ParserMissingNotice::Standard() {
    ParserMissingNotice n;
    n.Caption = "ERROR - This application cannot continue.";
    n.Message =
        "The installation of the Microsoft XML Parser version 4.0 is either missing or corrupted.  This "
        "application will not function until the parser installation has been corrected.  Click on the following "
        "link to upgrade your installation and then select \"Open\" when prompted.  After upgrading your parser "
        "installation you will need to restart this application.";
    n.LinkText = "Upgrade installation of the Microsoft XML 4.0 Parser";
    std::lock_guard guard(Settings().lock);
    n.DownloadAddress = Settings().download_address;
    return n;
}

ConnectErrorNotice MakeConnectErrorNotice(std::uint32_t error_number, std::string_view app_name) {
    namespace processor_errors = platform::processor_errors;
    const std::string a(app_name);
    ConnectErrorNotice n;
    n.Caption = a + " Connection Error";
    switch (error_number) {
        case processor_errors::kModalDialogShowing:
            n.Status = "There is a fixed dialog window open in QuickBooks.";
            n.Description = "Please close all open windows and retry.";
            break;
        case processor_errors::kQuickBooksNotRunning:
            n.Status = "QuickBooks is not open.";
            n.Description = "Before you can start using " + a +
                            ", QuickBooks needs to be running with your company file open.";
            n.Hint = "Please open QuickBooks now.";
            break;
        case processor_errors::kCompanyFileNotOpen:
            n.Status = "There is no open company file.";
            n.Description = "Please open the company file you would like to synchronize with QuickBooks and retry.";
            break;
        case processor_errors::kFirstAccessNotGranted:
        case processor_errors::kApplicationNotPermitted:
            n.Status = "Permission Denied.";
            n.Description =
                "Unable to gain access to the QuickBooks file.  If accessing for the first time make sure you are "
                "logged in under the 'Admin' account.  If you have previously logged in confirm " +
                a + " permissions have not been removed.";
            n.TallDescription = true;
            break;
        case processor_errors::kAccessDenied:
            n.Status = "The user denied access to this file.";
            n.Description = "An administrator for this QuickBooks file has disabled permission for " + a +
                            " to connect.  You must first grant " + a +
                            " permission through Edit > Preferences and then clicking on the Integration "
                            "Application icon.";
            n.TallDescription = true;
            break;
        default:
            n.Status = "There was an error connecting to QuickBooks.";
            n.Description = a +
                            " was unable to establish a connection to QuickBooks.  Try restarting QuickBooks and "
                            "Outlook and try again.";
            break;
    }
    return n;
}

std::shared_ptr<NoticeWindows> Notices() {
    static const std::shared_ptr<NoticeWindows> standard_error = std::make_shared<StandardErrorNotices>();
    std::lock_guard guard(Settings().lock);
    return Settings().windows ? Settings().windows : standard_error;
}

void InstallNoticeWindows(std::shared_ptr<NoticeWindows> windows) {
    std::lock_guard guard(Settings().lock);
    Settings().windows = std::move(windows);
}

void LoadConnErrorMsg(std::uint32_t error_number, std::string_view app_name) {
    Notices()->ShowConnectError(MakeConnectErrorNotice(error_number, app_name));
}

void SetParserDownloadAddress(std::string address) {
    std::lock_guard guard(Settings().lock);
    Settings().download_address = address.empty() ? std::string(kDefaultDownloadAddress) : std::move(address);
}

}  // namespace quadrel
