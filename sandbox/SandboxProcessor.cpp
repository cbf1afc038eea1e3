// Connections, sessions and tickets of the sandbox host, the shared
// in-memory companies, and the registration under the processor names.
#include "sandbox/SandboxProcessor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <system_error>

#include "platform/error/Error.h"
#include "platform/files/Files.h"
#include "platform/folders/SpecialFolders.h"
#include "platform/requestprocessor/ProcessorErrors.h"
#include "platform/requestprocessor/ProcessorRegistry.h"
#include "platform/requestprocessor/QuickBooksSettings.h"
#include "sandbox/Company.h"
#include "sandbox/Dispatcher.h"
#include "sandbox/Handlers.h"

namespace qbsandbox {
namespace fs = std::filesystem;
namespace {

constexpr const char* kSource = "QBXMLRP2";
constexpr const char* kSampleName = "sample-company.xml";

fs::path Canonical(const fs::path& path) {
    std::error_code error;
    fs::path canonical = fs::weakly_canonical(path, error);
    return error ? fs::absolute(path) : canonical;
}

void WriteLastCompany(const fs::path& company) {
    try {
        const fs::path ini = platform::QuickBooksIniPath();
        if (!ini.parent_path().empty()) platform::CreateFolders(ini.parent_path());
        std::string text = "[";
        text += platform::kQuickBooksIniSection;
        text += "]\r\n";
        text += platform::kQuickBooksIniDataFileKey;
        text += '=';
        text += company.string();
        text += "\r\n";
        platform::WriteFileAtomically(ini, text);
    } catch (const quadrel::Error&) {
        // QuickBooks' own settings are a courtesy to the library; a session
        // does not fail for them.
    }
}

// What tells a company file apart from what it was: a file replaced
// (renamed over), rewritten or touched differs in one of these.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    static std::optional<FileStamp> Of(const fs::path& path) {
        struct stat status {};
        if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
        return FileStamp{status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
    }
    bool operator==(const FileStamp& other) const {
        const auto same = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
        return device == other.device && inode == other.inode && size == other.size &&
               same(modified, other.modified) && same(changed, other.changed);
    }
};

}  // namespace

// One company in memory, shared by the sessions of this process on it.
struct SandboxProcessor::SharedCompany {
    std::mutex mutex;  // held while a message set runs
    std::unique_ptr<Company> company;
    bool writable = false;
    int sessions = 0;
    std::optional<FileStamp> stamp;  // the file as the company was read or last written
};

namespace {

// The process-wide table of companies in memory, by canonical path. The
// company whose last session ended is kept, as QuickBooks keeps a company
// open between an application's sessions: the next session on the same
// file opens it without reading the file again, as long as the file is
// the one it was read from (or last written as). A sample whose changes
// were not written back is not kept: its next session starts from the file.
class CompanyTable {
public:
    static CompanyTable& Instance() {
        static CompanyTable table;
        return table;
    }

    std::shared_ptr<SandboxProcessor::SharedCompany> Open(const OpenCompany& open) {
        const fs::path key = Canonical(open.path);
        std::lock_guard lock(mutex_);
        auto it = companies_.find(key);
        if (it == companies_.end()) {
            std::shared_ptr<SandboxProcessor::SharedCompany> shared = TakeKept(key);
            if (!shared) {
                shared = std::make_shared<SandboxProcessor::SharedCompany>();
                // Stamped before the read: a write during it tells on the next open.
                shared->stamp = FileStamp::Of(open.path);
                shared->company = Company::Load(open.path);
                shared->writable = open.writable;
            }
            it = companies_.emplace(key, std::move(shared)).first;
        }
        it->second->writable = it->second->writable || open.writable;
        ++it->second->sessions;
        return it->second;
    }

