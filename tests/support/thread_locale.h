#pragma once

#include <locale.h>
#include <clocale>

namespace test_support {

// Switches this thread to a locale for the length of a test.
class ThreadLocale {
public:
    explicit ThreadLocale(const char* name)
        : locale_(::newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr))),
          previous_(locale_ ? ::uselocale(locale_) : nullptr) {}
    ThreadLocale(const ThreadLocale&) = delete;
    ThreadLocale& operator=(const ThreadLocale&) = delete;
    ~ThreadLocale() {
        if (locale_) {
            ::uselocale(previous_);
            ::freelocale(locale_);
        }
    }
    bool ok() const { return locale_ != static_cast<locale_t>(nullptr); }

private:
    locale_t locale_;
    locale_t previous_;
};

}  // namespace test_support
