// The window "会员充值历史记录": recharges and refunds to cards, by card and date range, with
// totals, an A4 report and an export.
#pragma once
#include "frontdesk/cardjournalfields.h"

#include <QWidget>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace salon { class DataGrid; }

class Tchongzhijilu : public QWidget {
    Q_OBJECT
public:
    explicit Tchongzhijilu(QWidget *parent = nullptr);

    QLineEdit *cardEdit;        // 会员卡号
    QDateEdit *fromDate;        // 日期从
    QDateEdit *toDate;          // 到
    QCheckBox *allCardsBox;     // 显示全部会员
    QCheckBox *allDatesBox;     // 显示全部日期
    QPushButton *queryButton;   // 查询
    QPushButton *printButton;   // 打印
    QPushButton *exportButton;  // 导出到EXCEL
    QPushButton *exitButton;    // 退出
    salon::DataGrid *recharges;

    void runQuery();
    void printList();
    void exportList();

    // The size the child frame opens with.
    QSize sizeHint() const override { return QSize(860, 520); }

private:
    salon::CardJournalFields m_filter;
};
