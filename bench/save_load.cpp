// Cost of a save and a load of the progress record, next to the floor the
// file system sets for a file of the same size: open/write/fsync/rename for
// the save, a plain read for the load.
//
//   bench_save_load --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/scene/engine.h"
#include "progress/alldata.h"
#include "progress/alldataformatter.h"
#include "progress/saveandload.h"

namespace {

using namespace mivrel;

// A data directory of its own, removed afterwards; saves go beside it.
struct Place {
    std::filesystem::path root;
    std::unique_ptr<Engine> engine;
    Place() {
        std::random_device rd;
        root = std::filesystem::temp_directory_path() / ("mivrel-bench-" + std::to_string(rd()));
        std::filesystem::create_directories(root / "files");
        engine = std::make_unique<Engine>(root / "files");
    }
    ~Place() {
        engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

// A record in mid-game, every array in use.
alldata& played() {
    static alldata rec;
    rec.allscore = 48250;
    rec.activecar = 4;
    rec.whitecolor = rec.redcolor = rec.tire5 = rec.style3 = true;
    rec.car2 = {1, 2, 4, 3};
    rec.car4 = {1, 8, 18, 10};
    rec.raceprogress = {6, 3, 0, 1};
    return rec;
}

void BM_Serialize(benchmark::State& state) {
    alldata& rec = played();
    for (auto _ : state) benchmark::DoNotOptimize(alldataformatter(rec).serialize());
}
BENCHMARK(BM_Serialize);

void BM_Deserialize(benchmark::State& state) {
    const std::vector<uint8_t> bytes = alldataformatter(played()).serialize();
    for (auto _ : state) benchmark::DoNotOptimize(alldataformatter::deserialize(bytes));
}
BENCHMARK(BM_Deserialize);

// The same two through the general MS-NRBF writer and parser, which every
// record of another shape and every stream of another layout goes through.
void BM_SerializeGeneralWriter(benchmark::State& state) {
    alldata& rec = played();
    for (auto _ : state) benchmark::DoNotOptimize(alldataformatter(rec).serializeByGeneralWriter());
}
BENCHMARK(BM_SerializeGeneralWriter);

void BM_DeserializeGeneralParser(benchmark::State& state) {
    const std::vector<uint8_t> bytes = alldataformatter(played()).serialize();
    for (auto _ : state) benchmark::DoNotOptimize(alldataformatter::deserializeByGeneralParser(bytes));
}
BENCHMARK(BM_DeserializeGeneralParser);

// The whole save: snapshot, stream, temporary file, fsync, rename, fsync of
// the directory.
void BM_Save(benchmark::State& state) {
    Place place;
    const alldataformatter snapshot(played());
    for (auto _ : state) benchmark::DoNotOptimize(saveandload::write(snapshot));
    state.SetBytesProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_Save)->UseRealTime();

// The whole load: the file read and turned into a record.
void BM_Load(benchmark::State& state) {
    Place place;
    saveandload::write(alldataformatter(played()));
    for (auto _ : state) benchmark::DoNotOptimize(saveandload::loadFile());
}
BENCHMARK(BM_Load)->UseRealTime();

// The floor of a save: the same number of bytes through open, write, fsync,
// close and rename.
void BM_FloorWriteFsyncRename(benchmark::State& state) {
    Place place;
    const std::vector<uint8_t> bytes = alldataformatter(played()).serialize();
    const std::string tmp = (place.root / "floor.tmp").string(), file = (place.root / "floor").string();
    for (auto _ : state) {
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
        ::fsync(fd);
        ::close(fd);
        std::rename(tmp.c_str(), file.c_str());
    }
}
BENCHMARK(BM_FloorWriteFsyncRename)->UseRealTime();

// The floor's write with the directory synced after the rename, as a save
// does so that the rename itself survives a power cut.
void floorWriteSyncDir(const std::vector<uint8_t>& bytes, const std::string& tmp, const std::string& file,
                       const std::string& dir) {
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
    ::fsync(fd);
    ::close(fd);
    std::rename(tmp.c_str(), file.c_str());
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(dfd);
    ::close(dfd);
}

void BM_FloorWriteFsyncRenameSyncDir(benchmark::State& state) {
    Place place;
    const std::vector<uint8_t> bytes = alldataformatter(played()).serialize();
    const std::string tmp = (place.root / "floor.tmp").string(), file = (place.root / "floor").string();
    for (auto _ : state) floorWriteSyncDir(bytes, tmp, file, place.root.string());
}
BENCHMARK(BM_FloorWriteFsyncRenameSyncDir)->UseRealTime();

// A save and the floor's write (with the directory synced) in turns, so
// that both meet the same disk: a shared disk's fsync varies far more from
// one second to the next than a save differs from its floor. Counters: the
// median of each, in microseconds, and their ratio.
void BM_SaveAgainstFloor(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Place place;
    const alldataformatter snapshot(played());
    const std::vector<uint8_t> bytes = snapshot.serialize();
    const std::string tmp = (place.root / "floor.tmp").string(), file = (place.root / "floor").string();
    std::vector<double> save, floor;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(saveandload::write(snapshot));
        const auto t1 = Clock::now();
        floorWriteSyncDir(bytes, tmp, file, place.root.string());
        const auto t2 = Clock::now();
        save.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        floor.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
    auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const double s = median(save), f = median(floor);
    state.counters["save_us"] = s;
    state.counters["floor_us"] = f;
    state.counters["ratio"] = f > 0 ? s / f : 0;
}
BENCHMARK(BM_SaveAgainstFloor)->UseRealTime();

// The floor of a load: the same number of bytes read whole.
void BM_FloorRead(benchmark::State& state) {
    Place place;
    const std::vector<uint8_t> bytes = alldataformatter(played()).serialize();
    const std::filesystem::path file = place.root / "floor";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::vector<char> buf(bytes.size());
    for (auto _ : state) {
        std::ifstream in(file, std::ios::binary);
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        benchmark::DoNotOptimize(buf.data());
    }
}
BENCHMARK(BM_FloorRead)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
