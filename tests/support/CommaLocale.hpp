#pragma once

// Makes the process read and write numbers with a decimal comma for the
// lifetime of the object, the way a program running under a German or French
// locale does, so that tests can prove wire text does not follow the locale.
// The locale is compiled into a temporary folder with localedef; available()
// is false when that fails (the test should then skip).

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/TempDir.hpp"

namespace orvia::testing {

class CommaLocale {
public:
    CommaLocale() {
        {
            std::ofstream source(dir_ / "comma.src");
            source << "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\nEND LC_NUMERIC\n";
        }
        const std::string command = "localedef -c -i '" + (dir_ / "comma.src").string() +
                                    "' -f ANSI_X3.4-1968 '" + (dir_ / "comma").string() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) == -1) return;
        if (const char* old = std::getenv("LOCPATH")) oldLocPath_ = old;
        ::setenv("LOCPATH", dir_.path().c_str(), 1);
        if (const char* old = std::setlocale(LC_NUMERIC, nullptr)) oldLocale_ = old;
        available_ = std::setlocale(LC_NUMERIC, "comma") != nullptr;
    }
    ~CommaLocale() {
        std::setlocale(LC_NUMERIC, oldLocale_.c_str());
        if (oldLocPath_) {
            ::setenv("LOCPATH", oldLocPath_->c_str(), 1);
        } else {
            ::unsetenv("LOCPATH");
        }
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool available() const { return available_; }

private:
    TempDir dir_;
    std::string oldLocale_ = "C";
    std::optional<std::string> oldLocPath_;
    bool available_ = false;
};

}  // namespace orvia::testing
