// The list windows show their everyday values whole: a 19-digit card number, an 11-digit bill
// number, a 13-digit barcode, a ten-character goods name, a five-character person name, an amount
// with two decimals, a large number in a row and a large footer sum each fit their column, also
// when the sum comes off the window's thread after the first paint, measured with the grid's own
// font. A longer text is cut with "…" and keeps its whole text in the tooltip.
#include "app/mainfrm.h"
#include "app/program.h"
#include "common/datagrid.h"
#include "common/listdataset.h"
#include "common/dates.h"
#include "frontdesk/chongzhimingxifrm.h"
#include "frontdesk/jiluchaxunfrm.h"
#include "frontdesk/shangpinmingxifrm.h"
#include "frontdesk/yejifrm.h"
#include "frontdesk/yewuyilanfrm.h"
#include "frontdesk/yingyemingxifrm.h"
#include "recordfixture.h"
#include "stock/peijianxiaoshouchaxunfrm.h"
#include "members/xinhuiyuanfrm.h"
#include "stock/peijiankucunfrm.h"
#include "testenv.h"
#include "windowfixture.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QTabWidget>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QtTest>

using namespace salon;

namespace {

const QString kCard = QStringLiteral("6228480012345678901");   // 19 digits
const QString kBill = QStringLiteral("20261215001");           // 11 digits
const QString kBarcode = QStringLiteral("6901234567890");      // 13 digits
const QString kGoodsName = QStringLiteral("进口玫瑰精油洗发香波"); // ten characters

// Empty when the grid shows text in field's column and the column holds it between the cell's
// margins; otherwise what is wrong.
QString cutIn(DataGrid *g, const QString &field, const QString &text)
{
    QTableView *v = g->view();
    const int column = g->model()->fieldIndex(field);
    if (column < 0 || v->isColumnHidden(column))
        return field + QStringLiteral(" not shown");
    bool shown = false;
    for (int r = 0; r < v->model()->rowCount() && !shown; ++r)
        shown = v->model()->index(r, column).data().toString() == text;
    if (!shown)
        return text + QStringLiteral(" not listed under ") + field;
    const int margins = 2 * (v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1);
    const int need = v->fontMetrics().horizontalAdvance(text) + margins;
    const int have = v->horizontalHeader()->sectionSize(column);
    return need <= have ? QString() : QStringLiteral("%1: %2 needs %3 px, has %4").arg(field, text).arg(need).arg(have);
}

// Same for the footer's text under field.
QString footerCutIn(DataGrid *g, const QString &field)
{
    const QString text = g->footerText(field);
    const int need = g->fontMetrics().horizontalAdvance(text) + 6;
    const int have = g->view()->horizontalHeader()->sectionSize(g->model()->fieldIndex(field));
    return need <= have ? QString() : QStringLiteral("footer %1: %2 needs %3 px, has %4").arg(field, text).arg(need).arg(have);
}

// Every footer under fields drawn whole, read once the totals have come off the window's thread;
// want gives the texts the footer must show.
QString lateFootersCut(DataGrid *g, const QStringList &fields, const QHash<QString, QString> &want = {})
{
    if (!g->model()->isLong())
        return QStringLiteral("the list is not read as a long one");
    if (!QTest::qWaitFor([g] { return !g->isFooterPending(); }))
        return QStringLiteral("the footer never came");
    QString out;
    for (const QString &f : fields) {
        if (want.contains(f) && g->footerText(f) != want[f])
            out += QStringLiteral("footer %1 shows %2, not %3; ").arg(f, g->footerText(f), want[f]);
        out += footerCutIn(g, f);
    }
    return out;
}

// Lists count as long while a test lives: keys read in the background and sums off the window's thread.
struct LongLists {
    int atOnce = ListDataset::setKeysReadAtOnce(0);
    int inPlace = ListDataset::setRowsWorkedInPlace(0);
    ~LongLists()
    {
        ListDataset::setKeysReadAtOnce(atOnce);
        ListDataset::setRowsWorkedInPlace(inPlace);
    }
};

// A service line; each row's numbers are narrower than the totals they add up to.
void addLine(const TestEnv &env, int id, const QString &date, double amount, double quantity, double points,
             const QString &name = QStringLiteral("张三"))
{
    env.exec(QStringLiteral("insert into 营业记录(id,营业单号,会员卡号,顾客姓名,服务项目,价格,数量,折扣,总金额,折后金额,增加积分,"
                            "付款情况,付款方式,日期,时间,经手人,业务员) values(?,?,?,?,'烫发',?,?,10,?,?,?,'已付款','会员',?,"
                            "'09:00:00','0001','小王')"),
             {id, id, kCard, name, amount, quantity, amount, amount, points, date});
}

// Rows of zero amounts that make a list longer than its first page, so it is read as a long list.
void addZeroRows(const TestEnv &env, const QString &insertSelect)
{
    env.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 300) ") + insertSelect);
}

