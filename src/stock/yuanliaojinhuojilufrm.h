// The window "原料进货历史记录": raw-material purchases of a period, with export and deletion.
#pragma once
#include "stock/stockrecords.h"

class Tyuanliaojinhuojilu : public StockRecordList {
    Q_OBJECT
public:
    explicit Tyuanliaojinhuojilu(QWidget *parent = nullptr);
};
