// The checksum of the database's logs and blocks both ways, over as many bytes as the largest
// live log the game leaves: the processor's instruction (where crc32c uses it) and the tables.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "database/Crc32c.h"

namespace {

constexpr std::size_t kBytes = 3968 * 1024;

std::vector<std::uint8_t> someBytes() {
  std::vector<std::uint8_t> bytes(kBytes);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<std::uint8_t>(i * 131 + (i >> 9));
  }
  return bytes;
}

void checksum(benchmark::State& state,
              std::uint32_t (*crc)(std::span<const std::uint8_t>, std::uint32_t)) {
  const std::vector<std::uint8_t> bytes = someBytes();
  for (auto _ : state) {
    benchmark::DoNotOptimize(crc(bytes, 0));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void Crc32c(benchmark::State& state) {
  state.SetLabel(database::crc32cUsesInstruction() ? "by the instruction" : "by the tables");
  checksum(state, database::crc32c);
}

void Crc32cBySlicing(benchmark::State& state) {
  checksum(state, database::crc32cBySlicing);
}

BENCHMARK(Crc32c)->Unit(benchmark::kMicrosecond);
BENCHMARK(Crc32cBySlicing)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
