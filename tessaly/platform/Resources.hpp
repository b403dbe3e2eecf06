#pragma once

// The resource locator: finds the files the framework and the program ship
// (symbol tables, strings tables, images) in one folder beside the program,
// `<folder of the running program>/../share/orvia`. Programs live in `bin/`
// both in the build tree (`build*/bin`, resources copied to `build*/share/orvia`)
// and after install (`<prefix>/bin`, `<prefix>/share/orvia`), so one rule
// serves both. No environment variable is consulted: what a program reads
// always comes with that program.
//
//   auto symbols = Resources::standard().data("symbols", "json");
//   auto file = Resources::standard().path("QRUCategories", "strings");
//
// A resource is the regular file `<root>/<subdirectory>/<name>.<type>`
// (`<name>` alone when the type is empty). Tests construct a locator over a
// fixture folder and pass it where a locator is taken.
//
// Immutable after construction, so any thread may use it.

#include <filesystem>
#include <optional>
#include <string_view>

#include "tessaly/Bytes.hpp"

namespace tessaly {

class Resources {
public:
    // A locator over `root`.
    explicit Resources(std::filesystem::path root);

    // The locator of this program, over `programResourceRoot()`.
    static const Resources& standard();
    // `<folder of /proc/self/exe>/../share/orvia`, normalised; empty when the
    // program's own path cannot be read.
    static std::filesystem::path programResourceRoot();

    const std::filesystem::path& root() const { return root_; }

    // The path of the resource, when it is an existing regular file. `type` may
    // be given with or without its leading dot.
    std::optional<std::filesystem::path> path(std::string_view name, std::string_view type,
                                              std::string_view subdirectory = {}) const;
    // The whole contents of the resource; no value when it is missing or
    // cannot be read.
    std::optional<Bytes> data(std::string_view name, std::string_view type, std::string_view subdirectory = {}) const;

private:
    std::filesystem::path root_;
};

}  // namespace tessaly
