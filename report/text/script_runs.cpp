/*
 * Cuts UTF-8 text into pieces that can each be drawn in one font and one script. The text is
 * decoded into a list of characters, and a second list with the same indices records where each
 * character goes. Words are placed first, since the spaces between them look at the slots on
 * either side, and scripts are settled last because they follow the finished placement. A final
 * pass joins neighbours with equal family and script and collects the characters drawn as a
 * question mark. Printable ASCII text takes a short cut past all of this.
 */
#include "report/text/script_runs.h"

#include <hb.h>

#include <algorithm>
#include <cstdint>

#include "base/text.h"
#include "report/text/win_ansi.h"

namespace orvanel::script {
namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

struct Char {
  enum Kind { SPACE, UNPRINTABLE, FORMAT, MARK, OTHER };
  char32_t code = 0;
  // A view into the decoded text, which must outlive the list of characters.
  std::string_view bytes;
  Kind kind = OTHER;
  hb_script_t script = HB_SCRIPT_COMMON;

  bool neutral() const { return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED; }
};

// Where one character goes.
struct Slot {
  // The family index counts for FAMILY alone. STANDARD and QUESTION both print in the standard
  // font, and DROP prints nothing.
  enum Kind { STANDARD, FAMILY, QUESTION, DROP } kind = STANDARD;
  std::size_t family = 0;
};

// A result of "?" is read as having no WinAnsi equivalent, so a real question mark has to be
// recognised by its code first.
bool in_win_ansi(const Char& c) { return c.code == U'?' || to_win_ansi(c.bytes) != "?"; }

std::vector<Char> decode(std::string_view text) {
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  std::vector<Char> chars;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    std::size_t invalid_length = 0;
    Char c;
    if (auto code = decode_code_point(text, pos, invalid_length)) {
      c.code = *code;
      const auto category = hb_unicode_general_category(unicode, c.code);
      c.script = hb_unicode_script(unicode, c.code);
      // Tested before the category: tab, line feed and carriage return are control characters in
      // Unicode and would otherwise end up as UNPRINTABLE.
      if (c.code == U' ' || c.code == U'\t' || c.code == U'\n' || c.code == U'\r') {
        c.kind = Char::SPACE;
      } else if (category == HB_UNICODE_GENERAL_CATEGORY_CONTROL) {
        c.kind = Char::UNPRINTABLE;
      } else if (category == HB_UNICODE_GENERAL_CATEGORY_FORMAT) {
        c.kind = Char::FORMAT;
      } else if (category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
                 category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
                 category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK) {
        c.kind = Char::MARK;
      }
    } else {
      pos = start + 1;  // one "?" per byte, as in the standard fonts' text
      c.code = REPLACEMENT;
      c.kind = Char::UNPRINTABLE;
    }
    c.bytes = text.substr(start, pos - start);
    chars.push_back(c);
  }
  return chars;
}

// The character at `k` with the marks that follow it in the word.
std::u32string cluster_at(const std::vector<Char>& chars, std::size_t k, std::size_t end) {
  // The first character is taken whatever its kind, so a mark with no base forms a cluster by
  // itself. A joiner ends the cluster, because it is of kind FORMAT.
  std::u32string cluster(1, chars[k].code);
  for (std::size_t m = k + 1; m < end && chars[m].kind == Char::MARK; ++m) cluster += chars[m].code;
  return cluster;
}

// The family for the word's first character of a real script from `from` on.
std::optional<std::size_t> family_ahead(const std::vector<Char>& chars, std::size_t from,
                                        std::size_t end, const FontCatalog& catalog) {
  for (std::size_t k = from; k < end; ++k) {
    const Char& c = chars[k];
    // The first such letter decides alone: when the catalogue has no family for it, the result is
    // empty and later letters are not tried. Marks are passed over even if they have a script of
    // their own.
    if (c.kind == Char::OTHER && !c.neutral()) return catalog.find(cluster_at(chars, k, end));
  }
  return std::nullopt;
}

