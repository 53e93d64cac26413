/*
 * Presents a shared, read-only ranking as a flat Qt table without copying its entries. Each cell
 * goes from row through order_ to a place in the ranking, and data() formats the entry found there
 * on request. show() swaps the ranking and sort() changes the column, and both leave the ordering
 * to sort_rows(), which needs a ranking to be set. Columns with a numeric key sort by it, the
 * others by their displayed text under the collator. The chosen column and direction outlive a
 * ranking and apply to the next one.
 */
#include "app/ranking/ranking_model.h"

#include <QColor>
#include <algorithm>
#include <numeric>

#include "app/common/locale_text.h"
#include "app/common/qt_platform.h"
#include "app/common/styles.h"
#include "base/numbers.h"
#include "chart/chart_file.h"
#include "match/indicators.h"

namespace orvanel {

namespace {

QString q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The verdict alone, as the command line's table shows it; the tooltip has it whole.
std::string_view verdict_of(const RankedPartner& p) {
  // Without " - " find() gives npos and substr() keeps the whole text; "A - B - C" gives "A", cut
  // at the first separator.
  return p.assessment.substr(0, p.assessment.find(" - "));
}

// Boy first, then girl, to agree with the header's "Mangal B / G".
QString mangal_text(const RankedPartner& p) {
  return q(mangal_dosha_text(p.boy_mangal)) + QStringLiteral(" / ") +
         q(mangal_dosha_text(p.girl_mangal));
}

// One decimal for every total, whole or not, so the column reads as one form.
QString ashtakoota_column_text(const RankedPartner& p) {
  return q(format_one_decimal(p.ashtakoota_total.value)) + QStringLiteral(" / 36");
}

QString text_of(const RankedPartner& p, int column, std::size_t place) {
  switch (column) {
    case RankingModel::RANK:
      // The place counts from 0 and is shown from 1. It belongs to the entry and not to the row,
      // so an entry keeps its number when another column sorts the table.
      return q(format_integer(static_cast<std::int64_t>(place + 1)));
    case RankingModel::FILE:
      return path_from_std(file_name_of(p.fullpath));
    case RankingModel::FINAL:
      return q(format_one_decimal(p.final_score));
    case RankingModel::ASSESSMENT:
      return q(verdict_of(p));
    case RankingModel::ASHTAKOOTA:
      return ashtakoota_column_text(p);
    case RankingModel::NAKSHATRA:
      return q(format_one_decimal(p.nakshatra_score));
    case RankingModel::NAVAMSA:
      return q(format_integer(p.navamsa_score));
    case RankingModel::PORUTHAM:
      return q(porutham_text(p.porutham));
    case RankingModel::MANGAL:
      return mangal_text(p);
    case RankingModel::PLACE:
      return q(p.place);
    case RankingModel::BORN:
      return q(birth_date_text(p.born));
    default:
      return {};
  }
}

// What a numeric column sorts by; nothing for the texts.
std::optional<double> number_of(const RankedPartner& p, int column) {
  // sort_rows() asks the first entry and takes the answer for the whole column, so a case here has
  // to give a number for each entry or for none. RANK needs no case: it is dealt with before this
  // is asked.
  switch (column) {
    case RankingModel::FINAL:
      return p.final_score;
    case RankingModel::ASHTAKOOTA:
      return p.ashtakoota_total.value;
    case RankingModel::NAKSHATRA:
      return p.nakshatra_score;
    case RankingModel::NAVAMSA:
      return p.navamsa_score;
    case RankingModel::PORUTHAM:
      return porutham_order(p.porutham);
    case RankingModel::BORN: {
      const LocalDateTime& b = p.born;
      // Packs date and time into one number whose order is that of the calendar: 1990-05-17
      // 14:30:15 becomes 19900517 * 1e6 + 143015 = 19900517143015. A double holds whole numbers of
      // this size exactly, and the 100.0 factors keep the sum out of int, which it would overflow.
      return ((b.year * 100.0 + b.month) * 100.0 + b.day) * 1e6 +
             (b.hour * 100.0 + b.minute) * 100.0 + b.second;
    }
    default:
      return std::nullopt;
  }
}

// Decides alignment only, and differs from number_of() on purpose of display: PORUTHAM and BORN
// sort by number but stand left as texts, while RANK stands right without a sort number.
bool is_number_column(int column) {
  return column == RankingModel::RANK || column == RankingModel::FINAL ||
         column == RankingModel::ASHTAKOOTA || column == RankingModel::NAKSHATRA ||
         column == RankingModel::NAVAMSA;
}

}  // namespace

RankingModel::RankingModel(QObject* parent)
    : QAbstractTableModel(parent), collator_(name_collator()) {}

void RankingModel::show(std::shared_ptr<const PartnerRanking> ranking) {
  beginResetModel();
  ranking_ = std::move(ranking);
  // Emptied first, so that a null ranking leaves no rows and no place of the former ranking
  // behind.
  order_.clear();
  if (ranking_) sort_rows();
  endResetModel();
}

int RankingModel::rowCount(const QModelIndex& parent) const {
  // Qt asks this for cells as parents too; a table's cells have no children, hence 0 for a valid
  // parent.
  return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int RankingModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : COLUMNS;
}

QVariant RankingModel::data(const QModelIndex& index, int role) const {
  // The row check keeps entry_at() inside order_, which it indexes unchecked. The places in order_
  // are valid for ranking_ because sort_rows() sizes it to the ranking.
  if (!ranking_ || !index.isValid() || index.row() >= rowCount()) return {};
  const std::size_t place = entry_at(index.row());
  const RankedPartner& p = ranking_->ranked[place];
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole:
      return text_of(p, column, place);
    case Qt::TextAlignmentRole:
      if (is_number_column(column)) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
      return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole:
      // Both columns take the colour from the final score, so a score and its verdict cannot
      // differ in colour.
      if (column == FINAL || column == ASSESSMENT) {
        return band_colour(score_band(p.final_score));
      }
      return {};
    case Qt::ToolTipRole:
      if (column == FILE) return plain_tooltip(path_from_std(p.fullpath));
      if (column == ASSESSMENT) return plain_tooltip(q(p.assessment));
      if (column == PORUTHAM) {
        return QStringLiteral(
            "Poruthams that agree, of ten; a grave fault: Rajju or Vedha does "
            "not agree");
      }
      if (column == PLACE && !p.country.empty()) {
        return plain_tooltip(q(p.place + ", " + p.country));
      }
      return {};
    default:
      return {};
  }
}

