// Turning a caught failure into the standard error box.
#include "exporter/userinterface/ErrorBox.h"

#include <new>
#include <stdexcept>

#include "platform/error/Error.h"

namespace tessaly {
namespace {

// Numbers of the platform's run-time errors, printed as the program always has.
constexpr std::int64_t kOutOfMemory = 7;
constexpr std::int64_t kSubscriptOutOfRange = 9;
constexpr std::int64_t kInternalError = 51;

}  // namespace

std::int64_t DisplayedErrorNumber(std::uint32_t number) noexcept {
    if ((number & 0xFFFF0000u) == 0x800A0000u) return static_cast<std::int64_t>(number & 0xFFFFu);
    return static_cast<std::int32_t>(number);
}

FailureText DescribeFailure(std::exception_ptr failure) {
    try {
        if (failure) std::rethrow_exception(failure);
        return {"Unknown failure", kInternalError};
    } catch (const quadrel::Error& error) {
        return {error.Description(), DisplayedErrorNumber(error.Number())};
    } catch (const std::bad_alloc&) {
        return {"Out of memory", kOutOfMemory};
    } catch (const std::out_of_range& error) {
        return {error.what(), kSubscriptOutOfRange};
    } catch (const std::exception& error) {
        return {error.what(), kInternalError};
    } catch (...) {
        return {"Unknown failure", kInternalError};
    }
}

std::string ErrorBoxText(const FailureText& failure) {
    return failure.description + "\n\n(Error #" + std::to_string(failure.number) + ")";
}

void ShowErrorBox(UserInterface& ui, std::string_view where) {
    ShowErrorBox(ui, where, std::current_exception());
}

void ShowErrorBox(UserInterface& ui, std::string_view where, std::exception_ptr failure) {
    MessageBox box;
    box.title = "Error in " + std::string(where);
    box.text = ErrorBoxText(DescribeFailure(failure));
    box.icon = BoxIcon::None;  // the standard box has an OK button and no icon
    ui.Show(std::move(box));
}

}  // namespace tessaly