void place_word(const std::vector<Char>& chars, std::size_t begin, std::size_t end,
                const CatalogSource& source, std::vector<Slot>& slots) {
  const bool plain =
      std::none_of(chars.begin() + static_cast<std::ptrdiff_t>(begin),
                   chars.begin() + static_cast<std::ptrdiff_t>(end), [](const Char& c) {
                     // Unprintable and format characters don't count against a word, so "ab"
                     // followed by a control character is still plain and needs no catalogue.
                     return (c.kind == Char::OTHER || c.kind == Char::MARK) && !in_win_ansi(c);
                   });
  if (plain) {
    for (std::size_t k = begin; k < end; ++k) {
      switch (chars[k].kind) {
        case Char::UNPRINTABLE:
          slots[k].kind = Slot::QUESTION;
          break;
        case Char::FORMAT:
          slots[k].kind = Slot::DROP;
          break;
        default:
          slots[k].kind = Slot::STANDARD;
      }
    }
    return;
  }

  const FontCatalog& catalog = source();
  // No std::optional here: GCC 12 takes its use for uninitialised.
  constexpr std::size_t NONE = SIZE_MAX;
  // The family that the next character may stay in. It is NONE at the start of the word and after
  // a character that went to the standard font or became a question mark.
  std::size_t current = NONE;
  for (std::size_t k = begin; k < end; ++k) {
    const Char& c = chars[k];
    Slot& slot = slots[k];
    if (c.kind == Char::UNPRINTABLE) {
      slot.kind = Slot::QUESTION;
      current = NONE;
      continue;
    }
    // Marks and joiners belong to the cluster before them, whatever the font
    // says it has: HarfBuzz shapes them together or shows the cluster is broken.
    if (current != NONE && (c.kind == Char::MARK || c.kind == Char::FORMAT)) {
      slot = {Slot::FAMILY, current};
      continue;
    }
    const std::u32string cluster = cluster_at(chars, k, end);
    // The family must have the base and its marks together, otherwise the whole cluster moves to
    // another font rather than being torn apart.
    if (current != NONE && catalog.has_all(current, cluster)) {
      slot = {Slot::FAMILY, current};
      continue;
    }
    std::optional<std::size_t> family;
    // An opening bracket has no script to choose a font by, so it borrows from the letters after
    // it: in "(मंगल)" it takes the Devanagari family if that family has the bracket too. A format
    // character borrows without that check, as it needs no glyph of its own.
    if (c.neutral() || c.kind == Char::FORMAT) {
      const auto ahead = family_ahead(chars, k + 1, end, catalog);
      if (ahead && (c.kind == Char::FORMAT || catalog.has_all(*ahead, cluster))) family = ahead;
    }
    if (!family && c.kind == Char::FORMAT) {
      slot.kind = Slot::DROP;
      continue;
    }
    if (!family) family = catalog.find(cluster);
    if (family) {
      slot = {Slot::FAMILY, *family};
      current = *family;
    } else {
      // Only the base is tested here. Its marks come up in the next rounds as clusters of their
      // own, since current is cleared.
      slot.kind = in_win_ansi(c) ? Slot::STANDARD : Slot::QUESTION;
      current = NONE;
    }
  }
}

// A space joins the run of the words on both sides when they share a
// family; otherwise it stays in the standard font.
void place_spaces(const std::vector<Char>& chars, std::vector<Slot>& slots) {
  std::size_t k = 0;
  while (k < chars.size()) {
    if (chars[k].kind != Char::SPACE) {
      ++k;
      continue;
    }
    std::size_t end = k;
    while (end < chars.size() && chars[end].kind == Char::SPACE) ++end;
    Slot slot{Slot::STANDARD, 0};
    // Both neighbours must exist, so spaces at the start or end of the text stay standard. The
    // scan takes in the whole stretch of spaces, so the slots at k - 1 and end belong to words.
    if (k > 0 && end < chars.size() && slots[k - 1].kind == Slot::FAMILY &&
        slots[end].kind == Slot::FAMILY && slots[k - 1].family == slots[end].family) {
      slot = slots[k - 1];
    }
    std::fill(slots.begin() + static_cast<std::ptrdiff_t>(k),
              slots.begin() + static_cast<std::ptrdiff_t>(end), slot);
    k = end;
  }
}

