// The record lists of goods stock-in, raw-material purchases and consumption: a period menu with a
// date range, the list with its footer, an export, and the administrator's deletion that corrects
// the stock. The three windows differ only in the settings they give.
#pragma once
#include "data/dm1frm.h"
#include "common/datagrid.h"
#include "common/periodfilter.h"

#include <QAction>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <functional>

struct StockRecordListSettings {
    QString name;                  // objectName of the window
    QString caption;
    Dataset dataset;
    QString table;                 // fixed in the code, never typed
    QString listTitle;             // the group box around the grid
    QString gridHint;
    QStringList periodItems;       // today, month, year, range, all
    QList<salon::GridColumn> columns;
    QList<std::pair<QString, QString>> footerTexts; // field, text
    QStringList footerSums;
    QString deleteCaption;
    QString deleteQuestion;
    std::function<void(const QSqlDatabase &, const QVariant &)> deleteRecord; // by rowid, one transaction
    QString exportName;            // the button's default file name; the button skips an empty list
    QString doubleClickExportName; // empty: a double click does not export
};

class StockRecordList : public QDialog {
    Q_OBJECT
public:
    explicit StockRecordList(const StockRecordListSettings &settings, QWidget *parent = nullptr);

    QDateEdit *fromDate;           // 日期从
    QDateEdit *toDate;             // 到
    QToolButton *periodButton;     // 查询方式
    QMenu *periodMenu;
    QAction *todayItem, *monthItem, *yearItem, *rangeItem, *allItem;
    salon::DataGrid *records;
    QPushButton *exportButton;
    QPushButton *deleteButton;
    QPushButton *closeButton;

    // Lists the records of a period, in date order.
    void showPeriod(salon::PeriodKind kind);
    void deleteChosenRecord();
    void exportList();

private:
    void openList(const QString &from, const QVariantList &args);

    StockRecordListSettings m_settings;
    QString m_from;
    QVariantList m_args;
};
