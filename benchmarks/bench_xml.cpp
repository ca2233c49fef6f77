// Loading and writing a 1 MiB XML document, beside tinyxml2 building and
// printing its tree of the same bytes; loading and freeing three shapes of
// document (that one, many siblings, deep nesting) beside tinyxml2 and
// pugixml doing the same; the same loads as ratios against pugixml, measured
// side by side in turns within one run, with the heap kept from load to load
// and with a fresh heap (each load the first of a process of its own); and
// the memory a document of a million siblings takes.
#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <tinyxml2.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "core/MemoryStream.h"
#include "core/XML.h"

namespace {

// A settings-like document of about 1 MiB: records with attributes, text,
// entities, comments and a little nesting.
const Vek::string& Document() {
  static const Vek::string text = [] {
    Vek::string t("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- generated -->\r\n<Registry>\r\n");
    for (unsigned i = 0; t.Length() < (1u << 20) - 200; ++i) {
      t += "  <Entry id=\"";
      t += Vek::string(std::to_string(i).c_str());
      t += "\" kind='item' flags=\"a &amp; b\">\r\n    <Name>Item number ";
      t += Vek::string(std::to_string(i).c_str());
      t += " &lt;x&gt;</Name>\r\n    <Value>3.14159</Value>\r\n    <Empty />\r\n  </Entry>\r\n";
    }
    t += "</Registry>\r\n";
    return t;
  }();
  return text;
}

void BM_XMLLoad(benchmark::State& state) {
  const Vek::string& text = Document();
  for (auto _ : state) {
    MemoryStream stream(text.CStr(), text.Length(), 1);
    XML doc;
    if (!doc.Load(stream)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(doc.FirstElement());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.Length());
}
BENCHMARK(BM_XMLLoad)->Unit(benchmark::kMillisecond);

void BM_XMLWrite(benchmark::State& state) {
  const Vek::string& text = Document();
  XML doc;
  doc.Parse(text.CStr(), text.Length());
  for (auto _ : state) {
    ByteBuffer out;
    MemoryStream stream(out, 2);
    if (!doc.Save(stream, 2, true)) state.SkipWithError("save failed");
    benchmark::DoNotOptimize(out.Size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.Length());
}
BENCHMARK(BM_XMLWrite)->Unit(benchmark::kMillisecond);

// The text alone, as tinyxml2's printer builds it, without the stream.
void BM_XMLToString(benchmark::State& state) {
  const Vek::string& text = Document();
  XML doc;
  doc.Parse(text.CStr(), text.Length());
  for (auto _ : state) {
    const Vek::string out = doc.ToString(2, true);
    benchmark::DoNotOptimize(out.CStr());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.Length());
}
BENCHMARK(BM_XMLToString)->Unit(benchmark::kMillisecond);

void BM_TinyXML2Load(benchmark::State& state) {
  const Vek::string& text = Document();
  for (auto _ : state) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.CStr(), text.Length()) != tinyxml2::XML_SUCCESS) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(doc.RootElement());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.Length());
}
BENCHMARK(BM_TinyXML2Load)->Unit(benchmark::kMillisecond);

void BM_TinyXML2Write(benchmark::State& state) {
  const Vek::string& text = Document();
  tinyxml2::XMLDocument doc;
  doc.Parse(text.CStr(), text.Length());
  for (auto _ : state) {
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    benchmark::DoNotOptimize(printer.CStrSize());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.Length());
}
BENCHMARK(BM_TinyXML2Write)->Unit(benchmark::kMillisecond);

// ---- load and free, side by side -------------------------------------------

// 100,000 empty children of one element.
const Vek::string& Siblings() {
  static const Vek::string text = [] {
    Vek::string t("<r>");
    for (int i = 0; i < 100000; ++i) t += "<c/>";
    t += "</r>";
    return t;
  }();
  return text;
}

// Elements nested as deep as the reader allows.
const Vek::string& Deep() {
  static const Vek::string text = [] {
    Vek::string t;
    for (unsigned i = 0; i < XML::MaxNesting; ++i) t += "<a>";
    for (unsigned i = 0; i < XML::MaxNesting; ++i) t += "</a>";
    return t;
  }();
  return text;
}

// Each reader builds its document of the text, reads it and destroys it.
bool OursLoadAndFree(const Vek::string& text) {
  MemoryStream stream(text.CStr(), text.Length(), 1);
  XML doc;
  const bool ok = doc.Load(stream);
  benchmark::DoNotOptimize(doc.FirstElement());
  return ok;
}

