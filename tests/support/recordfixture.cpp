/*
 * Business records for the report windows, plus helpers that read a salon::DataGrid back as text.
 * fixRecordClock pins salon's clock to 18:00 on kRecordToday. addRecordFixture inserts staff,
 * service lines, goods sales, recharges and card payments through env.exec. The grid helpers
 * return one field in view order, the footers, and the visible headings in their shown order.
 */
#include "recordfixture.h"

#include "common/datagrid.h"
#include "common/dates.h"
#include "testenv.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>

void fixRecordClock()
{
    // 18:00 is later than every time stamp the fixture gives the 15th, the latest being 16:00.
    salon::setClock([] { return QDateTime(kRecordToday, QTime(18, 0)); });
}

void addRecordFixture(const TestEnv &env)
{
    for (const char *name : {"小王", "小李"})
        env.exec(QStringLiteral("insert into 业务员(业务员) values (?)"), {QString::fromUtf8(name)});

    const QString line = QStringLiteral(
        "insert into 营业记录(id, 营业单号, 会员卡号, 顾客姓名, 服务项目, 价格, 数量, 折扣, 总金额, 折后金额, 付款情况, "
        "付款方式, 业务员, 日期, 时间, 经手人) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    env.exec(line, {1, 1, "C001", "张三", "洗剪吹", 30, 1, 8, 30, 24, "已付款", "会员卡", "小王", "2024-03-14", "10:00:00", "0001"});
    env.exec(line, {2, 2, "", "散客", "烫发", 200, 1, 10, 200, 200, "已付款", "现金", "小李", "2024-03-15", "11:00:00", "0001"});
    env.exec(line, {3, 2, "", "散客", "染发", 150, 2, 10, 300, 300, "未付款", "", "小王", "2024-03-15", "11:00:00", "0001"});
    env.exec(line, {4, 3, "C002", "李四", "护理", 80, 1, 9, 80, 72, "已付款", "会员卡", "旧员工", "2024-03-16", "09:00:00", "0002"});
    // The staff field holds the operator code 0001, the same as 经手人, and the price is the fraction
    // 10.1.
    env.exec(line, {5, 4, "", "散客", "洗头", 10.1, 1, 10, 10.1, 10.1, "已付款", "现金", "0001", "2024-03-15", "12:00:00", "0001"});

    const QString sale = QStringLiteral(
        "insert into 商品销售记录(编号, 会员卡号, 会员姓名, 商品名称, 单位, 进价, 售价, 数量, 总进价, 总售价, 折扣, 折后金额, "
        "业务员, 日期, 时间, 经手人, 付款方式) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Here the discount is the text "9". 35 × 2 = 70, and 70 at 9 tenths = 63, the same amount as
    // the card payment without a bill number below.
    env.exec(sale, {"0000000001", "C001", "张三", "洗发水", "瓶", 20, 35, 2, 40, 70, "9", 63, "小李", "2024-03-15", "14:00:00", "0001", "会员卡"});
    env.exec(sale, {"0000000002", "", "散客", "发膜", "盒", 30, 50, 1, 30, 50, "10", 50, "小王", "2024-03-13", "15:00:00", "0001", "现金"});

    const QString recharge = QStringLiteral(
        "insert into 充值记录(会员卡号, 姓名, 日期, 时间, 充值金额, 经手人, 业务员, 实收金额, 备注) values (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // The card is credited 500 but 450 is received. The second C001 recharge of 24 equals bill 1's
    // discounted amount.
    env.exec(recharge, {"C001", "张三", "2024-03-15", "09:00:00", 500, "0001", "小王", 450, "充值"});
    env.exec(recharge, {"C002", "李四", "2024-03-10", "09:30:00", 300, "0001", "小李", 300, ""});
    env.exec(recharge, {"C001", "张三", "2024-03-15", "16:00:00", 24, "0001", "无", 24, "营业记录删除"});
    // 100.5 is credited, 100 is received.
    env.exec(recharge, {"C002", "李四", "2024-03-16", "08:00:00", 100.5, "0002", "小王", 100, ""});

    const QString payment = QStringLiteral(
        "insert into 会员刷卡记录(营业单号, 会员卡号, 会员姓名, 总金额, 日期, 时间, 经手人) values (?, ?, ?, ?, ?, ?, ?)");
    // Bill numbers are text here, "1" and "3", and the amounts 24 and 72 match those bills'
    // discounted totals.
    env.exec(payment, {"1", "C001", "张三", 24, "2024-03-14", "10:00:00", "0001"});
    env.exec(payment, {"3", "C002", "李四", 72, "2024-03-16", "09:00:00", "0002"});
    env.exec(payment, {"", "C001", "张三", 63, "2024-03-15", "14:00:00", "0001"});
}

QStringList gridColumn(salon::DataGrid *g, const char *field)
{
    QStringList out;
    // v counts shown rows and modelRow maps each to its model row, so the texts follow the grid's
    // current sort.
    for (int v = 0; v < g->rowCount(); ++v)
        out << salon::gridText(g->value(g->modelRow(v), QString::fromUtf8(field)));
    return out;
}

QStringList gridFooter(salon::DataGrid *g, const QStringList &fields)
{
    QStringList out;
    for (const QString &f : fields)
        out << g->footerText(f);
    return out;
}

QStringList gridHeadings(salon::DataGrid *g)
{
    QStringList out;
    const QHeaderView *h = g->view()->horizontalHeader();
    // Visual positions are mapped to logical columns, so moved columns come in their shown order
    // and hidden ones are skipped.
    for (int visual = 0; visual < h->count(); ++visual) {
        const int c = h->logicalIndex(visual);
        if (!h->isSectionHidden(c))
            out << g->view()->model()->headerData(c, Qt::Horizontal).toString();
    }
    return out;
}

int gridRowWith(salon::DataGrid *g, const QString &field, const QVariant &value)
{
    // r is passed to value as a model row, unlike gridColumn, so the result is a model index, not
    // a shown position.
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->value(r, field) == value)
            return r;
    return -1;
}
