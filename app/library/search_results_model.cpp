/*
 * Shows the charts found by a search as a table that can be sorted by any column. The charts stay
 * in the order the search gave them, and order_ maps each row to a chart's position in charts_, so
 * sorting rearranges numbers and moves no chart. Whatever changes charts_ must rebuild or empty
 * order_ before views are told, because rowCount() and chart_at() both go through it.
 */
#include "app/library/search_results_model.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
#include <algorithm>
#include <numeric>
#include <tuple>

#include "app/common/locale_text.h"
#include "app/common/qt_platform.h"
#include "app/common/styles.h"

namespace orvanel {

namespace {

// Pads with zeros to at least two places: 7 becomes "07", while 12 stays as it is.
QString two_digits(std::int64_t value) {
  return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// As the Exact Date filter takes it, so that a date can be typed back.
QString date_text(const ChartListing& c) {
  return two_digits(c.day) + QLatin1Char('/') + two_digits(c.month) + QLatin1Char('/') +
         QString::number(c.year);
}

QString time_text(const ChartListing& c) {
  return two_digits(c.hour) + QLatin1Char(':') + two_digits(c.minute);
}

// Gives the text shown in a cell and, for the columns other than date and time, the text they are
// sorted by. An unknown column gives an empty string.
QString text_of(const ChartListing& c, int column) {
  switch (column) {
    case SearchResultsModel::FILE_NAME:
      return QString::fromStdString(c.filename);
    case SearchResultsModel::CHART_NAME:
      return QString::fromStdString(c.chartname);
    case SearchResultsModel::DATE:
      return date_text(c);
    case SearchResultsModel::TIME:
      return time_text(c);
    case SearchResultsModel::PLACE:
      return QString::fromStdString(c.place);
    case SearchResultsModel::COUNTRY:
      return QString::fromStdString(c.country);
    case SearchResultsModel::FOLDER:
      return folder_of(c.fullpath);
    default:
      return {};
  }
}

// Indexed by column number, so the titles must stand in the order of the column enum.
constexpr std::array<const char*, SearchResultsModel::COLUMN_COUNT> HEADERS = {
    "File Name", "Chart Name", "Date", "Time", "Place", "Country", "Folder"};

}  // namespace

// Takes either kind of slash and drops the last one: "/a/b.jhd" gives "/a". A bare file name gives
// an empty result.
QString folder_of(const std::string& fullpath) {
  const std::size_t end = fullpath.find_last_of("/\\");
  if (end == std::string::npos) return {};
  return path_from_std(fullpath.substr(0, end));
}

SearchResultsModel::SearchResultsModel(QObject* parent) : QAbstractTableModel(parent) {}

// The last sort chosen is applied to the new charts before the reset ends, so views never see
// order_ out of step with charts_.
void SearchResultsModel::set_charts(std::vector<ChartListing> charts) {
  beginResetModel();
  charts_ = std::move(charts);
  order_by(sort_column_, sort_order_);
  endResetModel();
}

// The sort column and direction are kept for the next set_charts().
void SearchResultsModel::clear() {
  beginResetModel();
  charts_.clear();
  order_.clear();
  endResetModel();
}

// The row must be below rowCount(); it isn't checked here. The reference survives a sort, but not
// set_charts() or clear().
const ChartListing& SearchResultsModel::chart_at(int row) const {
  return charts_[order_[static_cast<std::size_t>(row)]];
}

// A table has no rows beneath its cells, so a valid parent has none.
int SearchResultsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int SearchResultsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : COLUMN_COUNT;
}

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const ChartListing& chart = chart_at(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return text_of(chart, index.column());
    case Qt::ToolTipRole:
      // Charts of the same name look alike; the path tells them apart.
      return plain_tooltip(path_from_std(chart.fullpath));
    case Qt::TextAlignmentRole:
      if (index.column() == DATE || index.column() == TIME) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
      }
      return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
      return {};
  }
}

QVariant SearchResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= COLUMN_COUNT) return {};
  if (role == Qt::DisplayRole)
    return QString::fromLatin1(HEADERS[static_cast<std::size_t>(section)]);
  return {};
}

void SearchResultsModel::sort(int column, Qt::SortOrder order) {
  if (column < 0 || column >= COLUMN_COUNT) return;
  // Sent before the persistent indexes are listed, because views and selections may create theirs
  // in answer to it.
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // The selected row and the current one follow their charts.
  const QModelIndexList before = persistentIndexList();
  // Notes which chart each index stands on while order_ still has the old rows.
  std::vector<std::uint32_t> charts_before;
  charts_before.reserve(static_cast<std::size_t>(before.size()));
  for (const QModelIndex& index : before) {
    charts_before.push_back(order_[static_cast<std::size_t>(index.row())]);
  }
  order_by(column, order);
  if (!before.isEmpty()) {
    // The inverse of order_: if order_ is now 2, 0, 1, row_of is 1, 2, 0, and an index on chart 0
    // moves to row 1.
    std::vector<int> row_of(charts_.size());
    for (std::size_t row = 0; row < order_.size(); ++row)
      row_of[order_[row]] = static_cast<int>(row);
    for (qsizetype i = 0; i < before.size(); ++i) {
      changePersistentIndex(
          before[i], index(row_of[charts_before[static_cast<std::size_t>(i)]], before[i].column()));
    }
  }
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Sends no signals, so callers must wrap it in a reset or a layout change. It starts again from
// the search's order, so ties don't depend on earlier sorts.
void SearchResultsModel::order_by(int column, Qt::SortOrder order) {
  sort_column_ = column;
  sort_order_ = order;
  order_.resize(charts_.size());
  std::iota(order_.begin(), order_.end(), std::uint32_t{0});
  const bool descending = order == Qt::DescendingOrder;
  // Equal keys keep the search's order either way.
  const auto sorted_by = [&](const auto& key) {
    std::stable_sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) {
      // Swapping the arguments keeps ties stable, which reversing the result would not: with
      // charts 0 and 1 from 1980 and 2 from 1990, descending gives 2, 0, 1.
      return descending ? key(b, a) : key(a, b);
    });
  };
  if (column == DATE) {
    // Compared as numbers from the year down; the text shown begins with the day and would sort by
    // that.
    sorted_by([&](std::uint32_t a, std::uint32_t b) {
      const ChartListing& x = charts_[a];
      const ChartListing& y = charts_[b];
      return std::tie(x.year, x.month, x.day) < std::tie(y.year, y.month, y.day);
    });
    return;
  }
  if (column == TIME) {
    sorted_by([&](std::uint32_t a, std::uint32_t b) {
      const ChartListing& x = charts_[a];
      const ChartListing& y = charts_[b];
      return std::tie(x.hour, x.minute) < std::tie(y.hour, y.minute);
    });
    return;
  }
  const QCollator collator = name_collator();
  // Made once per chart, not at each comparison, and indexed by position in charts_, not by row.
  std::vector<QCollatorSortKey> keys;
  keys.reserve(charts_.size());
  for (const ChartListing& chart : charts_)
    keys.push_back(collator.sortKey(text_of(chart, column)));
  sorted_by([&](std::uint32_t a, std::uint32_t b) { return keys[a].compare(keys[b]) < 0; });
}

}  // namespace orvanel
