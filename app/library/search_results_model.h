#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <vector>

#include "index/search.h"

// The search tab's results as a table: one row per found chart, sorted by any
// column on request. The charts stay as the search gave them; the text of a
// cell is made only when the view asks for it, so that a search of the whole
// index shows at once.
namespace orvanel {

class SearchResultsModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { FILE_NAME, CHART_NAME, DATE, TIME, PLACE, COUNTRY, FOLDER, COLUMN_COUNT };

  explicit SearchResultsModel(QObject* parent = nullptr);

  // New rows, in the order of the column last sorted by (the file name at
  // first).
  void set_charts(std::vector<ChartListing> charts);
  void clear();
  std::size_t size() const { return charts_.size(); }
  // The chart a row shows; row must be valid.
  const ChartListing& chart_at(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  int sort_column() const { return sort_column_; }
  Qt::SortOrder sort_order() const { return sort_order_; }

 private:
  // Puts order_ in the order of the column, without telling the views.
  void order_by(int column, Qt::SortOrder order);

  std::vector<ChartListing> charts_;
  std::vector<std::uint32_t> order_;  // row → chart
  int sort_column_ = FILE_NAME;
  Qt::SortOrder sort_order_ = Qt::AscendingOrder;
};

// The folder of a chart's path: everything before its last separator.
QString folder_of(const std::string& fullpath);

}  // namespace orvanel
