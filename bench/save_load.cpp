// Cost of a save and a load of the progress record, next to the floor the
// file system sets for a file of the same size: open/write/fsync/rename for
// the save, a plain read for the load.
//
//   bench_save_load --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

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

// The same, and the directory synced after the rename, as a save does so
// that the rename itself survives a power cut.
void BM_FloorWriteFsyncRenameSyncDir(benchmark::State& state) {
    Place place;
    const std::vector<uint8_t> bytes = alldataformatter(played()).serialize();
    const std::string tmp = (place.root / "floor.tmp").string(), file = (place.root / "floor").string();
    const std::string dir = place.root.string();
    for (auto _ : state) {
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
        ::fsync(fd);
        ::close(fd);
        std::rename(tmp.c_str(), file.c_str());
        int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::fsync(dfd);
        ::close(dfd);
    }
}
BENCHMARK(BM_FloorWriteFsyncRenameSyncDir)->UseRealTime();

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