// Neutral characters take the script of the one before them in their run,
// or at the run's start, of the first one after.
std::vector<hb_script_t> resolve_scripts(const std::vector<Char>& chars,
                                         const std::vector<Slot>& slots) {
  std::vector<hb_script_t> scripts(chars.size(), HB_SCRIPT_COMMON);
  const auto same_run = [&](std::size_t a, std::size_t b) {
    return slots[a].kind == Slot::FAMILY && slots[b].kind == Slot::FAMILY &&
           slots[a].family == slots[b].family;
  };
  for (std::size_t k = 0; k < chars.size(); ++k) {
    if (slots[k].kind != Slot::FAMILY) continue;
    if (!chars[k].neutral()) {
      scripts[k] = chars[k].script;
    } else if (k > 0 && same_run(k - 1, k)) {
      // Copies the script already settled for the neighbour, so it carries through several neutral
      // characters in a row. In "Łódź Αθήνα" the space takes Latin from the letter before it.
      scripts[k] = scripts[k - 1];
    }
  }
  // Leading neutral characters of a run, backwards from the first real script.
  for (std::size_t k = chars.size(); k-- > 1;) {
    // COMMON here means still unsettled. Going backwards lets the first real script pass through
    // several leading neutrals, as in "((म". A run made up of neutrals alone keeps COMMON, which
    // is a nonzero tag and so differs from the 0 of standard runs.
    if (scripts[k - 1] == HB_SCRIPT_COMMON && same_run(k - 1, k) && chars[k - 1].neutral()) {
      scripts[k - 1] = scripts[k];
    }
  }
  return scripts;
}

}  // namespace

RunSplit split_runs(std::string_view utf8, bool bold, const CatalogSource& catalog) {
  // Printable ASCII, the bulk of a report, is one standard-font run.
  const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) {
    // Bytes of 0x80 and above fail whether char is signed or not: as negative numbers they are
    // below 0x20, as positive ones above 0x7F.
    return (c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n' || c == '\r';
  });
  if (ascii) {
    RunSplit split;
    if (utf8.empty()) return split;
    std::string text(utf8);
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    split.runs.push_back(TextRun{std::move(text), std::nullopt, bold, 0});
    return split;
  }
  const std::vector<Char> chars = decode(utf8);
  std::vector<Slot> slots(chars.size());
  for (std::size_t k = 0; k < chars.size();) {
    if (chars[k].kind == Char::SPACE) {
      ++k;
      continue;
    }
    std::size_t end = k;
    while (end < chars.size() && chars[end].kind != Char::SPACE) ++end;
    place_word(chars, k, end, catalog, slots);
    k = end;
  }
  place_spaces(chars, slots);
  const std::vector<hb_script_t> scripts = resolve_scripts(chars, slots);

  RunSplit split;
  for (std::size_t k = 0; k < chars.size(); ++k) {
    const Slot& slot = slots[k];
    // Skipped before any run is opened, so a dropped character doesn't split the text around it:
    // "ab", a zero-width space and "c" give one run "abc".
    if (slot.kind == Slot::DROP) continue;
    std::optional<std::size_t> family;
    std::uint32_t script = 0;
    if (slot.kind == Slot::FAMILY) {
      family = slot.family;
      script = scripts[k];
    }
    // Question marks have no family and script 0, just like standard text, so both land in the
    // same run.
    if (split.runs.empty() || split.runs.back().family != family ||
        split.runs.back().script != script) {
      split.runs.push_back(TextRun{{}, family, bold, script});
    }
    std::string& text = split.runs.back().text;
    if (chars[k].kind == Char::SPACE) {
      text += ' ';
    } else if (slot.kind == Slot::QUESTION) {
      text += '?';
      // Undecodable bytes and control characters share one entry, U+FFFD, while a readable
      // character without a font is listed under its own code.
      const char32_t code = chars[k].kind == Char::UNPRINTABLE ? REPLACEMENT : chars[k].code;
      if (std::find(split.missing.begin(), split.missing.end(), code) == split.missing.end()) {
        split.missing.push_back(code);
      }
    } else {
      text += chars[k].bytes;
    }
  }
  return split;
}

}  // namespace orvanel::script
