/*
 * Writes files so that a reader finds either the old contents or the new, never part of a write.
 * The contents go to a hidden, uniquely named temporary file beside the target, are synced, and
 * are then renamed over the target. The folder is synced too, so the rename itself lasts.
 * Companion helpers read a whole file, move a damaged file aside under a timestamped name, and
 * delete temporary files left by interrupted writes. FileDescriptor closes descriptors on every
 * exit path.
 */
#include "tessaly/platform/AtomicFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace tessaly {

namespace fs = std::filesystem;

namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

// Closes a descriptor on every path out of a function.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Sets the descriptor to -1 after closing, so the destructor never closes it twice. close()'s
    // result is returned so callers can see errors that appear only at close.
    int close() {
        int result = 0;
        if (fd_ >= 0) {
            result = ::close(fd_);
            fd_ = -1;
        }
        return result;
    }

private:
    int fd_;
};

// Succeeds at once when folder is empty (the current directory) or already a directory. Otherwise
// it creates the parents with default permissions and the last folder with 0700, and accepts
// EEXIST so a folder made meanwhile counts as success.
bool ensureFolder(const fs::path& folder, std::error_code& error) {
    if (folder.empty() || fs::is_directory(folder, error)) {
        return !error;
    }
    // Any error from the directory check is dropped here; the creation steps below report their
    // own.
    error.clear();
    if (folder.has_parent_path()) {
        fs::create_directories(folder.parent_path(), error);
        if (error) {
            return false;
        }
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = lastError();
        return false;
    }
    return true;
}

// write() may take fewer bytes than asked, so the loop advances by each count until none are left;
// EINTR retries without progress.
bool writeAll(int fd, std::string_view contents, std::error_code& error) {
    const char* data = contents.data();
    size_t left = contents.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = lastError();
            return false;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

// For "settings.plist" this gives ".settings.plist.tmp-". The leading dot hides the file, and the
// name ties it to one target.
std::string temporaryPrefix(const fs::path& file) { return "." + file.filename().string() + ".tmp-"; }

// UTC to the second as digits, a T, then digits, fifteen characters in all; used to name files set
// aside.
std::string utcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%S", &parts);
    return text;
}

}  // namespace

// chmod, write, fsync and close must all succeed before the rename, so the target is only ever
// replaced by complete, synced data. Any failure before the rename removes the temporary file and
// leaves the target untouched.
bool writeFileAtomically(const fs::path& file, std::string_view contents, std::error_code& error, mode_t mode) {
    error.clear();
    const fs::path folder = file.parent_path();
    if (!ensureFolder(folder, error)) {
        return false;
    }
    std::string pattern = (folder / (temporaryPrefix(file) + "XXXXXX")).string();
    // mkostemp fills in the six X's and creates the file exclusively; O_CLOEXEC keeps the
    // descriptor out of child processes.
    FileDescriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!fd.valid()) {
        error = lastError();
        return false;
    }
    const fs::path temporary = pattern;
    auto fail = [&] {
        fd.close();
        ::unlink(temporary.c_str());
        return false;
    };
    // mkostemp creates the file with owner-only permissions, so the requested mode must be applied
    // explicitly.
    if (::fchmod(fd.get(), mode) != 0) {
        error = lastError();
        return fail();
    }
    if (!writeAll(fd.get(), contents, error)) {
        return fail();
    }
    if (::fsync(fd.get()) != 0) {
        error = lastError();
        return fail();
    }
    // The close result is checked on its own, since a deferred write error can surface here.
    if (fd.close() != 0) {
        error = lastError();
        ::unlink(temporary.c_str());
        return false;
    }
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        error = lastError();
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself is only durable once the folder is on disk.
    FileDescriptor dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // An error reported here comes after the new contents are already in place under the target
    // name.
    if (!dir.valid() || ::fsync(dir.get()) != 0) {
        error = lastError();
        return false;
    }
    return true;
}

// Reads 16 KiB at a time until read returns 0, retrying on EINTR. Any other error discards what
// was read. An empty file gives an empty string, not no value.
std::optional<std::string> readWholeFile(const fs::path& file, std::error_code& error) {
    error.clear();
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        error = lastError();
        return std::nullopt;
    }
    std::string contents;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = lastError();
            return std::nullopt;
        }
        if (got == 0) {
            return contents;
        }
        contents.append(buffer, static_cast<size_t>(got));
    }
}

// Tries name.corrupt-STAMP, then -2, -3 and so on up to -1000 while names are taken, and returns
// the path used. Once all 1000 are taken it reports file_exists.
std::optional<fs::path> setFileAside(const fs::path& file, std::error_code& error) {
    error.clear();
    const std::string base = file.string() + ".corrupt-" + utcStamp();
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const fs::path target = attempt == 1 ? fs::path(base) : fs::path(base + "-" + std::to_string(attempt));
        // link() never replaces an existing file, so an older copy set aside in
        // the same second survives.
        if (::link(file.c_str(), target.c_str()) == 0) {
            // If the original cannot be removed, the file stays under both names and no value is
            // returned.
            if (::unlink(file.c_str()) != 0) {
                error = lastError();
                return std::nullopt;
            }
            return target;
        }
        if (errno == EEXIST) {
            continue;
        }
        // Filesystems without hard links: fall back to a rename when free.
        if (errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP) {
            // rename would overwrite an existing file, so the name is checked first and a taken
            // name moves on to the next attempt.
            std::error_code ignored;
            if (fs::exists(target, ignored)) {
                continue;
            }
            if (::rename(file.c_str(), target.c_str()) == 0) {
                return target;
            }
        }
        error = lastError();
        return std::nullopt;
    }
    error = std::make_error_code(std::errc::file_exists);
    return std::nullopt;
}

// Removes only names exactly six characters longer than the prefix, the suffix mkostemp adds, so
// the target and unrelated files stay. A listing error stops the scan quietly, and removal errors
// are ignored.
void removeStaleTemporaryFiles(const fs::path& file) {
    const std::string prefix = temporaryPrefix(file);
    std::error_code error;
    fs::directory_iterator it(file.parent_path().empty() ? fs::path(".") : file.parent_path(), error);
    if (error) {
        return;
    }
    // increment(error) ends the loop on a listing error instead of throwing.
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

}  // namespace tessaly
