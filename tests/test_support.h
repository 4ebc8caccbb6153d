// Helpers shared by the tests: a fresh data directory and a running engine.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>

#include "platform/scene/engine.h"

namespace mivrel::testing {

// A new, empty directory under the system's temporary folder, removed when
// the object goes.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("mivrel-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// An engine whose data directory is `<temp>/mivrel/files`, as in a real run.
struct EngineFixture {
    TempDir tmp;
    std::filesystem::path dataDir = tmp.path() / "mivrel" / "files";
    std::unique_ptr<Engine> engine = std::make_unique<Engine>(dataDir);

    // Runs `n` frames of `dt` seconds.
    void frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) engine->frame(dt);
    }
};

// A test fixture with a running engine. When the test ends the engine goes
// first, while everything the fixture itself holds is still alive: scripts
// that outlive their scene run onDestroy as the engine goes, and they may
// write into what the test gave them (a log, a service, a callback). A
// fixture's own clean-up goes in the two hooks around it; TearDown is closed
// so that no fixture can put the engine back in the wrong place.
//
// A plain EngineFixture (a local or a member) has no such hooks: declare what
// its scripts reach before it, so that it dies after the engine.
struct EngineTest : ::testing::Test, EngineFixture {
protected:
    // Runs while the engine still does: state that points into its scenes
    // (the input system's held buttons).
    virtual void beforeEngine() {}
    // Runs once the engine is gone: services and settings its scripts used.
    virtual void afterEngine() {}

private:
    void TearDown() final {
        beforeEngine();
        engine.reset();
        afterEngine();
    }
};

// A gate a scene builder can wait at, so a test can hold a background load
// for as many frames as it likes. Share it with the builder (a shared_ptr
// captured by the builder) so it outlives a builder still waiting; opened
// when it goes, so a failing test never leaves a builder waiting.
class BuildGate {
public:
    ~BuildGate() { open(); }
    void open() {
        std::lock_guard<std::mutex> lock(m_);
        open_ = true;
        cv_.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = false;
};

// What a program run by the shell printed on standard output, and how it ended.
struct CommandRun {
    int exitCode = -1;  // -1: did not run or did not exit normally
    std::string out;
};

inline CommandRun runCommand(const std::string& shellCommand) {
    CommandRun r;
    FILE* p = popen(shellCommand.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The game binary with `args` (words already quoted for the shell).
inline std::string gameCommand(const std::string& args) { return std::string("'") + MIVREL_BINARY + "' " + args; }

inline std::filesystem::path testData(const std::string& name) {
    return std::filesystem::path(MIVREL_TEST_DATA) / name;
}

// The first X display number for `xvfb-run -a -n N` to try. Tests run in
// parallel, and xvfb-run's own search from 99 up races between processes
// that look at once; a start of their own keeps them apart.
inline int xvfbFirstDisplay() { return 100 + int(getpid() % 4000) * 5; }

}  // namespace mivrel::testing