const QStringList kLineFooters{"营业单号", "会员卡号", "价格", "数量", "总金额", "折后金额"};
const QStringList kGoodsFooters{"会员卡号", "会员姓名", "数量", "总进价", "总售价", "折后金额"};
const QStringList kRechargeFooters{"会员卡号", "姓名", "时间", "充值金额", "实收金额"};

} // namespace

class TestGridWidths : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { applyLook(); } // the program's own fonts
    void memberList();
    void businessLineQuery();
    void goodsStockList();
    void lateFootersWhole();
    void goodsSalesFooterWhole();
    void memberListFooterWhole();
    void numbersInRowsWhole();
    void fiveCharacterNamesWhole();
    void longTextCutWithTooltip();
};

void TestGridWidths::memberList()
{
    TestEnv env;
    env.exec(QStringLiteral("insert into 会员信息(会员卡号,会员姓名,密码,卡内金额,积分,起用日期) values(?,'张三','1',?,?,?)"),
             {kCard, 12345.67, 23456.78, QStringLiteral("2026-12-15")});
    QVERIFY(env.start());
    auto *w = openChildWindow<Txinhuiyuan>(MAIN->memberListItem, QStringLiteral("会员卡档案管理"));
    QVERIFY(w);
    QCOMPARE(w->memberGrid->rowCount(), 1);
    for (const auto &[field, text] : {std::pair{QStringLiteral("会员卡号"), kCard},
                                      {QStringLiteral("卡内金额"), QStringLiteral("12345.67")},
                                      {QStringLiteral("起用日期"), QStringLiteral("2026-12-15")}})
        QVERIFY2(cutIn(w->memberGrid, field, text).isEmpty(), qPrintable(cutIn(w->memberGrid, field, text)));
    QVERIFY2(footerCutIn(w->memberGrid, QStringLiteral("积分")).isEmpty(),
             qPrintable(footerCutIn(w->memberGrid, QStringLiteral("积分"))));
    // A column whose values fit keeps its own width.
    QCOMPARE(w->memberGrid->view()->horizontalHeader()->sectionSize(
                 w->memberGrid->model()->fieldIndex(QStringLiteral("会员姓名"))),
             70);
}

void TestGridWidths::businessLineQuery()
{
    TestEnv env;
    // Ten years of a busy shop sum to eight digits and a decimal.
    for (int id = 1; id <= 2; ++id)
        env.exec(QStringLiteral("insert into 营业记录(id,营业单号,会员卡号,顾客姓名,服务项目,价格,数量,折扣,总金额,折后金额,"
                                "付款情况,付款方式,日期,时间,经手人) values(?,?,?,'张三','烫发',?,1,10,?,?,'已付款','会员',"
                                "'2026-12-15','09:00:00','0001')"),
                 {id, kBill.toLongLong(), kCard, 41498396.75, 41498396.75, 41498396.75});
    QVERIFY(env.start());
    auto *w = openChildWindow<Tjiluchaxun>(MAIN->businessQueryItem, QStringLiteral("前台营业记录查询"));
    QVERIFY(w);
    w->queryButton->click();
    QCOMPARE(w->businessLines->rowCount(), 2);
    for (const auto &[field, text] : {std::pair{QStringLiteral("营业单号"), kBill}, {QStringLiteral("会员卡号"), kCard},
                                      {QStringLiteral("日期"), QStringLiteral("2026-12-15")}})
        QVERIFY2(cutIn(w->businessLines, field, text).isEmpty(), qPrintable(cutIn(w->businessLines, field, text)));
    for (const QString &field : {QStringLiteral("总金额"), QStringLiteral("折后金额")}) {
        QCOMPARE(w->businessLines->footerText(field), QStringLiteral("82996793.5"));
        QVERIFY2(footerCutIn(w->businessLines, field).isEmpty(), qPrintable(footerCutIn(w->businessLines, field)));
    }
}

