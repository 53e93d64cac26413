// Text in any script: shaping a remarks paragraph (and a Latin one, against
// measuring it straight from the standard fonts' metrics), drawing one into
// a PDF, and a whole report page with remarks in three scripts against the
// same page in Latin alone. The goal: the three-script report in under 100 ms.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "report/pdf/pdf_document.h"
#include "report/pdf/pdf_script_text.h"
#include "report/text/font_catalog.h"
#include "report/text/text_shaper.h"
#include "report/text/win_ansi.h"

namespace {

using orvanel::script::FontCatalog;
using orvanel::script::PdfTextPainter;
using orvanel::script::ShapedText;
using orvanel::script::StandardWidths;
using orvanel::script::TextShaper;

const std::string HINDI =
    "वर और कन्या की कुंडली में मंगल दोष पाया गया है, इसलिए विवाह से पहले मंगल दोष शांति "
    "की पूजा कराना उचित रहेगा। गुण मिलान में अट्ठाईस गुण मिले हैं, जो एक अच्छा संकेत है। "
    "नाड़ी दोष नहीं है और भकूट मिलान भी अनुकूल है। शुभ मुहूर्त के लिए पंडित जी से परामर्श करें।";
const std::string TAMIL =
    "மணமகன் மற்றும் மணமகள் ஜாதகங்களில் செவ்வாய் தோஷம் உள்ளது, எனவே திருமணத்திற்கு முன் "
    "பரிகார பூஜை செய்வது நல்லது. பொருத்தம் இருபத்தெட்டு புள்ளிகள், இது நல்ல அறிகுறி. நாடி "
    "தோஷம் இல்லை, ராசி பொருத்தமும் சாதகமாக உள்ளது.";
const std::string BENGALI =
    "বর ও কনের কোষ্ঠীতে মঙ্গল দোষ পাওয়া গেছে, তাই বিবাহের আগে শান্তি পূজা করা উচিত। গুণ "
    "মিলনে আঠাশটি গুণ মিলেছে, যা একটি শুভ লক্ষণ। নাড়ী দোষ নেই এবং রাশি মিলনও অনুকূল।";
const std::string LATIN =
    "Saturn aspects the seventh house from the Moon while Jupiter transits the ninth, which "
    "softens the strain of the Mars placement and favours an agreement between the families "
    "after the monsoon season has ended.";

const std::string& paragraph(int which) {
  static const std::vector<const std::string*> texts = {&HINDI, &TAMIL, &BENGALI, &LATIN};
  return *texts.at(static_cast<std::size_t>(which));
}

const StandardWidths& standard_widths() {
  static const StandardWidths widths = orvanel::script::haru_standard_widths();
  return widths;
}

std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find(' ', start), text.size());
    if (end > start) words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

constexpr double SIZE = 9;
constexpr double LEADING = 13;
constexpr double LEFT = 40;
constexpr double WIDTH = 515;

// Word by word, as the page flow wraps: each word shaped and measured, lines
// filled greedily, each word drawn at its place. Returns the next baseline.
double draw_wrapped(TextShaper& shaper, PdfTextPainter& painter, orvanel::haru::Dict page,
                    const std::string& text, double y, bool bold = false) {
  const double space = standard_widths()(bold, " ") * SIZE;
  double x = 0;
  for (const std::string& word : words_of(text)) {
    const ShapedText shaped = shaper.shape(word, bold);
    const double width = shaped.width(SIZE);
    if (x > 0 && x + space + width > WIDTH) {
      x = 0;
      y -= LEADING;
    }
    if (x > 0) x += space;
    painter.draw(page, shaped, LEFT + x, y, SIZE);
    x += width;
  }
  return y - LEADING;
}

void BM_shape_paragraph(benchmark::State& state) {
  TextShaper shaper(standard_widths());
  const std::vector<std::string> words = words_of(paragraph(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    double width = 0;
    for (const auto& word : words) width += shaper.shape(word).width(SIZE);
    benchmark::DoNotOptimize(width);
  }
  state.SetLabel(std::to_string(words.size()) + " words");
}
BENCHMARK(BM_shape_paragraph)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// The Latin paragraph measured word by word as the page flow does today,
// straight from the standard fonts' metrics: what shaping it must keep up with.
void BM_measure_paragraph_standard(benchmark::State& state) {
  const std::vector<std::string> words = words_of(LATIN);
  const StandardWidths& widths = standard_widths();
  for (auto _ : state) {
    double width = 0;
    for (const auto& word : words) width += widths(false, orvanel::to_win_ansi(word)) * SIZE;
    benchmark::DoNotOptimize(width);
  }
  state.SetLabel(std::to_string(words.size()) + " words");
}
BENCHMARK(BM_measure_paragraph_standard)->Unit(benchmark::kMicrosecond);

// One paragraph into a fresh document: its font embedded, the file saved.
void BM_draw_paragraph(benchmark::State& state) {
  TextShaper shaper(standard_widths());
  const std::string& text = paragraph(static_cast<int>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    orvanel::PdfDocument pdf;
    PdfTextPainter painter(pdf.handle(), shaper);
    draw_wrapped(shaper, painter, pdf.add_a4_page(), text, 800);
    bytes = pdf.bytes().size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_draw_paragraph)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A report page as the page flow writes it: a title, forty lines of Latin
// text and a Latin remarks paragraph; with `scripts`, the two names in
// Devanagari and Tamil and remarks in Hindi, Tamil and Bengali as well. Each
// report starts afresh: a new shaper opens its fonts, a new document embeds
// them.
std::size_t write_report(bool scripts) {
  TextShaper shaper(standard_widths());
  orvanel::PdfDocument pdf;
  PdfTextPainter painter(pdf.handle(), shaper);
  orvanel::haru::Dict page = pdf.add_a4_page();
  double y = 800;
  painter.draw(page, shaper.shape("Matchmaking Report", true), LEFT, y, 16);
  y -= 24;
  const std::string boy = scripts ? "राहुल शर्मा" : "Rahul Sharma";
  const std::string girl = scripts ? "பிரியா சுப்பிரமணியம்" : "Priya Subramaniam";
  y = draw_wrapped(shaper, painter, page, "Boy: " + boy + ", born in Hyderabad", y, true);
  y = draw_wrapped(shaper, painter, page, "Girl: " + girl + ", born in Chennai", y, true);
  for (int line = 0; line < 40; ++line) {
    y = draw_wrapped(shaper, painter, page,
                     "Koota " + std::to_string(line) + ": Varna 1 of 1, Vashya 2 of 2, Tara 1.5",
                     y);
  }
  y = draw_wrapped(shaper, painter, page, LATIN, y);
  if (scripts) {
    for (int which = 0; which < 3; ++which)
      y = draw_wrapped(shaper, painter, page, paragraph(which), y);
  }
  return pdf.bytes().size();
}

void BM_report(benchmark::State& state) {
  const bool scripts = state.range(0) != 0;
  std::size_t bytes = 0;
  for (auto _ : state) bytes = write_report(scripts);
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetLabel(scripts ? "remarks in three scripts" : "Latin only");
}
BENCHMARK(BM_report)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // fontconfig's list is read once per process; it is not in any round.
  const auto start = std::chrono::steady_clock::now();
  const std::size_t families = FontCatalog::installed().families().size();
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  std::fprintf(stderr, "font catalogue: %zu families read in %.1f ms\n", families, took.count());
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