bool TinyXML2LoadAndFree(const Vek::string& text) {
  tinyxml2::XMLDocument doc;
  const bool ok = doc.Parse(text.CStr(), text.Length()) == tinyxml2::XML_SUCCESS;
  benchmark::DoNotOptimize(doc.RootElement());
  return ok;
}

bool PugixmlLoadAndFree(const Vek::string& text) {
  pugi::xml_document doc;
  const bool ok = static_cast<bool>(doc.load_buffer(text.CStr(), text.Length()));
  benchmark::DoNotOptimize(doc.first_child());
  return ok;
}

void BM_LoadAndFree(benchmark::State& state, const Vek::string& (*shape)(), bool (*loadAndFree)(const Vek::string&)) {
  const Vek::string& text = shape();
  for (auto _ : state)
    if (!loadAndFree(text)) state.SkipWithError("load failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.Length());
}
#define LOAD_AND_FREE(shape, reader) \
  BENCHMARK_CAPTURE(BM_LoadAndFree, shape##_##reader, shape, reader##LoadAndFree)->Unit(benchmark::kMillisecond)
LOAD_AND_FREE(Document, Ours);
LOAD_AND_FREE(Document, TinyXML2);
LOAD_AND_FREE(Document, Pugixml);
LOAD_AND_FREE(Siblings, Ours);
LOAD_AND_FREE(Siblings, TinyXML2);
LOAD_AND_FREE(Siblings, Pugixml);
LOAD_AND_FREE(Deep, Ours);
LOAD_AND_FREE(Deep, TinyXML2);
LOAD_AND_FREE(Deep, Pugixml);

// ---- ratios against pugixml, in turns ---------------------------------------

// 1,000,000 empty children of one element (4 MB of text).
const Vek::string& Million() {
  static const Vek::string text = [] {
    Vek::string t("<r>");
    for (int i = 0; i < 1000000; ++i) t += "<c/>";
    t += "</r>";
    return t;
  }();
  return text;
}

struct Shape {
  const char* name;
  const Vek::string& (*text)();
  unsigned loadsPerTurn;  // so that a turn takes some milliseconds
};
const Shape kShapes[] = {{"Document", Document, 8},
                         {"Siblings", Siblings, 20},
                         {"Deep", Deep, 40},
                         {"Million", Million, 1}};
using Reader = bool (*)(const Vek::string&);

// The processor time of this thread, in seconds: on a shared machine the
// time the readers take themselves, whatever else runs beside them.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double Seconds(Reader reader, const Vek::string& text, unsigned loads) {
  const double start = ThreadSeconds();
  for (unsigned i = 0; i < loads; ++i)
    if (!reader(text)) std::abort();
  return ThreadSeconds() - start;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void ReportRatios(benchmark::State& state, const std::vector<double>& ours, const std::vector<double>& theirs) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < ours.size(); ++i) ratios.push_back(ours[i] / theirs[i]);
  state.counters["ratio"] = Median(ratios);
  state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
  state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
  state.counters["ours_ms"] = Median(ours) * 1e3;
  state.counters["pugixml_ms"] = Median(theirs) * 1e3;
}

constexpr unsigned kTurns = 15;

// The heap kept: both readers load in turns in this process, which first
// warms up; each turn's figure is a few loads, the ratio that of one turn
// of each (which goes first changes from turn to turn).
void BM_RatioHeapKept(benchmark::State& state, const Shape* shape) {
  const Vek::string& text = shape->text();
  for (auto _ : state) {
    Seconds(OursLoadAndFree, text, shape->loadsPerTurn);
    Seconds(PugixmlLoadAndFree, text, shape->loadsPerTurn);
    std::vector<double> ours, theirs;
    for (unsigned turn = 0; turn < kTurns; ++turn) {
      const bool oursFirst = turn % 2 == 0;
      if (oursFirst) ours.push_back(Seconds(OursLoadAndFree, text, shape->loadsPerTurn));
      theirs.push_back(Seconds(PugixmlLoadAndFree, text, shape->loadsPerTurn));
      if (!oursFirst) ours.push_back(Seconds(OursLoadAndFree, text, shape->loadsPerTurn));
    }
    ReportRatios(state, ours, theirs);
  }
}

// What a process started to load once (see FreshLoad below) reports: the
// seconds of its load and free, the bytes the loaded document held
// (allocated, as the C library counts them) and the process's peak resident
// size.
struct FreshFigures {
  double seconds = 0;
  double heldBytes = 0;
  double peakBytes = 0;
};

