// Throughput of one full streaming pass over a large, page-cached world, side by side with a
// plain block copy of the same file in the same run: the copies, and the reading passes of the
// slot listing and of the summary.
//
//   zorv-streaming-bench --folder DIR [--world-mib N] [benchmark options]
//
// The world (N MiB of filler, 256 by default) is generated as DIR/level.dat, and the same in
// today's layout as DIR/today/level.dat; the passes write their outputs next to the first, under
// the tool's own file names. At the end a table gives each
// pass's speed and its time relative to the plain copy: the passes that sync to disk are set
// against a plain copy that syncs too.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "SampleWorld.h"
#include "console/Console.h"
#include "inventory/NameTable.h"
#include "inventory/SlotListing.h"
#include "summary/WorldSummary.h"
#include "worldfile/ByteStream.h"
#include "worldfile/EditFiles.h"
#include "worldfile/FileNames.h"
#include "worldfile/StartCopy.h"
#include "worldfile/TagNames.h"
#include "worldfile/TagRewriter.h"

namespace {

std::uint64_t worldBytes = 0;
// Today's layout, for the summary, in a folder of its own below the world's.
const std::string kTodayFolder = "today";
std::uint64_t todayWorldBytes = 0;
std::string startFolder;

[[noreturn]] void die(const std::string& why);

// The passes belong to an edit of the loaded world, loaded once.
LoadedWorld& loadedWorld() {
  static LoadedWorld world = [] {
    FileResult<LoadedWorld> loaded = makeStartCopy();
    if (!loaded.ok()) {
      die(describe(loaded.failure()));
    }
    return std::move(loaded.value());
  }();
  return world;
}

[[noreturn]] void die(const std::string& why) {
  std::fprintf(stderr, "zorv-streaming-bench: %s\n", why.c_str());
  std::exit(1);
}

// read() and write() with a 1 MiB buffer (or a smaller one): what a copy of the file costs. The
// buffer is page-aligned like the tool's: elsewhere in a page it can make the copy twice as slow.
void plainCopy(const char* from, const char* to, bool sync, std::size_t bufferSize = 1 << 20) {
  alignas(4096) static char storage[1 << 20];
  const std::span<char> buffer(storage, bufferSize);
  int in = ::open(from, O_RDONLY | O_CLOEXEC);
  int out = ::open(to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (in < 0 || out < 0) {
    die("cannot open the plain copy's files");
  }
  for (;;) {
    ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got < 0) {
      die("plain copy: read failed");
    }
    if (got == 0) {
      break;
    }
    for (ssize_t done = 0; done < got;) {
      ssize_t put = ::write(out, buffer.data() + done, static_cast<std::size_t>(got - done));
      if (put < 0) {
        die("plain copy: write failed");
      }
      done += put;
    }
  }
  if ((sync && ::fsync(out) != 0) || ::close(out) != 0 || ::close(in) != 0) {
    die("plain copy: sync or close failed");
  }
}

template <class T>
void expectOk(const FileResult<T>& result) {
  if (!result.ok()) {
    die(describe(result.failure()));
  }
}

// Every pass is one iteration over the whole world. The output of the iteration before is
// removed untimed: freeing its cached pages when a pass truncates it would be timed otherwise,
// and the tool itself always writes files that are not there yet.
// The edit that owns a pass's output is made and dropped untimed too. Its output is not the
// file that becomes the world, so nothing is synced: these are the passes' own costs.
template <typename Pass>
void runPass(benchmark::State& state, const std::string& output, Pass pass) {
  for (auto _ : state) {
    state.PauseTiming();
    std::remove(output.c_str());
    auto edit = std::make_unique<EditFiles>(loadedWorld(), "");
    state.ResumeTiming();
    pass(*edit);
    state.PauseTiming();
    edit.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(
      static_cast<std::int64_t>(static_cast<std::uint64_t>(state.iterations()) * worldBytes));
}

// Slots 9 to 44, the whole backpack, chosen.
using SlotValues = std::array<NewValue, 46>;
SlotValues backpack() {
  SlotValues values{};
  for (std::size_t slot = 9; slot < 45; ++slot) {
    values[slot] = static_cast<std::int64_t>(slot);
  }
  return values;
}

void PlainCopy(benchmark::State& state) {
  runPass(state, "plain.copy", [](EditFiles&) { plainCopy("level.dat", "plain.copy", false); });
}
// The same with the tool's buffer size, which fits the CPU's L2 cache where 1 MiB may not.
void PlainCopySmallBuffer(benchmark::State& state) {
  runPass(state, "plain.copy",
          [](EditFiles&) { plainCopy("level.dat", "plain.copy", false, ByteStream::kBufferSize); });
}
void PlainCopyAndSync(benchmark::State& state) {
  runPass(state, "plain.copy", [](EditFiles&) { plainCopy("level.dat", "plain.copy", true); });
}
// The start copy as a run makes it, with its sync or only started on its way to the disk.
void startCopy(benchmark::State& state, bool synced) {
  runPass(state, files::kStartCopy, [synced](EditFiles&) {
    FileResult<LoadedWorld> loaded = makeStartCopy();
    expectOk(loaded);
    if (loaded.value().size() != worldBytes || (synced && !loaded.value().syncStartCopy().ok())) {
      die("makeStartCopy copied the wrong number of bytes");
    }
  });
}
void StartCopy(benchmark::State& state) {
  startCopy(state, true);
}
// In the kernel where the system can, without its sync.
void StartCopyWithoutSync(benchmark::State& state) {
  startCopy(state, false);
}
void RewriteAfterTag(benchmark::State& state) {
  runPass(state, files::kHealthEdit, [](EditFiles& edit) {
    expectOk(rewriteAfterTag(edit, files::kWorld, files::kHealthEdit, tags::kHealth, 30));
  });
}
void RewriteSelectedCount(benchmark::State& state) {
  const SlotValues values = backpack();
  runPass(state, files::kCountPass, [&](EditFiles& edit) {
    expectOk(rewriteSelected(edit, files::kWorld, files::kCountPass, values, tags::kCount));
  });
}
// The tool's count pass: the count and the variant before each chosen slot.
void RewriteBeforeSlots(benchmark::State& state) {
  const SlotValues counts = backpack();
  const SlotValues variants = backpack();
  runPass(state, files::kCountPass, [&](EditFiles& edit) {
    expectOk(rewriteBeforeSlots(edit, files::kWorld, files::kCountPass,
                                {{{tags::kCount, counts}, {tags::kDamage, variants}}}));
  });
}
void RewriteSelectedId(benchmark::State& state) {
  const SlotValues values = backpack();
  runPass(state, files::kBlockPass, [&](EditFiles& edit) {
    expectOk(rewriteSelected(edit, files::kWorld, files::kBlockPass, values, tags::kId));
  });
}
// The reading passes, which write nothing: the slot listing over the world, and the summary over
// a world in today's layout, which has no health, so that it reads to the end.
template <typename Read>
void runRead(benchmark::State& state, const std::string& folder, std::uint64_t bytes, Read read) {
  if (::chdir(folder.c_str()) != 0) {
    die("cannot enter " + folder);
  }
  for (auto _ : state) {
    read();
  }
  if (::chdir(startFolder.c_str()) != 0) {
    die("cannot go back to " + startFolder);
  }
  state.SetBytesProcessed(
      static_cast<std::int64_t>(static_cast<std::uint64_t>(state.iterations()) * bytes));
}
void ListSlots(benchmark::State& state) {
  const NameTable names;
  runRead(state, ".", worldBytes, [&] {
    std::istringstream in;
    std::ostringstream out;
    Console console(in, out);
    listSlots(console, names);
    benchmark::DoNotOptimize(out.str().size());
  });
}
void ScanSummary(benchmark::State& state) {
  runRead(state, kTodayFolder, todayWorldBytes, [] {
    FileResult<WorldSummary> scanned = scanSummary();
    expectOk(scanned);
    const WorldSummary& summary = scanned.value();
    if (summary.healthHalfHearts || !summary.spawnZ) {
      die("the summary of today's world is not what it should be");
    }
    benchmark::DoNotOptimize(summary.spawnZ);
  });
}

struct Row {
  std::string name;
  std::string against;  // the plain copy it is compared with
};

const std::vector<Row> kRows = {
    {"PlainCopy", ""},
    {"PlainCopySmallBuffer", "PlainCopy"},
    {"PlainCopyAndSync", ""},
    {"StartCopy", "PlainCopyAndSync"},
    {"StartCopyWithoutSync", "PlainCopy"},
    {"RewriteAfterTag", "PlainCopy"},
    {"RewriteSelectedCount", "PlainCopy"},
    {"RewriteBeforeSlots", "PlainCopy"},
    {"RewriteSelectedId", "PlainCopy"},
    {"ListSlots", "PlainCopy"},
    {"ScanSummary", "PlainCopy"},
};

// Keeps the usual console output and remembers each benchmark's median seconds per pass.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  TableReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.iterations == 0) {
        continue;
      }
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      if (median || single) {
        // An aggregate's accumulated time is over its "iterations", the repetitions, too.
        secondsPerPass_[run.run_name.function_name] =
            run.real_accumulated_time / static_cast<double>(run.iterations);
      }
    }
  }

  void printTable() const {
    const double mib = static_cast<double>(worldBytes) / (1 << 20);
    std::printf("\nOne pass over a %.1f MiB world (median):\n\n", mib);
    std::printf("| %-22s | %9s | %8s | %-26s |\n", "pass", "ms", "MiB/s", "time / plain copy");
    std::printf("|%s|%s|%s|%s|\n", std::string(24, '-').c_str(), std::string(11, '-').c_str(),
                std::string(10, '-').c_str(), std::string(28, '-').c_str());
    for (const Row& row : kRows) {
      const auto found = secondsPerPass_.find(row.name);
      if (found == secondsPerPass_.end()) {
        continue;
      }
      const double seconds = found->second;
      std::string ratio = "-";
      const auto base = secondsPerPass_.find(row.against);
      if (base != secondsPerPass_.end()) {
        char text[64];
        std::snprintf(text, sizeof text, "%.2fx %s", seconds / base->second,
                      row.against == "PlainCopy" ? "(no sync)" : "(both sync)");
        ratio = text;
      }
      std::printf("| %-22s | %9.1f | %8.0f | %-26s |\n", row.name.c_str(), seconds * 1e3,
                  mib / seconds, ratio.c_str());
    }
  }

 private:
  std::map<std::string, double> secondsPerPass_;
};

}  // namespace