QVariant RankingModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  switch (section) {
    case RANK:
      return QStringLiteral("#");
    case FILE:
      return QStringLiteral("File");
    case FINAL:
      return QStringLiteral("Final Score");
    case ASSESSMENT:
      return QStringLiteral("Assessment");
    case ASHTAKOOTA:
      return QStringLiteral("Ashtakoota");
    case NAKSHATRA:
      return QStringLiteral("Nakshatra");
    case NAVAMSA:
      return QStringLiteral("Navamsa");
    case PORUTHAM:
      return QStringLiteral("Porutham");
    case MANGAL:
      return QStringLiteral("Mangal B / G");
    case PLACE:
      return QStringLiteral("Place");
    case BORN:
      return QStringLiteral("Birth Date");
    default:
      return {};
  }
}

void RankingModel::sort(int column, Qt::SortOrder order) {
  // A column outside the table, such as -1, leaves the present order and the remembered column
  // alone.
  if (column < 0 || column >= COLUMNS) return;
  // Stored before the null check, so a column picked while nothing is shown still orders the next
  // ranking.
  sort_column_ = column;
  sort_order_ = order;
  if (!ranking_) return;
  // Has to come before order_ changes: views may save their persistent indexes in answer to it.
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // The selected and current rows follow their entries.
  const QModelIndexList before = persistentIndexList();
  // The places behind the persistent indexes, read while order_ still has the old order; after
  // sort_rows() the old row numbers would lead to other entries.
  std::vector<std::uint32_t> entries;
  entries.reserve(static_cast<std::size_t>(before.size()));
  for (const QModelIndex& index : before)
    entries.push_back(order_[static_cast<std::size_t>(index.row())]);
  sort_rows();
  // The inverse of order_, from place to new row. If order_ goes from {0, 1, 2} to {2, 0, 1},
  // row_of is {1, 2, 0}, and an index on old row 0 moves to row 1 with its entry.
  std::vector<int> row_of(order_.size());
  for (std::size_t row = 0; row < order_.size(); ++row) row_of[order_[row]] = static_cast<int>(row);
  QModelIndexList after;
  after.reserve(before.size());
  for (qsizetype i = 0; i < before.size(); ++i) {
    after.push_back(this->index(row_of[entries[static_cast<std::size_t>(i)]], before[i].column()));
  }
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void RankingModel::sort_rows() {
  const std::vector<RankedPartner>& ranked = ranking_->ranked;
  order_.resize(ranked.size());
  // Starts again from the rank order each time, so the result does not depend on the column sorted
  // before.
  std::iota(order_.begin(), order_.end(), std::uint32_t{0});
  const bool descending = sort_order_ == Qt::DescendingOrder;
  if (sort_column_ == RANK) {
    if (descending) std::reverse(order_.begin(), order_.end());
    return;
  }
  // Stable from the rank order: equal keys keep it, either way round.
  if (ranked.empty()) return;
  if (number_of(ranked.front(), sort_column_)) {
    // One key per entry, indexed by place and not by row, since order_ moves during the sort and
    // the keys do not.
    std::vector<double> keys(ranked.size());
    for (std::size_t i = 0; i < ranked.size(); ++i) keys[i] = *number_of(ranked[i], sort_column_);
    std::stable_sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) {
      // Descending swaps the operands instead of reversing the result, so ties stay ties: keys {5,
      // 7, 5} give places 0, 2, 1 ascending and 1, 0, 2 descending.
      return descending ? keys[b] < keys[a] : keys[a] < keys[b];
    });
    return;
  }
  // Collation is done once per entry here, not in each comparison. A sort key has no default
  // constructor, hence reserve and push_back.
  std::vector<QCollatorSortKey> keys;
  keys.reserve(ranked.size());
  for (std::size_t i = 0; i < ranked.size(); ++i) {
    keys.push_back(collator_.sortKey(text_of(ranked[i], sort_column_, i)));
  }
  std::stable_sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) {
    const int c = keys[a].compare(keys[b]);
    return descending ? c > 0 : c < 0;
  });
}

}  // namespace orvanel
