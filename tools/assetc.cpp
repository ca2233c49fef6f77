// Compiles the sources in assets/ into the data the game ships, and turns a
// level file back into map source.
//
//   pelvora-assets font SOURCE IMAGE        glyph art -> glyph image
//   pelvora-assets wave RECIPE WAVE         synthesiser recipe -> WAVE file
//   pelvora-assets icon SOURCE GROUP IMAGE  icon art -> icon group and image
//   pelvora-assets map SOURCE LEVEL         map source -> level file
//   pelvora-assets unmap LEVEL SOURCE       level file (say, saved by the editor) -> map source
//   pelvora-assets report SOURCE REPORT     map source -> report, its figures also on the
//                                           output; fails when a check of the played map
//                                           fails (also accepts a level file)
//   pelvora-assets screen FONT FRAME TEXT   glyph art and a PPM picture of the text screen ->
//                                           its 25 rows as text
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tools/lib/FontArt.h"
#include "tools/lib/IconArt.h"
#include "tools/lib/MapReport.h"
#include "tools/lib/MapSource.h"
#include "tools/lib/ScreenText.h"
#include "tools/lib/TextLines.h"
#include "tools/lib/WaveSynth.h"

namespace {

constexpr int kIconImageId = 1;

int Fail(const std::string& file, const std::string& error) {
  std::fprintf(stderr, "pelvora-assets: %s: %s\n", file.c_str(), error.c_str());
  return 1;
}

bool Read(const std::string& path, std::string& text) {
  if (Tools::ReadFile(path, text)) return true;
  std::fprintf(stderr, "pelvora-assets: cannot read %s\n", path.c_str());
  return false;
}

bool Write(const std::string& path, const std::string& bytes) {
  if (Tools::WriteFile(path, bytes)) return true;
  std::fprintf(stderr, "pelvora-assets: cannot write %s\n", path.c_str());
  return false;
}

// Reads the source text into a T and writes what encode makes of it.
template <class T>
int Translate(const std::string& text, const std::string& in, const std::string& out,
              bool (*read)(std::string_view, T&, std::string&), std::string (*encode)(const T&)) {
  T value;
  std::string error;
  if (!read(text, value, error)) return Fail(in, error);
  return Write(out, encode(value)) ? 0 : 1;
}

int Usage() {
  std::fprintf(stderr,
               "usage: pelvora-assets font SOURCE IMAGE | wave RECIPE WAVE | icon SOURCE GROUP IMAGE |\n"
               "                      map SOURCE LEVEL | unmap LEVEL SOURCE | report SOURCE REPORT |\n"
               "                      screen FONT FRAME TEXT\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  const std::string command = argv[1];
  const std::string in = argv[2];
  const std::string out = argv[3];
  std::string text, error;
  const bool threeFiles = command == "icon" || command == "screen";
  if (threeFiles && argc != 5) return Usage();
  if (!threeFiles && argc != 4) return Usage();
  if (!Read(in, text)) return 1;

  if (command == "font") {
    Tools::GlyphFont font;
    if (!Tools::ParseFontArt(text, font, error)) return Fail(in, error);
    if (!Tools::WriteGlyphImage(font, out, error)) return Fail(out, error);
    return 0;
  }
  if (command == "screen") {
    Tools::GlyphFont font;
    if (!Tools::ParseFontArt(text, font, error)) return Fail(in, error);
    std::string picture;
    if (!Read(out, picture)) return 1;
    std::vector<std::string> rows;
    if (!Tools::ReadScreenText(picture, font, rows, error)) return Fail(out, error);
    std::string lines;
    for (const std::string& row : rows) lines += row + "\n";
    return Write(argv[4], lines) ? 0 : 1;
  }
  if (command == "wave") {
    return Translate<Tools::SynthResult>(text, in, out, Tools::SynthesiseRecipe, Tools::EncodeWave);
  }
  if (command == "icon") {
    Tools::IconResources icon;
    if (!Tools::CompileIconArt(text, kIconImageId, icon, error)) return Fail(in, error);
    return Write(out, icon.group) && Write(argv[4], icon.image) ? 0 : 1;
  }
  if (command == "map") return Translate<Tools::MapData>(text, in, out, Tools::ParseMapSource, Tools::EncodeLevel);
  if (command == "unmap") return Translate<Tools::MapData>(text, in, out, Tools::DecodeLevel, Tools::MapSourceText);
  if (command == "report") {
    Tools::MapData map;
    const bool level = text.size() == Tools::kLevelFileSize && text.compare(0, 4, std::string("\x0A\0\0\0", 4)) == 0;
    if (!(level ? Tools::DecodeLevel(text, map, error) : Tools::ParseMapSource(text, map, error)))
      return Fail(in, error);
    const Tools::MapReport report = Tools::ReportMap(map);
    if (!Write(out, report.Text())) return 1;
    std::fputs(report.FiguresText().c_str(), stdout);
    for (const std::string& failure : report.failures) Fail(in, failure);
    return report.Passed() ? 0 : 1;
  }
  return Usage();
}