BENCHMARK(PlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainCopySmallBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StartCopyWithoutSync)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RewriteAfterTag)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RewriteSelectedCount)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RewriteBeforeSlots)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RewriteSelectedId)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ListSlots)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ScanSummary)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainCopyAndSync)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StartCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  std::string folder;
  std::uint64_t worldMib = 256;
  std::vector<char*> rest = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--folder" && i + 1 < argc) {
      folder = argv[++i];
    } else if (arg == "--world-mib" && i + 1 < argc) {
      worldMib = std::strtoull(argv[++i], nullptr, 10);
    } else {
      rest.push_back(argv[i]);
    }
  }
  if (folder.empty()) {
    die("usage: zorv-streaming-bench --folder DIR [--world-mib N] [benchmark options]");
  }
  if (::chdir(folder.c_str()) != 0) {
    die("cannot enter " + folder);
  }
  SampleWorldOptions options;
  options.fillerBytes = worldMib << 20;
  if (!writeSampleWorld(files::kWorld, options)) {
    die("cannot write the sample world");
  }
  worldBytes = *sampleWorldSize(options);
  SampleWorldOptions today = options;
  today.layout = WorldLayout::today;
  const std::string todayWorld = kTodayFolder + "/" + files::kWorld;
  if (::mkdir(kTodayFolder.c_str(), 0755) != 0 || !writeSampleWorld(todayWorld, today)) {
    die("cannot write the sample world in today's layout");
  }
  todayWorldBytes = *sampleWorldSize(today);
  startFolder = std::filesystem::current_path().string();

  int restCount = static_cast<int>(rest.size());
  benchmark::Initialize(&restCount, rest.data());
  if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) {
    return 1;
  }
  // Read once so every pass starts from the page cache.
  plainCopy(files::kWorld.c_str(), "plain.copy", false);
  plainCopy(todayWorld.c_str(), "plain.copy", false);
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printTable();
  for (const char* name : {"plain.copy", "level.dat.copy", "levelhealth.dat",
                           "level.dat.countfinder", "level.dat.USETHISONEMAN"}) {
    std::remove(name);
  }
  std::remove(todayWorld.c_str());
  ::rmdir(kTodayFolder.c_str());
  benchmark::Shutdown();
  return 0;
}