void TestGridWidths::goodsStockList()
{
    TestEnv env;
    addGoods(env, kBarcode, kGoodsName, QStringLiteral("瓶"), 35.5, 12345.67, 10);
    QVERIFY(env.start());
    QString cut = QStringLiteral("not opened");
    runModalWindow<Tpeijiankucun>(MAIN->goodsStockItem, [&cut](Tpeijiankucun *w) {
        cut = cutIn(w->stockGrid, QStringLiteral("条形码"), kBarcode) +
              cutIn(w->stockGrid, QStringLiteral("售价"), QStringLiteral("12345.67")) +
              cutIn(w->stockGrid, QStringLiteral("商品名称"), kGoodsName);
    });
    QVERIFY2(cut.isEmpty(), qPrintable(cut));
}

// Ten years of a shop: the totals of 前台营业记录查询 over all dates and of 业务一览 over a year.
void TestGridWidths::lateFootersWhole()
{
    LongLists longLists;
    TestEnv env;
    fixRecordClock();
    // All dates: 数量 1394195, 折后金额 282996793.5, 增加积分 111216602.5; the year 2024: 折后金额 31158867.05.
    for (int id = 1; id <= 9; ++id)
        addLine(env, id, QStringLiteral("2015-06-01"), 27981991, 100000, 8000000);
    addLine(env, 10, QStringLiteral("2015-06-01"), 7.45, 100000, 8000000);
    for (int id = 11; id <= 13; ++id)
        addLine(env, id, QStringLiteral("2024-03-15"), 10386289, 100000, 8000000);
    addLine(env, 14, QStringLiteral("2024-03-15"), 0.05, 94195, 7216602.5);
    addZeroRows(env, QStringLiteral("insert into 营业记录(id,营业单号,顾客姓名,服务项目,价格,数量,总金额,折后金额,增加积分,日期) "
                                    "select 100 + i, 100 + i, '李四', '剪发', 0, 0, 0, 0, 0, '2024-03-15' from n"));
    QVERIFY(env.start());

    auto *q = openChildWindow<Tjiluchaxun>(MAIN->businessQueryItem, QStringLiteral("前台营业记录查询"));
    QVERIFY(q);
    QString cut = lateFootersCut(q->businessLines, kLineFooters + QStringList{"增加积分"},
                                 {{"数量", "1394195"}, {"折后金额", "282996793.5"}, {"增加积分", "111216602.5"}});
    QVERIFY2(cut.isEmpty(), qPrintable(cut));
    // Again after 查询.
    q->queryButton->click();
    cut = lateFootersCut(q->businessLines, kLineFooters + QStringList{"增加积分"}, {{"折后金额", "282996793.5"}});
    QVERIFY2(cut.isEmpty(), qPrintable(cut));
    q->close();

    auto *o = openChildWindow<Tyewuyilan>(MAIN->overviewItem, QStringLiteral("业务一览"));
    QVERIFY(o);
    o->fromDate->setDate(QDate(2024, 1, 1));
    o->toDate->setDate(QDate(2024, 12, 31));
    o->queryButton->click();
    cut = lateFootersCut(o->businessLines, kLineFooters, {{"折后金额", "31158867.05"}, {"会员卡号", "304"}});
    QVERIFY2(cut.isEmpty(), qPrintable(cut));
}

