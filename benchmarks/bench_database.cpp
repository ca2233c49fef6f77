// Loading a string-table database of 10,000 texts in three languages (from
// memory and from a file), saving it into memory, 1,000,000 key lookups in a
// key table, and the writes into a memory stream that a save is made of.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/ByteBuffer.h"
#include "core/FileStream.h"
#include "core/MemoryStream.h"
#include "gamebase/Database.h"
#include "gamebase/KeyTable.h"
#include "gamebase/SimpleTable.h"
#include "platform/Paths.h"

namespace {

// Also the entry count a load must give back: a text counts once, not once per language.
constexpr int kTexts = 10000;
constexpr std::uint32_t kLanguages[] = {7, 9, 12};

Vek::string KeyText(int i) { return Vek::string(("menu.item." + std::to_string(i)).c_str()); }

Vek::string Localised(int i, std::uint32_t language) {
  return Vek::string(("Text number " + std::to_string(i) + " in language " + std::to_string(language)).c_str());
}

// One table of 10,000 texts in three languages, of the given kind.
Vek::Database::Table* TextTable(bool keyed) {
  if (keyed) {
    auto* table = new Vek::Database::KeyTable;
    for (int i = 0; i < kTexts; ++i)
      for (std::uint32_t language : kLanguages) table->SetString(KeyText(i), Localised(i, language), language);
    return table;
  }
  auto* table = new Vek::Database::SimpleTable;
  // Entries here are numbered, not keyed. The languages are all added before the first text, and
  // the table is switched to each language before its 10,000 texts go in; the keyed branch above
  // makes neither call.
  for (std::uint32_t language : kLanguages) table->AddLanguage(language, 0);
  for (std::uint32_t language : kLanguages) {
    table->SetLanguage(language);
    for (int i = 0; i < kTexts; ++i) table->SetString(i, Localised(i, language), language);
  }
  return table;
}

// Builds each kind's file on first use and keeps it for the process, so repeated runs load the
// same bytes. An empty buffer means not yet built; a failed save clears it, so no partial file is
// handed out and the next call tries again.
const ByteBuffer& DatabaseFile(bool keyed) {
  static ByteBuffer files[2];
  ByteBuffer& file = files[keyed ? 1 : 0];
  if (file.Size() == 0) {
    Vek::Database::Database db;
    db.SetTable("Texts", TextTable(keyed));
    MemoryStream out(file, 2);
    if (!db.Save(out)) file.Clear();
  }
  return file;
}

void LoadFromMemory(benchmark::State& state, bool keyed) {
  // Fetched ahead of the loop, so building the file is not timed.
  const ByteBuffer& file = DatabaseFile(keyed);
  for (auto _ : state) {
    // Made and destroyed within the iteration, so the database's destruction is timed along with
    // the load.
    Vek::Database::Database db;
    MemoryStream in(file, 1);
    // The || stops at a failed load, before GetTable is asked for anything.
    if (!db.Load(in) || db.GetTable("Texts")->EntryCount() != kTexts) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(db.TableCount());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * file.Size());
}

void BM_DatabaseLoadKeyTable(benchmark::State& state) { LoadFromMemory(state, true); }
BENCHMARK(BM_DatabaseLoadKeyTable)->Unit(benchmark::kMillisecond);

void BM_DatabaseLoadSimpleTable(benchmark::State& state) { LoadFromMemory(state, false); }
BENCHMARK(BM_DatabaseLoadSimpleTable)->Unit(benchmark::kMillisecond);

void BM_DatabaseLoadKeyTableFile(benchmark::State& state) {
  const ByteBuffer& bytes = DatabaseFile(true);
  const std::string host = "/tmp/pelvora_bench_database.dat";
  std::FILE* f = std::fopen(host.c_str(), "wb");
  // A short write counts as a failure just like a file that does not open. An error set before the
  // loop keeps the loop from running, so a truncated file is not measured.
  if (f == nullptr || std::fwrite(bytes.Data(), 1, bytes.Size(), f) != bytes.Size()) state.SkipWithError("no file");
  if (f != nullptr) std::fclose(f);
  const std::string path = Platform::ToWindowsPathA(host);
  for (auto _ : state) {
    // Opening the file is part of the measured time, unlike writing it above.
    Vek::IO::FileStream in(path.c_str(), 1);
    Vek::Database::Database db;
    if (!db.Load(in) || db.GetTable("Texts")->EntryCount() != kTexts) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(db.TableCount());
  }
  std::remove(host.c_str());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes.Size());
}
BENCHMARK(BM_DatabaseLoadKeyTableFile)->Unit(benchmark::kMillisecond);

// The key table's database (about 1.5 MB) saved into a memory stream, one
// text and one key at a time.
void BM_DatabaseSaveKeyTable(benchmark::State& state) {
  Vek::Database::Database db;
  db.SetTable("Texts", TextTable(true));
  std::int64_t bytes = 0;
  for (auto _ : state) {
    // A new stream each time, so getting its memory is part of the save's time.
    MemoryStream out;
    out.OpenWrite(2);
    if (!db.Save(out)) state.SkipWithError("save failed");
    bytes = out.GetPosition();
    benchmark::DoNotOptimize(out.Data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_DatabaseSaveKeyTable)->Unit(benchmark::kMillisecond);

// 65,536 writes of 16 bytes into a memory stream's own buffer.
void BM_MemoryStreamWrites(benchmark::State& state) {
  constexpr int kWrites = 65536;
  const std::uint8_t piece[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  for (auto _ : state) {
    MemoryStream out;
    out.OpenWrite(2);
    for (int i = 0; i < kWrites; ++i) out.WriteBlock(piece, sizeof piece);
    benchmark::DoNotOptimize(out.Data());
  }
  // 65,536 * 16 is 1,048,576 bytes an iteration.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWrites * static_cast<int64_t>(sizeof piece));
}
BENCHMARK(BM_MemoryStreamWrites)->Unit(benchmark::kMillisecond);

// One iteration: 1,000,000 lookups by key, spread over the 10,000 keys and
// the three languages.
void BM_KeyTableLookups(benchmark::State& state) {
  std::unique_ptr<Vek::Database::Table> table(TextTable(true));
  // The cast holds because TextTable(true) makes a KeyTable.
  auto& keys = static_cast<Vek::Database::KeyTable&>(*table);
  std::vector<Vek::string> order;
  // 7919 shares no factor with 10,000, so each key comes up exactly once, out of order: 0, 7919,
  // 5838, 3757 and so on. The largest product, 9999 * 7919 = 79,182,081, fits an int.
  for (int i = 0; i < kTexts; ++i) order.push_back(KeyText((i * 7919) % kTexts));
  for (auto _ : state) {
    std::size_t length = 0;
    // 10,000 leaves 1 when divided by 3, so a key meets the next language on each round: order[0]
    // is asked for in language 7 at i = 0, 9 at 10,000 and 12 at 20,000. Summing the lengths puts
    // every lookup's result to use.
    for (int i = 0; i < 1000000; ++i)
      length += keys.GetString(order[static_cast<std::size_t>(i % kTexts)], kLanguages[i % 3]).Length();
    benchmark::DoNotOptimize(length);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000000);
}
BENCHMARK(BM_KeyTableLookups)->Unit(benchmark::kMillisecond);

}  // namespace
