/*
 * Checks the CSV text of a ranking byte for byte, from the quoting of a single field to whole
 * files. One helper makes a partner with fixed scores, and the tests change the fields they are
 * about before calling ranking_csv(). csv_field() is run directly against a table of inputs and
 * expected fields.
 */
#include "rank/ranking_csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvanel {
namespace {

// Porutham keeps whatever RankedPartner starts with, so a test that compares whole rows must set
// it first.
RankedPartner partner(std::string fullpath, std::string filename, std::string place) {
  RankedPartner p;
  p.fullpath = std::move(fullpath);
  p.filename = std::move(filename);
  p.place = std::move(place);
  p.country = "India";
  p.born = {1992, 7, 4, 10, 30, 0};
  p.ashtakoota_total = ScoreValue::fraction(18.5);
  p.nakshatra_score = 58.333333333333336;
  p.navamsa_score = 80;
  p.boy_mangal = MangalDosha::PRESENT;
  p.girl_mangal = MangalDosha::ABSENT;
  p.final_score = 70.0;
  p.assessment = "VERY GOOD MATCH - Strong compatibility with minor considerations";
  return p;
}

TEST(RankingCsv, FieldsAreQuotedOnlyWhenTheyMustBe) {
  struct Case {
    const char* text;
    const char* field;
  };
  // "bad\xFF" is a literal apart from "byte" because b is a hex digit and would be read into the
  // escape. A leading carriage return gets both guards, with the apostrophe inside the quotes; a
  // leading tab gets the apostrophe alone.
  const Case cases[] = {
      {"Chennai", "Chennai"},
      {"", ""},
      {"Pune, Maharashtra", "\"Pune, Maharashtra\""},
      {"the \"old\" house", "\"the \"\"old\"\" house\""},
      {"\"", "\"\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\ronly", "\"cr\ronly\""},
      {" spaces kept ", " spaces kept "},
      {"Caf\xC3\xA9; \xE0\xA4\x9C", "Caf\xC3\xA9; \xE0\xA4\x9C"},
      // Bytes that are not UTF-8 become U+FFFD, one for each broken sequence.
      {"bad\xFF"
       "byte",
       "bad\xEF\xBF\xBD"
       "byte"},
      {"cut\xE0\xA4", "cut\xEF\xBF\xBD"},
      // What would start a formula is made text; numbers stay numbers.
      {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
      {"+91 Pune", "'+91 Pune"},
      {"-cmd", "'-cmd"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tTab", "'\tTab"},
      {"\rCR", "\"'\rCR\""},
      {"-12.5", "-12.5"},
      {"+3", "+3"},
      {"-", "'-"},
      {"-1.", "'-1."},
      {"a=b", "a=b"},
  };
  for (const Case& c : cases) EXPECT_EQ(csv_field(c.text), c.field) << c.text;
}

TEST(RankingCsv, HeaderThenOneLineForEachPartnerWithCrLf) {
  std::vector<RankedPartner> ranked = {
      partner("/charts/a,b/Ravi \"R\".jhd", "Ravi \"R\".jhd", "Pune"),
      partner("/charts/Meera.jhd", "Meera.jhd", "New Delhi"),
  };
  // The flag adds the words: {6, false} is written "6 / 10" and {3, true} "3 / 10 (grave fault)".
  ranked[0].porutham = {6, false};
  ranked[1].porutham = {3, true};
  EXPECT_EQ(ranking_csv(ranked),
            "\xEF\xBB\xBFRank,File,Place,Country,Birth Date,Ashtakoota (of 36),Nakshatra Score,"
            "Navamsa Score,Mangal Dosha (Boy),Mangal Dosha (Girl),Final Score,Assessment,"
            "Full Path,Porutham (of 10)\r\n"
            "1,\"Ravi \"\"R\"\".jhd\",Pune,India,1992-07-04,18.5,58.3,80,Yes,No,"
            "70.0,VERY GOOD MATCH - Strong compatibility with minor considerations,"
            "\"/charts/a,b/Ravi \"\"R\"\".jhd\",6 / 10\r\n"
            "2,Meera.jhd,New Delhi,India,1992-07-04,18.5,58.3,80,Yes,No,70.0,"
            "VERY GOOD MATCH - Strong compatibility with minor considerations,"
            "/charts/Meera.jhd,3 / 10 (grave fault)\r\n");
}

TEST(RankingCsv, NumbersAreWrittenAsShownWithOneDecimal) {
  RankedPartner p = partner("/c/x.jhd", "x.jhd", "Pune");
  p.final_score = 89.58333333333333;
  p.ashtakoota_total = ScoreValue::whole(27);
  p.nakshatra_score = 100.0;
  const std::string csv = ranking_csv({p});
  // The commas at both ends pin whole fields. 89.58333 must give 89.6, so decimals are rounded and
  // not cut off.
  EXPECT_NE(csv.find(",27.0,100.0,80,Yes,No,89.6,"), std::string::npos) << csv;
  p.ashtakoota_total = ScoreValue::whole(17);
  EXPECT_NE(ranking_csv({p}).find(",17.0,"), std::string::npos);
  // With no partners the header line remains; the + 2 takes in its CR LF.
  EXPECT_EQ(ranking_csv({}), csv.substr(0, csv.find("\r\n") + 2));
  EXPECT_TRUE(ranking_csv({}).starts_with("\xEF\xBB\xBFRank,"));
}

}  // namespace
}  // namespace orvanel
