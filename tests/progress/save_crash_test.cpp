// A save cut short by the process being killed leaves the save file whole:
// either the save before or the save that was being written, never a mix.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "platform/scene/engine.h"
#include "progress/alldata.h"
#include "progress/alldataformatter.h"
#include "progress/saveandload.h"
#include "test_support.h"

namespace mivrel {
namespace {

TEST(SaveCrashTest, KillingTheGameMidSaveNeverBreaksTheFile) {
    testing::TempDir tmp;
    Engine engine(tmp.path() / "mivrel" / "files");
    // Two records that differ all through the file.
    alldata a, b;
    b.allscore = 48250;
    b.activecar = 7;
    b.backsound = b.gamesound = false;
    b.tire10 = b.style10 = true;
    b.car0 = {1, 9, 19, 10};
    b.car9 = {1, 1, 1, 1};
    b.raceprogress = {6, 6, 6, 6};
    const alldataformatter recA(a), recB(b);
    const std::string textA = recA.describe(), textB = recB.describe();
    ASSERT_NE(textA, textB);
    ASSERT_TRUE(saveandload::write(recA));
    const std::filesystem::path file = saveandload::path();

    std::mt19937 rng(20261223);
    int killedMidRun = 0;
    for (int round = 0; round < 30; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child saves as fast as it can until it is killed.
            for (;;) {
                saveandload::write(recB);
                saveandload::write(recA);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200 + rng() % 20000));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        killedMidRun += WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;

        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SaveFileRead r = alldataformatter::deserialize(bytes);
        ASSERT_EQ(r.status, SaveFileRead::Status::Read) << "round " << round << ": " << r.reason;
        std::string text = r.record->describe();
        EXPECT_TRUE(text == textA || text == textB) << "round " << round;
    }
    EXPECT_EQ(killedMidRun, 30);
}

}  // namespace
}  // namespace mivrel
