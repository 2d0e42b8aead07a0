// The window "原料支出历史记录": raw-material consumption of a period, with export and deletion.
#pragma once
#include "stock/stockrecords.h"

class Tyuanliaozhichujilu : public StockRecordList {
    Q_OBJECT
public:
    explicit Tyuanliaozhichujilu(QWidget *parent = nullptr);
};
