#include "report/pdf/text_layer_font.h"

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace orvanel::script {
namespace {

class Writer {
 public:
  void u16(int value) {
    out_ += static_cast<char>((value >> 8) & 0xFF);
    out_ += static_cast<char>(value & 0xFF);
  }
  void u32(std::uint32_t value) {
    u16(static_cast<int>(value >> 16));
    u16(static_cast<int>(value & 0xFFFF));
  }
  void bytes(std::string_view text) { out_ += text; }
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

constexpr int GLYPHS = 2;  // .notdef and the one every character maps to
constexpr int EM = TEXT_LAYER_UNITS_PER_EM;
constexpr int ASCENT = TEXT_LAYER_ASCENT;
constexpr int DESCENT = TEXT_LAYER_DESCENT;

std::string head_table() {
  Writer w;
  w.u32(0x00010000);  // version
  w.u32(0x00010000);  // font revision
  w.u32(0);           // checksum adjustment, set once the file is whole
  w.u32(0x5F0F3CF5);  // magic number
  w.u16(0x000B);      // baseline and left side bearing at 0, integer scaling
  w.u16(EM);
  for (int i = 0; i < 4; ++i) w.u32(0);  // created and modified
  for (int value : {0, DESCENT, EM, ASCENT}) w.u16(value);
  w.u16(0);  // style
  w.u16(8);  // smallest readable size in pixels
  w.u16(2);  // left to right, with neutrals
  w.u16(0);  // short loca offsets
  w.u16(0);  // glyph data format
  return w.take();
}

std::string hhea_table() {
  Writer w;
  w.u32(0x00010000);
  w.u16(ASCENT);
  w.u16(DESCENT);
  w.u16(0);                              // line gap
  w.u16(EM);                             // widest advance
  for (int i = 0; i < 3; ++i) w.u16(0);  // side bearings and extent: no ink
  w.u16(1);                              // caret upright
  w.u16(0);
  w.u16(0);
  for (int i = 0; i < 5; ++i) w.u16(0);  // reserved, metric data format
  w.u16(GLYPHS);
  return w.take();
}

std::string maxp_table() {
  Writer w;
  w.u32(0x00010000);
  w.u16(GLYPHS);
  for (int i = 0; i < 4; ++i) w.u16(0);  // points and contours
  w.u16(2);                              // zones
  for (int i = 0; i < 8; ++i) w.u16(0);
  return w.take();
}

std::string hmtx_table() {
  Writer w;
  for (int i = 0; i < GLYPHS; ++i) {
    w.u16(EM);
    w.u16(0);
  }
  return w.take();
}

std::string loca_table() {
  Writer w;
  for (int i = 0; i <= GLYPHS; ++i) w.u16(0);  // every glyph empty
  return w.take();
}

std::string cmap_table() {
  // One Windows Unicode subtable holding only the closing segment: the PDF
  // maps its character ids to glyphs itself.
  Writer w;
  w.u16(0);
  w.u16(1);
  w.u16(3);
  w.u16(1);
  w.u32(12);
  w.u16(4);   // format
  w.u16(24);  // length
  w.u16(0);   // language
  w.u16(2);   // two times the segments
  w.u16(2);   // search range
  w.u16(0);   // entry selector
  w.u16(0);   // range shift
  w.u16(0xFFFF);
  w.u16(0);  // reserved
  w.u16(0xFFFF);
  w.u16(1);  // 0xFFFF + 1 is glyph 0
  w.u16(0);
  return w.take();
}

std::string name_table() {
  const std::vector<std::pair<int, std::string_view>> names = {{1, TEXT_LAYER_FONT_NAME},
                                                               {2, "Regular"},
                                                               {4, TEXT_LAYER_FONT_NAME},
                                                               {6, TEXT_LAYER_FONT_NAME}};
  Writer w;
  std::string strings;
  w.u16(0);
  w.u16(static_cast<int>(names.size()));
  w.u16(static_cast<int>(6 + 12 * names.size()));
  for (const auto& [id, text] : names) {
    w.u16(3);       // Windows
    w.u16(1);       // Unicode
    w.u16(0x0409);  // English
    w.u16(id);
    w.u16(static_cast<int>(text.size() * 2));
    w.u16(static_cast<int>(strings.size()));
    for (char c : text) {  // ASCII, as UTF-16BE
      strings += '\0';
      strings += c;
    }
  }
  w.bytes(strings);
  return w.take();
}

std::string post_table() {
  Writer w;
  w.u32(0x00030000);  // no glyph names
  w.u32(0);           // italic angle
  w.u16(-100);        // underline position
  w.u16(50);          // underline thickness
  w.u32(1);           // fixed pitch
  for (int i = 0; i < 4; ++i) w.u32(0);
  return w.take();
}

std::string os2_table() {
  Writer w;
  w.u16(1);    // version
  w.u16(EM);   // average width
  w.u16(400);  // regular weight
  w.u16(5);    // normal width
  w.u16(0);    // installable: may be embedded
  for (int value : {650, 600, 0, 75, 650, 600, 0, 350}) w.u16(value);  // sub- and superscripts
  w.u16(50);                                                           // strikeout
  w.u16(300);
  w.u16(0);                              // family class
  for (int i = 0; i < 5; ++i) w.u16(0);  // PANOSE
  for (int i = 0; i < 4; ++i) w.u32(0);  // Unicode ranges
  w.bytes("NONE");                       // vendor
  w.u16(0x0040);                         // regular
  w.u16(0xFFFF);                         // first and last character
  w.u16(0xFFFF);
  w.u16(ASCENT);
  w.u16(DESCENT);
  w.u16(0);
  w.u16(ASCENT);
  w.u16(-DESCENT);
  w.u32(0);  // code pages
  w.u32(0);
  return w.take();
}

std::uint32_t checksum(std::string_view data) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < data.size(); i += 4) {
    std::uint32_t word = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      word = (word << 8) |
             (i + k < data.size() ? static_cast<std::uint8_t>(data[i + k]) : std::uint32_t{0});
    }
    sum += word;
  }
  return sum;
}

