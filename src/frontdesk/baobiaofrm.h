// The window "操作人员收款报表": cash taken per operator over a period, with its rows and prints.
#pragma once
#include "reports/baobiaoreports.h"

#include <QString>
#include <QWidget>
#include <memory>

class QAction;
class QDateEdit;
class QMenu;
class QPushButton;

namespace salon {
class DataGrid;
enum class PeriodKind;
}

class Tbaobiao : public QWidget {
    Q_OBJECT
public:
    explicit Tbaobiao(QWidget *parent = nullptr);
    ~Tbaobiao() override;

    QDateEdit *fromDate;
    QDateEdit *toDate;
    QPushButton *periodButton;          // 统计方式
    QAction *todayItem, *thisMonthItem, *thisYearItem, *rangeItem;
    QPushButton *printReceiptButton;    // 打印汇总报表
    QPushButton *printReportButton;     // 打印明细报表
    QPushButton *exitButton;
    salon::DataGrid *operatorTotals;    // cash per operator
    salon::DataGrid *cashRows;          // the journal rows

    // The size the child frame opens with; a smaller client area gets a smaller frame, or the frame
    // moves left to stay inside it.
    QSize sizeHint() const override { return QSize(860, 560); }

    void showPeriod(salon::PeriodKind kind);
    void printReceipt();
    void printReport();
    // What the two prints show for the last period chosen. Throws SqlError (the shop name is read).
    salon::CashReceipt receiptContent() const;
    salon::CashReport reportContent() const;
    // The period texts the receipt prints; empty until a period was chosen.
    const QString &periodStart() const { return m_periodStart; }
    const QString &periodEnd() const { return m_periodEnd; }

private:
    void openWindow();

    // Not a child of the window: its items carry the form's names, which the main menu uses too.
    std::unique_ptr<QMenu> m_periodMenu;
    bool m_periodChosen = false;
    QString m_periodStart, m_periodEnd;
    QString m_periodTotal;
};