void TestGridWidths::goodsSalesFooterWhole()
{
    LongLists longLists;
    TestEnv env;
    // 折后金额 16412490.81 over three sales.
    for (double amount : {8206245.0, 8206245.0, 0.81})
        env.exec(QStringLiteral("insert into 商品销售记录(编号,会员卡号,会员姓名,商品名称,单位,进价,售价,数量,总进价,总售价,折扣,"
                                "折后金额,增加积分,日期,时间,经手人) values('000001',?,'张三','洗发水','瓶',1,1,1,1,1,'10',?,0,"
                                "'2024-03-15','09:00:00','0001')"),
                 {kCard, amount});
    addZeroRows(env, QStringLiteral("insert into 商品销售记录(会员姓名,商品名称,数量,总进价,总售价,折后金额,增加积分,日期) "
                                    "select '李四', '洗发水', 0, 0, 0, 0, 0, '2024-03-15' from n"));
    QVERIFY(env.start());
    QString cut = QStringLiteral("not opened");
    runModalWindow<Tpeijianxiaoshouchaxun>(MAIN->goodsSalesQueryItem, [&cut](Tpeijianxiaoshouchaxun *w) {
        cut = lateFootersCut(w->salesGrid, kGoodsFooters + QStringList{"增加积分"}, {{"折后金额", "16412490.81"}});
    });
    QVERIFY2(cut.isEmpty(), qPrintable(cut));
}

void TestGridWidths::memberListFooterWhole()
{
    LongLists longLists;
    TestEnv env;
    // 积分 36986864.6 over four members.
    const QList<double> points{12000000, 12000000, 12000000, 986864.6};
    for (int i = 0; i < points.size(); ++i)
        env.exec(QStringLiteral("insert into 会员信息(会员卡号,会员姓名,密码,卡内金额,积分,起用日期) values(?,'张三','1',100,?,'2024-03-15')"),
                 {QStringLiteral("C%1").arg(i), points[i]});
    addZeroRows(env, QStringLiteral("insert into 会员信息(会员卡号,会员姓名,积分) select 'D' || i, '李四', 0 from n"));
    QVERIFY(env.start());
    auto *w = openChildWindow<Txinhuiyuan>(MAIN->memberListItem, QStringLiteral("会员卡档案管理"));
    QVERIFY(w);
    const QString cut = lateFootersCut(w->memberGrid, {"会员卡号", "会员姓名", "起用日期", "卡内金额", "积分"},
                                       {{"积分", "36986864.6"}});
    QVERIFY2(cut.isEmpty(), qPrintable(cut));
}

// A number wider than its column widens it once its row is drawn: in a grid of its own widths and
// in one fitted to the window.
void TestGridWidths::numbersInRowsWhole()
{
    TestEnv env;
    fixRecordClock();
    addLine(env, 1, QStringLiteral("2024-03-15"), 12345678.5, 1, 1);
    env.exec(QStringLiteral("update 营业记录 set 联系电话='13800138000/13900139000'"));
    env.exec(QStringLiteral("insert into 商品销售记录(会员卡号,会员姓名,商品名称,数量,总进价,总售价,折后金额,日期) "
                            "values(?,'张三','洗发水',7654321.25,1,1,1,'2024-03-15')"),
             {kCard});
    QVERIFY(env.start());
    auto *q = openChildWindow<Tjiluchaxun>(MAIN->businessQueryItem, QStringLiteral("前台营业记录查询"));
    QVERIFY(q);
    QTRY_VERIFY2(cutIn(q->businessLines, QStringLiteral("价格"), QStringLiteral("12345678.5")).isEmpty(),
                 qPrintable(cutIn(q->businessLines, QStringLiteral("价格"), QStringLiteral("12345678.5"))));
    QTRY_VERIFY2(cutIn(q->businessLines, QStringLiteral("联系电话"), QStringLiteral("13800138000/13900139000")).isEmpty(),
                 qPrintable(cutIn(q->businessLines, QStringLiteral("联系电话"), QStringLiteral("13800138000/13900139000"))));
    q->close();

    auto *o = openChildWindow<Tyewuyilan>(MAIN->overviewItem, QStringLiteral("业务一览"));
    QVERIFY(o);
    o->pages->setCurrentIndex(1);
    QTRY_VERIFY2(cutIn(o->goodsSales, QStringLiteral("数量"), QStringLiteral("7654321.25")).isEmpty(),
                 qPrintable(cutIn(o->goodsSales, QStringLiteral("数量"), QStringLiteral("7654321.25"))));
}

