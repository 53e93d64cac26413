#pragma once

#include <QAbstractTableModel>
#include <QCollator>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "rank/partner_ranking.h"

namespace orvanel {

// The Partner Ranking table's rows over the ranking itself: texts are made
// only for the rows on screen, so a ranking of any size shows at once. The
// model sorts itself by a column through a permutation of the ranking's
// places; equal keys keep the rank order.
class RankingModel : public QAbstractTableModel {
 public:
  // The score and its verdict next to the name: what is weighed first stays
  // in sight in a narrow window.
  enum Column {
    RANK,
    FILE,
    FINAL,
    ASSESSMENT,
    ASHTAKOOTA,
    NAKSHATRA,
    NAVAMSA,
    PORUTHAM,
    MANGAL,
    PLACE,
    BORN,
    COLUMNS
  };

  explicit RankingModel(QObject* parent = nullptr);

  // Shows `ranking` (nothing when null) in rank order, or in the order of
  // the column sorted last.
  void show(std::shared_ptr<const PartnerRanking> ranking);

  // The ranking's place of the entry on `row`.
  std::size_t entry_at(int row) const { return order_[static_cast<std::size_t>(row)]; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void sort(int column, Qt::SortOrder order) override;

 private:
  void sort_rows();

  std::shared_ptr<const PartnerRanking> ranking_;
  std::vector<std::uint32_t> order_;  // row -> the ranking's place
  int sort_column_ = RANK;
  Qt::SortOrder sort_order_ = Qt::AscendingOrder;
  QCollator collator_;
};

}  // namespace orvanel