    // Ends one use; the last one writes the company back (when it changed
    // and may be written) and keeps it for the next session. Raises when
    // the write fails.
    void Release(const std::shared_ptr<SandboxProcessor::SharedCompany>& shared) {
        std::lock_guard lock(mutex_);
        std::lock_guard companyLock(shared->mutex);
        --shared->sessions;
        if (shared->sessions > 0) return;
        const fs::path key = Canonical(shared->company->Path());
        companies_.erase(key);
        kept_.reset();
        if (shared->writable && shared->company->IsDirty()) {
            shared->company->Save();
            shared->company->ClearDirty();
            shared->stamp = FileStamp::Of(shared->company->Path());
        }
        if (!shared->company->IsDirty() && shared->stamp) {
            kept_ = shared;
            kept_key_ = key;
        }
    }

private:
    // The kept company for `key` when its file is still the one it holds.
    std::shared_ptr<SandboxProcessor::SharedCompany> TakeKept(const fs::path& key) {
        if (!kept_ || kept_key_ != key) return nullptr;
        std::shared_ptr<SandboxProcessor::SharedCompany> shared = std::move(kept_);
        kept_.reset();
        const std::optional<FileStamp> now = FileStamp::Of(shared->company->Path());
        if (!now || !shared->stamp || !(*now == *shared->stamp)) return nullptr;
        return shared;
    }

    std::mutex mutex_;
    std::map<fs::path, std::shared_ptr<SandboxProcessor::SharedCompany>> companies_;
    std::shared_ptr<SandboxProcessor::SharedCompany> kept_;  // no session open on it
    fs::path kept_key_;
};

}  // namespace

struct SandboxProcessor::Session {
    std::shared_ptr<SharedCompany> shared;
    SessionState state;
};

fs::path DefaultSampleCompany() {
    const fs::path exe = platform::ExecutableFolder();
    std::vector<fs::path> candidates;
    if (!exe.empty()) {
        candidates.push_back(exe / "samples" / kSampleName);
        candidates.push_back(exe / ".." / "samples" / kSampleName);
    }
    for (const fs::path& data : platform::InstalledDataFolders()) {
        candidates.push_back(data / "qbsandbox" / "samples" / kSampleName);
    }
    for (const fs::path& candidate : candidates) {
        if (platform::FileExists(candidate)) return candidate.lexically_normal();
    }
    return {};
}

OpenCompany CompanyOpenInQuickBooks() {
    if (const char* path = ::getenv("QBSANDBOX_COMPANY"); path != nullptr && *path != '\0') {
        return {path, true};
    }
    return {DefaultSampleCompany(), false};
}

SandboxProcessor::SandboxProcessor() = default;

SandboxProcessor::~SandboxProcessor() {
    for (auto& [ticket, session] : sessions_) {
        try {
            CompanyTable::Instance().Release(session->shared);
        } catch (const quadrel::Error&) {
            // A destructor cannot report; the previous file stays intact.
        }
    }
}

void SandboxProcessor::RequireConnection() const {
    if (!connected_) platform::RaiseConnectionNotOpen(kSource);
}

void SandboxProcessor::OpenConnection(const std::string& appId, const std::string& appName) {
    app_id_ = appId;
    app_name_ = appName;
    connected_ = true;
}

void SandboxProcessor::OpenConnection(const std::string& appId, const std::string& appName,
                                      const std::string& identifier) {
    remote_identifier_ = identifier;
    OpenConnection(appId, appName);
}

void SandboxProcessor::OpenConnection2(const std::string& appId, const std::string& appName,
                                       std::int32_t /*connectionType*/) {
    OpenConnection(appId, appName);
}

std::string SandboxProcessor::BeginSession(const std::string& path, std::int32_t /*openMode*/) {
    RequireConnection();
    OpenCompany open = path.empty() ? CompanyOpenInQuickBooks() : OpenCompany{path, true};
    if (open.path.empty()) {
        platform::RaiseProcessorError(platform::processor_errors::kQuickBooksNotRunning, kSource);
    }
    auto session = std::make_unique<Session>();
    session->shared = CompanyTable::Instance().Open(open);
    WriteLastCompany(Canonical(open.path));
    preferences_.SetWasObeyed(true);
    char ticket[64];
    std::snprintf(ticket, sizeof ticket, "{%08x-%04llx-4a51-8d3e-%012llx}", static_cast<unsigned>(::getpid()),
                  static_cast<unsigned long long>(next_ticket_ & 0xffff),
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(this) & 0xffffffffffffULL));
    ++next_ticket_;
    sessions_.emplace(ticket, std::move(session));
    return ticket;
}

