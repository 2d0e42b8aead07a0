// The list windows show their everyday values whole: a 19-digit card number, an 11-digit bill
// number, a 13-digit barcode, a ten-character goods name, an amount with two decimals and a large
// footer sum each fit their column, measured with the grid's own font.
#include "app/mainfrm.h"
#include "app/program.h"
#include "common/datagrid.h"
#include "common/listdataset.h"
#include "frontdesk/jiluchaxunfrm.h"
#include "members/xinhuiyuanfrm.h"
#include "stock/peijiankucunfrm.h"
#include "testenv.h"
#include "windowfixture.h"

#include <QHeaderView>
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

} // namespace

class TestGridWidths : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { applyLook(); } // the program's own fonts
    void memberList();
    void businessLineQuery();
    void goodsStockList();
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

QTEST_MAIN(TestGridWidths)
#include "tst_gridwidths.moc"
