// The window "商品销售情况查询": goods sale lines by period, card or sale number, with their gross
// profit, and the administrator's return of a line.
#pragma once
#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVariantList>

class QLayout;

namespace salon { class DataGrid; enum class PeriodKind; }

class Tpeijianxiaoshouchaxun : public QDialog {
    Q_OBJECT
public:
    explicit Tpeijianxiaoshouchaxun(QWidget *parent = nullptr);

    QDateEdit *fromDate;          // 日期从
    QDateEdit *toDate;            // 到
    QLineEdit *cardEdit;          // 会员卡号条件
    QCheckBox *allCustomersBox;   // 显示全部顾客
    QLineEdit *saleNoEdit;        // 输入单号模糊查询
    QToolButton *queryButton;     // 查询方式
    QAction *todayItem, *monthItem, *yearItem, *rangeItem, *allItem;
    salon::DataGrid *salesGrid;
    QLineEdit *profitEdit;        // 毛利: Σ 总售价 − Σ 总进价 of the listed lines
    QPushButton *returnButton;    // 删除销售记录
    QPushButton *exportButton;    // 导出到EXCEL
    QPushButton *exitButton;      // 退出

    // The period queries; a customer is filtered unless 显示全部顾客 is ticked.
    void listPeriod(salon::PeriodKind kind);
    // Every line, whatever the filters hold.
    void listAll();
    // The lines whose sale number contains the typed text.
    void listBySaleNo();
    void returnChosenLine();
    void exportList();

private:
    QLayout *buildFilterRow();      // date range, card, sale number, the period menu
    QWidget *buildSalesList();
    QLayout *buildProfitRow();      // profit and the buttons
    void connectHandlers();
    void prepare();
    // Lists the lines meeting the condition (a where clause with "?" marks, or empty) and the profit.
    void list(const QString &where, const QVariantList &args);

    QString m_where;
    QVariantList m_args;
};
