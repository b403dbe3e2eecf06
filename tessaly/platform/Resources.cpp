/*
 * Finds resource files below a root folder; the standard root is derived from the running
 * program's own path, and data() reads the file that path() finds.
 */
#include "tessaly/platform/Resources.hpp"

#include <system_error>

#include "tessaly/platform/AtomicFile.hpp"
#include "tessaly/platform/Log.hpp"

namespace tessaly {

namespace fs = std::filesystem;

Resources::Resources(fs::path root) : root_(std::move(root)) {}

const Resources& Resources::standard() {
    static const Resources instance(programResourceRoot());
    return instance;
}

fs::path Resources::programResourceRoot() {
    std::error_code error;
    // /proc/self/exe links to the running binary; for /opt/app/bin/tool the root becomes
    // /opt/app/share/orvia once lexically_normal folds bin/.. away.
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error || program.empty()) {
        TLOG_ERROR("cannot find the running program ({}); no resources will be found", error.message());
        // An empty root makes every later lookup return no value.
        return {};
    }
    return (program.parent_path() / ".." / "share" / "orvia").lexically_normal();
}

std::optional<fs::path> Resources::path(std::string_view name, std::string_view type,
                                        std::string_view subdirectory) const {
    if (root_.empty() || name.empty()) {
        return std::nullopt;
    }
    // Only one leading dot is stripped, so json and .json both give name.json.
    if (!type.empty() && type.front() == '.') {
        type.remove_prefix(1);
    }
    std::string fileName(name);
    if (!type.empty()) {
        fileName += '.';
        fileName += type;
    }
    fs::path candidate = root_;
    if (!subdirectory.empty()) {
        candidate /= fs::path(subdirectory);
    }
    candidate /= fileName;
    std::error_code error;
    // The error_code overload does not throw; a missing path, a directory or a failed check all
    // give no value.
    if (!fs::is_regular_file(candidate, error)) {
        return std::nullopt;
    }
    return candidate;
}

std::optional<Bytes> Resources::data(std::string_view name, std::string_view type,
                                     std::string_view subdirectory) const {
    const auto found = path(name, type, subdirectory);
    if (!found) {
        return std::nullopt;
    }
    std::error_code error;
    const auto contents = readWholeFile(*found, error);
    if (!contents) {
        TLOG_ERROR("cannot read resource {}: {}", found->string(), error.message());
        return std::nullopt;
    }
    return Bytes(contents->begin(), contents->end());
}

}  // namespace tessaly
