// Loading and writing a 1 MiB XML document, beside tinyxml2 building and
// printing its tree of the same bytes; and loading and freeing three shapes
// of document (that one, many siblings, deep nesting) beside tinyxml2 and
// pugixml doing the same.
#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <tinyxml2.h>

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

}  // namespace
