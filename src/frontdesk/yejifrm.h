// The dialog "业务员业绩汇总报表": per salesperson the service sales, recharges and goods sales of a
// period, and the detail rows behind them for the three detail windows.
#pragma once
#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QPushButton;

namespace salon { class DataGrid; }

class Tyiji : public QDialog {
    Q_OBJECT
public:
    explicit Tyiji(QWidget *parent = nullptr);

    QDateEdit *fromDate;             // 日期从
    QDateEdit *toDate;               // 到
    QCheckBox *allDatesBox;          // 查询全部日期
    QComboBox *salespersonBox;       // the salesperson
    QCheckBox *allSalespersonsBox;   // 查询全部业务员
    QPushButton *sumButton;          // 汇总查询
    QPushButton *detailButton;       // 查询明细, with the three items below
    QAction *businessDetailItem;     // 查询前台营业情况明细
    QAction *rechargeDetailItem;     // 查询会员充值明细
    QAction *goodsDetailItem;        // 查询商品销售明细
    QPushButton *exitButton;         // 退出
    salon::DataGrid *businessSums;   // 业务员前台营业汇总报表
    salon::DataGrid *rechargeSums;   // 业务员会员充值汇总报表
    salon::DataGrid *goodsSums;      // 业务员商品销售汇总报表

    // Sets the three sums and the three detail datasets on the chosen conditions.
    void runSums();
    void showBusinessDetail();
    void showRechargeDetail();
    void showGoodsDetail();

protected:
    void showEvent(QShowEvent *e) override;
};
