// Shared texts, the pool of one load and the thread's current pool.
#include "library/framework/SharedText.h"

#include <utility>

namespace quadrel {
namespace {

thread_local TextPool* current_pool = nullptr;

}  // namespace

SharedText::SharedText(std::string text) {
    if (!text.empty()) block_ = new Block(std::move(text));
}

const std::string& SharedText::Empty() noexcept {
    static const std::string empty;
    return empty;
}

void SharedText::Release() noexcept {
    if (block_ && block_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block_;
    block_ = nullptr;
}

SharedText TextPool::Intern(std::string_view text) {
    if (text.empty()) return {};
    if (const auto found = texts_.find(text); found != texts_.end()) return found->second;
    SharedText made{std::string(text)};
    texts_.emplace(made.Text(), made);
    return made;
}

ScopedTextPool::ScopedTextPool() noexcept {
    if (current_pool) return;
    current_pool = &pool_;
    opened_ = true;
}

ScopedTextPool::~ScopedTextPool() {
    if (opened_) current_pool = nullptr;
}

SharedText InternText(std::string_view text) {
    if (current_pool) return current_pool->Intern(text);
    return text.empty() ? SharedText() : SharedText(std::string(text));
}

}  // namespace quadrel
