// The data module: the one database connection and the shared datasets of the windows.
#pragma once
#include <QHash>
#include <QObject>
#include <QSqlDatabase>

#include "common/listdataset.h"

// The shared datasets, by what they hold. Each keeps the form's dataset name as its objectName.
enum class Dataset {
    UnpaidLines,               // ADOQuery3: unpaid 营业记录 lines of the debt search
    PriceList,                 // ADOQuery4: 服务项目
    PointsHistory,             // ADOQuery5: 流水记录 of a search
    CashPerOperator,           // ADOQuery6: 收款记录 summed per 经手人 over a period
    Members,                   // ADOQuery7: the member list
    CashRows,                  // ADOQuery11: 收款记录 rows of a period
    RechargeHistory,           // ADOQuery13: 充值记录 of a search
    CashTotal,                 // ADOQuery14: total of 收款记录 over a period
    OverviewBusiness,          // ADOQuery15: 营业记录 of a date range
    BusinessLines,             // ADOQuery20: 营业记录 of a search
    LossHistory,               // ADOQuery22: 挂失记录
    CardPayments,              // ADOQuery23: 会员刷卡记录 of a search
    ReceiptLines,              // ADOQuery26: the lines of the bill or sale to print
    ReceiptShop,               // ADOQuery27: the row of 小票
    ReceiptMember,             // ADOQuery28: the member row of the receipt
    CheckoutMemberSearch,      // ADOQuery29
    GoodsStock,                // ADOQuery30: 商品管理
    GoodsPicker,               // ADOQuery31
    GoodsSales,                // ADOQuery33: 商品销售记录 of a search
    Salespersons,              // ADOQuery34: 业务员
    SalespersonBusinessSums,   // ADOQuery35
    SalespersonRechargeSums,   // ADOQuery36
    SalespersonGoodsSums,      // ADOQuery37
    SalespersonBusinessDetail, // ADOQuery38
    SalespersonRechargeDetail, // ADOQuery39
    SalespersonGoodsDetail,    // ADOQuery40
    GoodsStockIn,              // ADOQuery41: 商品入库记录 of a search
    MemberTypes,               // ADOQuery42: 会员类型
    CheckoutWalkInSearch,      // ADOQuery43
    RawPurchases,              // ADOQuery44: 原料进货记录 of a search
    RawPicker,                 // ADOQuery45
    RawStock,                  // ADOQuery46: 原料管理
    RawConsumption,            // ADOQuery47: 原料支出记录 of a search
    OverviewGoods,             // ADOQuery48: 商品销售记录 of a date range
    OverviewRecharges,         // ADOQuery49: 充值记录 of a date range
    Operators,                 // ADOQuery888: 操作员 but the administrator
};

class TDM1 : public QObject {
    Q_OBJECT
public:
    explicit TDM1(QObject *parent = nullptr);
    ~TDM1() override;

    // Opens ADOConnection1 on an existing database file of this program; false otherwise.
    bool connectTo(const QString &path);
    // Opens the same database again, with the checks and settings of connectTo, after something
    // closed the connection (a restore that failed). The datasets stay and run their statements
    // again. False when it cannot be opened.
    bool reopen();
    void disconnect();
    bool isConnected() const;
    QSqlDatabase db() const;

    // A shared dataset, created when a window first asks for it. Hold it with auto and open it
    // with salon::openDataset().
    salon::ListDataset *dataset(Dataset which);

private:
    QString m_connection;
    QHash<Dataset, salon::ListDataset *> m_datasets;
};

extern TDM1 *DM1;
