// The whole report as the window writes it: layout, shaping and the PDF file,
// in this process and as whole `orvanel-cli report` runs, which also pay for
// starting the program and listing the installed fonts. Latin alone must
// stay as fast as it was; with names, a letterhead and remarks in Hindi,
// Tamil and Malayalam a whole run should take at most twice a plain one.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_library.h"
#include "chart/person_chart.h"
#include "match/comprehensive_match.h"
#include "report/sections/match_report.h"

namespace {

const std::string BOY_FILE = std::string(ORVANEL_TESTDATA_DIR) + "/boy_hyderabad.jhd";
const std::string GIRL_FILE = std::string(ORVANEL_TESTDATA_DIR) + "/girl_chennai.jhd";

const std::string LATIN_REMARKS =
    "Saturn aspects the seventh house from the Moon while Jupiter transits the ninth, which "
    "softens the strain of the Mars placement.\n"
    "Recommended: a Mangal dosha shanti puja before the wedding, and a pearl for the girl.\n"
    "Consult again after the monsoon for an auspicious muhurta.";

const std::string SCRIPT_REMARKS =
    "वर और कन्या की कुंडली में मंगल दोष पाया गया है, इसलिए विवाह से पहले मंगल दोष शांति की पूजा "
    "कराना उचित रहेगा। गुण मिलान में अट्ठाईस गुण मिले हैं, जो एक अच्छा संकेत है।\n"
    "மணமகன் மற்றும் மணமகள் ஜாதகங்களில் செவ்வாய் தோஷம் உள்ளது, எனவே திருமணத்திற்கு முன் "
    "பரிகார பூஜை செய்வது நல்லது. பொருத்தம் இருபத்தெட்டு புள்ளிகள், இது நல்ல அறிகுறி.\n"
    "വരന്റെയും വധുവിന്റെയും ജാതകത്തിൽ ചൊവ്വാദോഷം ഉണ്ട്, അതിനാൽ വിവാഹത്തിന് മുമ്പ് ശാന്തി പൂജ "
    "നടത്തുന്നത് നല്ലതാണ്.";

const std::string LETTERHEAD =
    "पंडित रमेश शर्मा\n12 MG Road, Bengaluru 560001\nPhone +91 98450 12345\nReg. No. JY-2024-118";

orvanel::MatchResult couple(bool scripts) {
  orvanel::PersonChart boy = orvanel::compute_person_chart(BOY_FILE);
  orvanel::PersonChart girl = orvanel::compute_person_chart(GIRL_FILE);
  if (scripts) {
    boy.file = "राहुल शर्मा.jhd";
    girl.file = "பிரியா சுப்பிரமணியம்.jhd";
  }
  return orvanel::match_charts(std::move(boy), std::move(girl));
}

void BM_generate_pdf_report(benchmark::State& state) {
  const bool scripts = state.range(0) != 0;
  // Made once outside the loop: reading the charts and matching them is not part of the report's
  // time.
  const orvanel::MatchResult match = couple(scripts);
  // Every round writes to this one path, and so do both variants, so two runs of this program at
  // once would collide.
  const std::string file =
      (std::filesystem::temp_directory_path() / "orvanel_report_bench.pdf").string();
  orvanel::ReportOptions options;
  // Latin keeps the default letterhead, so this case differs from the other in three ways: names,
  // letterhead and remarks.
  if (scripts) options.letterhead = LETTERHEAD;
  for (auto _ : state) {
    orvanel::generate_pdf_report(match, scripts ? SCRIPT_REMARKS : LATIN_REMARKS, file, options);
  }
  // The size has to be taken before the file is removed below; it is that of the last round's
  // report.
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
  state.SetLabel(scripts ? "names, letterhead and remarks in three scripts" : "Latin only");
  std::filesystem::remove(file);
}
BENCHMARK(BM_generate_pdf_report)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same two reports as whole `orvanel-cli report` runs, charts read from
// their files; the names are the files' (the remarks and letterhead carry
// the scripts).
void BM_report_command(benchmark::State& state) {
  const bool scripts = state.range(0) != 0;
  const std::string file =
      (std::filesystem::temp_directory_path() / "orvanel_report_bench_cli.pdf").string();
  std::vector<std::string> args = {
      ORVANEL_CLI, "report", BOY_FILE,    GIRL_FILE,
      "-o",        file,     "--remarks", scripts ? SCRIPT_REMARKS : LATIN_REMARKS};
  if (scripts) {
    args.push_back("--letterhead");
    args.push_back(LETTERHEAD);
  }
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!orvanel::bench::run_program(args)) {
      state.SkipWithError("orvanel-cli report failed");
      break;
    }
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.SetLabel(scripts ? "letterhead and remarks in three scripts" : "Latin only");
  std::filesystem::remove(file);
}
BENCHMARK(BM_report_command)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
