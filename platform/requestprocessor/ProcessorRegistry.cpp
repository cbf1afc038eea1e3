// The registry of request-processor factories, the remote processor's
// identifier setting, and the processor error table.
#include "platform/requestprocessor/ProcessorRegistry.h"

#include <stdlib.h>

#include <mutex>
#include <utility>

#include "platform/error/Error.h"
#include "platform/requestprocessor/ProcessorErrors.h"
#include "platform/text/CaseFold.h"

namespace platform {
namespace {

// The identifier this installation gives the remote processor unless the
// environment or a caller sets another.
constexpr const char* kDefaultRemoteIdentifier = "{6D3F1C2A-8B47-4E59-9A1D-2C7E5B8F0A34}";

struct Entry {
    std::string name;  // as registered
    RequestProcessorFactory factory;
};

struct Registry {
    std::mutex mutex;
    std::vector<Entry> entries;  // few: a linear search by folded name serves
    std::string remote_identifier;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

Entry* Find(Registry& registry, std::string_view progId) {
    for (Entry& entry : registry.entries) {
        if (EqualsNoCase(entry.name, progId)) return &entry;
    }
    return nullptr;
}

struct ErrorRow {
    std::uint32_t number;
    const char* text;
};
constexpr ErrorRow kErrorRows[] = {
#define PROCESSOR_ERROR(name, number, text) {number, text},
#include "platform/requestprocessor/ProcessorErrors.def"
#undef PROCESSOR_ERROR
};

// A number has one name and one description.
constexpr bool NumbersAreUnique() {
    for (std::size_t i = 0; i < std::size(kErrorRows); ++i) {
        for (std::size_t j = i + 1; j < std::size(kErrorRows); ++j) {
            if (kErrorRows[i].number == kErrorRows[j].number) return false;
        }
    }
    return true;
}
static_assert(NumbersAreUnique(), "ProcessorErrors.def gives a number two rows");

}  // namespace

std::string_view ProcessorErrorText(std::uint32_t number) {
    for (const ErrorRow& row : kErrorRows) {
        if (row.number == number) return row.text;
    }
    return {};
}

void RaiseProcessorError(std::uint32_t number, std::string_view source, std::string_view detail) {
    std::string description(ProcessorErrorText(number));
    if (!detail.empty()) {
        if (!description.empty()) description += ' ';
        description += detail;
    }
    throw quadrel::Error(number, std::string(source), std::move(description));
}

void RaiseConnectionNotOpen(std::string_view source) {
    RaiseProcessorError(processor_errors::kCouldNotStartQuickBooks, source,
                        "OpenConnection has not been called, or it did not succeed.");
}

void RegisterRequestProcessor(std::string_view progId, RequestProcessorFactory factory) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    if (Entry* entry = Find(registry, progId)) {
        entry->factory = std::move(factory);
        return;
    }
    registry.entries.push_back({std::string(progId), std::move(factory)});
}

bool UnregisterRequestProcessor(std::string_view progId) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    for (auto it = registry.entries.begin(); it != registry.entries.end(); ++it) {
        if (EqualsNoCase(it->name, progId)) {
            registry.entries.erase(it);
            return true;
        }
    }
    return false;
}

bool IsRequestProcessorRegistered(std::string_view progId) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    return Find(registry, progId) != nullptr;
}

std::vector<std::string> RegisteredRequestProcessors() {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    std::vector<std::string> names;
    for (const Entry& entry : registry.entries) names.push_back(entry.name);
    return names;
}

std::shared_ptr<RequestProcessor> CreateRequestProcessor(std::string_view progId) {
    RequestProcessorFactory factory;
    {
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.mutex);
        if (Entry* entry = Find(registry, progId)) factory = entry->factory;
    }
    std::shared_ptr<RequestProcessor> processor = factory ? factory() : nullptr;
    if (!processor) {
        throw quadrel::Error(kCannotCreateObject, "platform",
                             std::string(kCannotCreateObjectText) + ": \"" + std::string(progId) +
                                 "\" is not registered");
    }
    return processor;
}

std::string RemoteProcessorIdentifier() {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    if (!registry.remote_identifier.empty()) return registry.remote_identifier;
    if (const char* fromEnvironment = ::getenv("QUADREL_REMOTE_PROCESSOR_ID");
        fromEnvironment != nullptr && *fromEnvironment != '\0') {
        return fromEnvironment;
    }
    return kDefaultRemoteIdentifier;
}

void SetRemoteProcessorIdentifier(std::string identifier) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.remote_identifier = std::move(identifier);
}

}  // namespace platform
