// The window "会员卡刷卡记录": card payments, by card and date range, with totals and an export.
#pragma once
#include "frontdesk/cardjournalfields.h"

#include <QWidget>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace salon { class DataGrid; }

class Tshuakajilu : public QWidget {
    Q_OBJECT
public:
    explicit Tshuakajilu(QWidget *parent = nullptr);

    QDateEdit *fromDate;        // 日期从
    QDateEdit *toDate;          // 到
    QCheckBox *allDatesBox;     // 显示全部日期
    QLineEdit *cardEdit;        // 卡号; Enter runs the query
    QCheckBox *allCardsBox;     // 显示全部会员
    QPushButton *queryButton;   // 查询
    QPushButton *exportButton;  // EXCEL
    QPushButton *exitButton;    // 退出
    salon::DataGrid *payments;

    void runQuery();
    void exportList();

    // The size the child frame opens with.
    QSize sizeHint() const override { return QSize(800, 500); }

private:
    salon::CardJournalFields m_filter;
};
