// The window "商品入库明细查询": goods stock-in records of a period, with export and deletion.
#pragma once
#include "stock/stockrecords.h"

class Tpeijianrukuchaxun : public StockRecordList {
    Q_OBJECT
public:
    explicit Tpeijianrukuchaxun(QWidget *parent = nullptr);
};
