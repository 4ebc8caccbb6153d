/*
 * Replaces, reads and sets aside whole files, and works out the data and program directories.
 * Failed file operations are reported through the return value: false, an empty optional or an
 * empty path. The functions share no state, and each closes the descriptors it opens.
 */
#include "platform/storage/file_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <system_error>

namespace mivrel {

bool writeFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    // A file left there by an earlier run that stopped mid-write goes
    // first, whatever it is: opening a FIFO to write would wait for a reader.
    ::unlink(tmp.c_str());
    // O_EXCL refuses whatever may have appeared under the name since the unlink, a symbolic link
    // included, so the bytes go into a file created here.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t off = 0;
    bool ok = true;
    while (off < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
        if (n < 0 && errno == EINTR) continue;
        // A write that takes no bytes counts as a failure; otherwise the loop could spin for ever.
        if (n <= 0) {
            ok = false;
            break;
        }
        off += static_cast<size_t>(n);
    }
    // Must come before the rename, or the new name could reach the disk ahead of its contents.
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    std::filesystem::path dir = path.parent_path();
    if (dir.empty()) dir = ".";
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

std::optional<std::vector<uint8_t>> readWholeFile(const std::filesystem::path& path, size_t maxBytes) {
    // Without blocking: a FIFO or a device in the file's place would
    // otherwise hold the game at start-up until something writes to it.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        static_cast<uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
    size_t got = 0;
    bool ok = true;
    // Until the end of the file, even if it changed size since fstat.
    for (;;) {
        // A full buffer does not prove the end of the file. For a 10-byte file the first read
        // fills it, the buffer grows to 4096, the next read returns 0, and the result is cut back
        // to 10.
        if (got == bytes.size()) {
            // One byte beyond the limit is enough to tell that a file grew too large.
            if (bytes.size() >= maxBytes + 1) break;
            bytes.resize(std::min(maxBytes + 1, std::max<size_t>(bytes.size() * 2, 4096)));
        }
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (!ok || got > maxBytes) return std::nullopt;
    bytes.resize(got);
    return bytes;
}

namespace {
std::string utcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}
}  // namespace

std::filesystem::path moveAside(const std::filesystem::path& file, const std::string& label) {
    const std::string base = file.string() + "." + label + "-" + utcStamp();
    std::error_code ec;
    std::filesystem::path aside = base;
    // symlink_status does not follow links, so a dangling link also counts as a taken name.
    for (int n = 2; std::filesystem::symlink_status(aside, ec).type() != std::filesystem::file_type::not_found; ++n) {
        // Also ends the search when the status query itself keeps failing.
        if (n > 1000) return {};
        aside = base + "-" + std::to_string(n);
    }
    std::filesystem::rename(file, aside, ec);
    if (ec) return {};
    return aside;
}

std::filesystem::path defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::filesystem::path base;
    if (xdg && *xdg) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home && *home ? home : ".") / ".local" / "share";
    }
    return base / "mivrel" / "files";
}

std::filesystem::path programDirectory() {
    std::error_code ec;
    // The link names the running binary whatever the working directory is.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

}  // namespace mivrel
