// The window "业务一览": service lines, goods sales and recharges of a date range on three pages.
#pragma once
#include <QWidget>

class QDateEdit;
class QPushButton;
class QTabWidget;

namespace salon { class DataGrid; }

class Tyewuyilan : public QWidget {
    Q_OBJECT
public:
    explicit Tyewuyilan(QWidget *parent = nullptr);

    QDateEdit *fromDate;          // 开始日期
    QDateEdit *toDate;            // 结束日期
    QPushButton *queryButton;     // 查询
    QTabWidget *pages;
    salon::DataGrid *businessLines;  // 前台营业一览
    salon::DataGrid *goodsSales;     // 商品销售一览
    salon::DataGrid *recharges;      // 会员充值一览

    // Lists the three tables over the range of the two date fields.
    void runQuery();

    // The size the child frame opens with.
    QSize sizeHint() const override { return QSize(1010, 560); }

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
};
