// The process locale set, while the object lives, to an installed one that
// writes a decimal comma ("1,5"), for tests of text that must not follow the
// locale; "C" again when it goes. Name() is null when none is installed.
#pragma once

#include <clocale>

namespace platform {

class DecimalCommaLocale {
public:
    DecimalCommaLocale() {
        for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "fr_FR"}) {
            if (std::setlocale(LC_ALL, name)) {
                name_ = name;
                return;
            }
        }
    }
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;
    ~DecimalCommaLocale() { std::setlocale(LC_ALL, "C"); }

    const char* Name() const noexcept { return name_; }

private:
    const char* name_ = nullptr;
};

}  // namespace platform
