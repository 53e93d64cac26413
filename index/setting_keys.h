#pragma once

// The names of the settings stored in the index database's app_config table
// (read_setting, write_setting). The rules of matching are stored under the
// names in match/match_rules.h.
namespace orvanel {

inline constexpr const char* DEFAULT_FOLDER_KEY = "default_index_folder";
inline constexpr const char* JHORA_PATH_KEY = "jhora_path";
// "1" or "0": the search tab's "Remember/Use Default Folder" box as last left;
// unset, it is ticked when a default folder is stored.
inline constexpr const char* USE_DEFAULT_FOLDER_KEY = "use_default_folder";
// "mean" (the default) or "true": which of the Moon's nodes is Rahu.
inline constexpr const char* NODE_TYPE_KEY = "node_type";
// "south" (the default) or "north": how birth charts are drawn.
inline constexpr const char* CHART_STYLE_KEY = "chart_style";
// "1" puts the birth charts into the report; off by default.
inline constexpr const char* REPORT_CHARTS_KEY = "report_birth_charts";
// Several lines above the report's title; none when empty or unset.
inline constexpr const char* REPORT_LETTERHEAD_KEY = "report_letterhead";
// "0" leaves the report's Dosha Exceptions section out; on otherwise.
inline constexpr const char* REPORT_DOSHA_EXCEPTIONS_KEY = "report_dosha_exceptions";
// "0" leaves the Dasha section out of the report; on by default.
inline constexpr const char* REPORT_DASHA_KEY = "report_dasha";
// The folder of the file or folder last chosen in a file dialog of the window.
inline constexpr const char* LAST_FOLDER_KEY = "last_folder";
// The folder the New Chart dialog last wrote a chart into.
inline constexpr const char* NEW_CHART_FOLDER_KEY = "new_chart_folder";
// The Matchmaking tab's remarks as last typed, kept across a restart: this
// key while no couple is chosen, and for each couple this key, ":", the
// boy's path's length in bytes, ":", the boy's path and the girl's path.
inline constexpr const char* REMARKS_DRAFT_KEY = "remarks_draft";
// "0" leaves out the signature line that ends a report with a letterhead;
// on ("1") by default.
inline constexpr const char* REPORT_SIGNATURE_LINE_KEY = "report_signature_line";

}  // namespace orvanel