// A name of five characters in every person-name column of 业务一览 and the salesperson details.
void TestGridWidths::fiveCharacterNamesWhole()
{
    TestEnv env;
    const QString name = QStringLiteral("欧阳慧敏娜");
    fixRecordClock();
    addRecordFixture(env);
    env.exec(QStringLiteral("update 营业记录 set 顾客姓名=?, 补收款付款姓名=?"), {name, name});
    env.exec(QStringLiteral("update 商品销售记录 set 会员姓名=?"), {name});
    env.exec(QStringLiteral("update 充值记录 set 姓名=?"), {name});
    QVERIFY(env.start());

    auto *o = openChildWindow<Tyewuyilan>(MAIN->overviewItem, QStringLiteral("业务一览"));
    QVERIFY(o);
    const QList<std::pair<DataGrid *, QString>> pages{
        {o->businessLines, QStringLiteral("顾客姓名")}, {o->goodsSales, QStringLiteral("会员姓名")}, {o->recharges, QStringLiteral("姓名")}};
    for (int p = 0; p < pages.size(); ++p) {
        o->pages->setCurrentIndex(p);
        const auto &[grid, field] = pages[p];
        QTRY_VERIFY2(cutIn(grid, field, name).isEmpty(), qPrintable(cutIn(grid, field, name)));
    }
    QVERIFY2(cutIn(o->businessLines, QStringLiteral("补收款付款姓名"), name).isEmpty(),
             qPrintable(cutIn(o->businessLines, QStringLiteral("补收款付款姓名"), name)));
    o->close();

    QStringList cut;
    whenModal([&](QWidget *w) {
        auto *report = qobject_cast<Tyiji *>(w);
        QVERIFY(report);
        const QList<std::pair<QAction *, QString>> details{{report->businessDetailItem, QStringLiteral("顾客姓名")},
                                                          {report->goodsDetailItem, QStringLiteral("会员姓名")},
                                                          {report->rechargeDetailItem, QStringLiteral("姓名")}};
        for (const auto &[item, field] : details) {
            whenModal([&cut, &name, field](QWidget *d) {
                auto *grid = d->findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
                (void)QTest::qWaitFor([&] { return cutIn(grid, field, name).isEmpty(); }, 1000);
                cut << cutIn(grid, field, name);
                d->close();
            });
            item->trigger();
        }
        w->close();
    });
    MAIN->invokeMenuItem(MAIN->salespersonReportItem);
    QVERIFY(modalQueueEmpty());
    QCOMPARE(cut, (QStringList{QString(), QString(), QString()}));
}

// 备注 longer than its column ends in "…" with its whole text in the cell's tooltip; a cell drawn
// whole leaves the grid's own hint.
void TestGridWidths::longTextCutWithTooltip()
{
    TestEnv env;
    fixRecordClock();
    addLine(env, 1, QStringLiteral("2024-03-15"), 12.5, 1, 1);
    const QString note = QStringLiteral("顾客要求下次预约周六上午十点由小王做烫发护理");
    env.exec(QStringLiteral("update 营业记录 set 备注=?"), {note});
    QVERIFY(env.start());
    auto *q = openChildWindow<Tjiluchaxun>(MAIN->businessQueryItem, QStringLiteral("前台营业记录查询"));
    QVERIFY(q);
    QTableView *v = q->businessLines->view();
    QCOMPARE(v->textElideMode(), Qt::ElideRight);
    QVERIFY(!v->wordWrap());
    const int notes = q->businessLines->model()->fieldIndex(QStringLiteral("备注"));
    QVERIFY(v->fontMetrics().horizontalAdvance(note) > v->horizontalHeader()->sectionSize(notes));
    QCOMPARE(v->model()->index(0, notes).data(Qt::ToolTipRole).toString(), note);
    const int state = q->businessLines->model()->fieldIndex(QStringLiteral("付款情况"));
    QCOMPARE(v->model()->index(0, state).data().toString(), QStringLiteral("已付款"));
    QVERIFY(v->model()->index(0, state).data(Qt::ToolTipRole).toString().isEmpty());
}

QTEST_MAIN(TestGridWidths)
#include "tst_gridwidths.moc"
