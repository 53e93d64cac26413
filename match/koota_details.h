#pragma once

#include <string>
#include <string_view>

#include "chart/tables.h"
#include "match/ashtakoota.h"

// What each side brings to a koota, in words: the attribute its rule reads,
// for the report's Koota Details table and anywhere else the kootas are shown.
namespace orvanel {

// "Brahmin", "Kshatriya", "Vaishya" or "Shudra" of a Moon sign 1..12.
std::string_view varna_name(int sign);
// "Chatushpada", "Manava", "Jalachara", "Vanachara" or "Keeta" of a Moon
// sign, or of a Moon by half signs (see vashya_group).
std::string_view vashya_group_name(int sign, VashyaSigns signs = VashyaSigns::WHOLE,
                                   bool late = false);
// The animal of a yoni 0..13, e.g. "Horse".
std::string_view yoni_name(int yoni);
// "Deva", "Manushya" or "Rakshasa".
std::string_view gana_name(int gana);
// "Adi", "Madhya" or "Antya".
std::string_view nadi_name(int nadi);
// The Tara count from one star to another, 1..27 (the star itself is 1).
int tara_count(int from_nakshatra, int to_nakshatra);

// The boy's and the girl's attribute for one koota. Tara gives each side the
// count from the other's star to its own, the two counts its points read.
// Throws orvanel::Error for a sign or nakshatra out of range.
struct KootaSides {
  std::string boy;
  std::string girl;

  friend bool operator==(const KootaSides&, const KootaSides&) = default;
};
KootaSides koota_attributes(Koota koota, MoonStar boy, MoonStar girl, const KootaRules& rules = {});

// "Varna", "Vashya", ... "Nadi": the koota's name without its points.
std::string_view koota_name(Koota koota);

}  // namespace orvanel
