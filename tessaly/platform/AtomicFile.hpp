#pragma once

// Whole-file reads and crash-safe whole-file writes for the small files the
// framework keeps (settings, stored identities).
//
// A write goes to a temporary file beside the target, named
// `.<name>.tmp-XXXXXX`, which is written, fsync'ed, renamed over the target,
// after which the folder is fsync'ed: after a crash the target holds either
// the old or the new contents, never a mix. A missing folder is created with
// mode 0700 (its missing parents with the usual mode).

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace tessaly {

// Replaces `file` by `contents`; the file gets `mode`. On failure the target is
// untouched, no temporary file is left and `error` says why.
bool writeFileAtomically(const std::filesystem::path& file, std::string_view contents, std::error_code& error,
                         mode_t mode = 0600);

// The whole file; no value with `error` set when it cannot be read (a missing
// file gives std::errc::no_such_file_or_directory).
std::optional<std::string> readWholeFile(const std::filesystem::path& file, std::error_code& error);

// Renames `file` to `<file>.corrupt-<UTC yyyymmddThhmmss>` (with "-2", "-3"...
// appended when that name is taken) so that its contents are kept for a human
// to look at. The new path, or no value when the rename failed.
std::optional<std::filesystem::path> setFileAside(const std::filesystem::path& file, std::error_code& error);

// Removes temporary files that an interrupted `writeFileAtomically` of `file`
// left behind.
void removeStaleTemporaryFiles(const std::filesystem::path& file);

}  // namespace tessaly