std::string build_program() {
  // In tag order, as the table directory lists them.
  const std::vector<std::pair<std::string_view, std::string>> tables = {
      {"OS/2", os2_table()},  {"cmap", cmap_table()}, {"glyf", std::string()},
      {"head", head_table()}, {"hhea", hhea_table()}, {"hmtx", hmtx_table()},
      {"loca", loca_table()}, {"maxp", maxp_table()}, {"name", name_table()},
      {"post", post_table()}};
  const int count = static_cast<int>(tables.size());
  int power = 1;
  int log = 0;
  while (power * 2 <= count) {
    power *= 2;
    ++log;
  }
  Writer directory;
  directory.u32(0x00010000);
  directory.u16(count);
  directory.u16(power * 16);
  directory.u16(log);
  directory.u16(count * 16 - power * 16);

  std::string body;
  std::size_t offset = 12 + 16 * tables.size();
  std::size_t head_offset = 0;
  for (const auto& [tag, data] : tables) {
    directory.bytes(tag);
    directory.u32(checksum(data));
    directory.u32(static_cast<std::uint32_t>(offset));
    directory.u32(static_cast<std::uint32_t>(data.size()));
    if (tag == "head") head_offset = offset;
    std::string padded = data;
    padded.resize((data.size() + 3) / 4 * 4, '\0');
    body += padded;
    offset += padded.size();
  }
  std::string program = directory.take() + body;
  const std::uint32_t adjustment = 0xB1B0AFBA - checksum(program);
  for (int k = 0; k < 4; ++k) {
    program[head_offset + 8 + static_cast<std::size_t>(k)] =
        static_cast<char>((adjustment >> (24 - 8 * k)) & 0xFF);
  }
  return program;
}

}  // namespace

const std::string& text_layer_font_program() {
  static const std::string program = build_program();
  return program;
}

}  // namespace orvanel::script