constexpr const char* kChildVariable = "PELVORA_BENCH_XML_FRESH";

FreshFigures RunFresh(const char* shape, const char* reader) {
  const std::string what = std::string(shape) + ":" + reader;
  static const std::string self = [] {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) std::abort();
    return "exec '" + std::string(path, static_cast<std::size_t>(n)) + "'";
  }();
  setenv(kChildVariable, what.c_str(), 1);
  FILE* child = popen(self.c_str(), "r");
  unsetenv(kChildVariable);
  FreshFigures figures;
  if (!child || std::fscanf(child, "%lf %lf %lf", &figures.seconds, &figures.heldBytes, &figures.peakBytes) != 3)
    std::abort();
  pclose(child);
  return figures;
}

// A fresh heap: each load is the first of a process of its own, started
// for it; the readers' processes take turns.
void BM_RatioFreshHeap(benchmark::State& state, const Shape* shape) {
  for (auto _ : state) {
    std::vector<double> ours, theirs, oursHeld, theirsHeld, oursPeak, theirsPeak;
    for (unsigned turn = 0; turn < kTurns; ++turn) {
      const FreshFigures a = RunFresh(shape->name, "Ours");
      const FreshFigures b = RunFresh(shape->name, "Pugixml");
      ours.push_back(a.seconds);
      theirs.push_back(b.seconds);
      oursHeld.push_back(a.heldBytes);
      theirsHeld.push_back(b.heldBytes);
      oursPeak.push_back(a.peakBytes);
      theirsPeak.push_back(b.peakBytes);
    }
    ReportRatios(state, ours, theirs);
    // Memory as a multiple of the text's size.
    const double length = shape->text().Length();
    state.counters["ours_held_x_text"] = Median(oursHeld) / length;
    state.counters["pugixml_held_x_text"] = Median(theirsHeld) / length;
    state.counters["ours_peak_rss_x_text"] = Median(oursPeak) / length;
    state.counters["pugixml_peak_rss_x_text"] = Median(theirsPeak) / length;
  }
}

// The process's peak resident size (its memory's high-water mark, which,
// unlike the resource usage's, starts anew with the program).
long PeakResidentBytes() {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) std::abort();
  char line[256];
  long kib = -1;
  while (std::fgets(line, sizeof line, status))
    if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
  std::fclose(status);
  if (kib < 0) std::abort();
  return kib * 1024;
}

std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// The fresh load itself, in a process started by RunFresh: the document is
// built, measured and freed, and the figures go to the standard output.
template <typename Document, typename Build>
void FreshLoad(const Vek::string& text, Build build) {
  const std::size_t before = HeapInUse();
  const double start = ThreadSeconds();
  std::size_t held = 0;
  {
    auto doc = std::make_unique<Document>();
    if (!build(*doc, text)) std::abort();
    held = HeapInUse() - before;
  }
  const double seconds = ThreadSeconds() - start;
  std::printf("%.9f %zu %ld\n", seconds, held, PeakResidentBytes());
}

// Before the benchmarks start: a process started for one fresh load does
// that load and ends.
const bool kFreshChild = [] {
  const char* what = std::getenv(kChildVariable);
  if (!what) return false;
  const std::string spec(what);
  const std::string shape = spec.substr(0, spec.find(':'));
  const std::string reader = spec.substr(spec.find(':') + 1);
  for (const Shape& s : kShapes) {
    if (shape != s.name) continue;
    const Vek::string& text = s.text();
    if (reader == "Ours")
      FreshLoad<XML>(text, [](XML& doc, const Vek::string& t) {
        MemoryStream stream(t.CStr(), t.Length(), 1);
        return doc.Load(stream);
      });
    else
      FreshLoad<pugi::xml_document>(text, [](pugi::xml_document& doc, const Vek::string& t) {
        return static_cast<bool>(doc.load_buffer(t.CStr(), t.Length()));
      });
  }
  std::fflush(stdout);
  _exit(0);
}();

#define RATIOS(shape, index)                                                                                 \
  BENCHMARK_CAPTURE(BM_RatioHeapKept, shape, &kShapes[index])->Iterations(1)->Unit(benchmark::kMillisecond); \
  BENCHMARK_CAPTURE(BM_RatioFreshHeap, shape, &kShapes[index])->Iterations(1)->Unit(benchmark::kMillisecond)
RATIOS(Document, 0);
RATIOS(Siblings, 1);
RATIOS(Deep, 2);
RATIOS(Million, 3);

}  // namespace