SandboxProcessor::Session& SandboxProcessor::SessionFor(const std::string& ticket) {
    auto it = sessions_.find(ticket);
    if (it == sessions_.end()) platform::RaiseProcessorError(platform::processor_errors::kInvalidTicket, kSource);
    return *it->second;
}

void SandboxProcessor::EndSession(const std::string& ticket) {
    auto it = sessions_.find(ticket);
    if (it == sessions_.end()) platform::RaiseProcessorError(platform::processor_errors::kInvalidTicket, kSource);
    std::shared_ptr<SharedCompany> shared = std::move(it->second->shared);
    sessions_.erase(it);
    CompanyTable::Instance().Release(shared);
}

void SandboxProcessor::CloseConnection() {
    while (!sessions_.empty()) EndSession(sessions_.begin()->first);
    connected_ = false;
}

std::string SandboxProcessor::GetCurrentCompanyFileName(const std::string& ticket) {
    Session& session = SessionFor(ticket);
    return Canonical(session.shared->company->Path()).string();
}

std::vector<std::string> SandboxProcessor::QBXMLVersionsForSession(const std::string& ticket) {
    Session& session = SessionFor(ticket);
    std::lock_guard lock(session.shared->mutex);
    return session.shared->company->SupportedVersions();
}

std::string SandboxProcessor::ProcessRequest(const std::string& ticket, const std::string& request) {
    return platform::JoinPieces(Answer(ticket, request, nullptr));
}

platform::ResponsePieces SandboxProcessor::ProcessRequestInPieces(const std::string& ticket,
                                                                  const std::string& request) {
    platform::PieceCollector collector;
    platform::ResponsePieces rest = Answer(ticket, request, &collector);
    for (std::string& piece : rest) collector.pieces.push_back(std::move(piece));
    return std::move(collector.pieces);
}

void SandboxProcessor::ProcessRequestInto(const std::string& ticket, const std::string& request,
                                          platform::ResponseSink& sink) {
    // An answer written whole before any of it was handed over (the most of
    // them, below a piece's size) tells its size first.
    struct Handing final : platform::ResponseSink {
        explicit Handing(platform::ResponseSink& to) : to(to) {}
        void Take(std::string&& piece) override {
            handed = true;
            to.Take(std::move(piece));
        }
        platform::ResponseSink& to;
        bool handed = false;
    } handing(sink);
    platform::ResponsePieces rest = Answer(ticket, request, &handing);
    if (!handing.handed) sink.Expect(platform::SizeOf(rest));
    for (; !rest.empty(); rest.pop_front()) sink.Take(std::move(rest.front()));
}

platform::ResponsePieces SandboxProcessor::Answer(const std::string& ticket, const std::string& request,
                                                  platform::ResponseSink* pieces) {
    Session& session = SessionFor(ticket);
    std::lock_guard lock(session.shared->mutex);
    Company& company = *session.shared->company;
    platform::ResponsePieces rest;
    rest.push_back(pieces != nullptr ? ProcessMessageSetInto(company, session.state, request, *pieces)
                                     : ProcessMessageSet(company, session.state, request));
    return rest;
}

std::string SandboxProcessor::ProcessSubscription(const std::string& request) {
    RequireConnection();
    const OpenCompany open = CompanyOpenInQuickBooks();
    if (open.path.empty()) platform::RaiseProcessorError(platform::processor_errors::kQuickBooksNotRunning, kSource);
    std::shared_ptr<SharedCompany> shared = CompanyTable::Instance().Open(open);
    std::string response;
    try {
        SessionState state;
        std::lock_guard lock(shared->mutex);
        response = ProcessSubscriptionSet(*shared->company, state, request);
    } catch (...) {
        CompanyTable::Instance().Release(shared);
        throw;
    }
    CompanyTable::Instance().Release(shared);
    return response;
}

void RegisterSandboxProcessors() {
    const auto factory = [] { return std::make_shared<SandboxProcessor>(); };
    for (std::string_view name : {platform::kRequestProcessor1ProgId, platform::kRequestProcessor2ProgId,
                                  platform::kLegacyRequestProcessorProgId, platform::kRemoteRequestProcessorProgId}) {
        platform::RegisterRequestProcessor(name, factory);
    }
}

}  // namespace qbsandbox
