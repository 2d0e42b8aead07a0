// Operators and their permissions: the add window, the modify dialog and the operator list.
#include "app/caozuorenyuanfrm.h"
#include "data/dm1frm.h"
#include "app/mainfrm.h"
#include "app/operators.h"
#include "app/xinzengcaozuorenyuanfrm.h"
#include "app/xiugaicaozuoyuanfrm.h"
#include "common/datagrid.h"
#include "common/inifile.h"
#include "common/passwordhash.h"
#include "datafixture.h"
#include "testenv.h"

#include <QHeaderView>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

namespace {

// (xuhao, bianhao, quanxianming) rows of 权限清单 in xuhao order.
QStringList permissionRows(TestEnv &env, const QString &op = QString())
{
    QStringList rows;
    QSqlQuery q(env.db());
    // Both placeholders get the same value, bound in order. An empty value makes the first clause
    // true for every row; otherwise only that operator's rows match.
    q.prepare(QStringLiteral("select xuhao, bianhao, quanxianming from 权限清单 where ?='' or bianhao=? order by xuhao"));
    // An empty text, not a null one: "?=''" must hold for the whole table.
    const QString bound = op.isEmpty() ? QStringLiteral("") : op;
    q.addBindValue(bound);
    q.addBindValue(bound);
    q.exec();
    // Each row is joined with '|' so tests can compare whole rows as text, e.g. "41|0005|...".
    while (q.next())
        rows << QStringLiteral("%1|%2|%3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    return rows;
}

QStringList operatorRows(TestEnv &env)
{
    // Rowid order keeps insertion order, so a before/after comparison catches any changed, added
    // or removed row, including a changed password hash.
    return queryRows(env, QStringLiteral("select 操作员, 姓名, 密码 from 操作员 order by rowid"));
}

Txinzengcaozuorenyuan *openAddWindow()
{
    // The 150 is the x position of the child's frame, as addNumbersRowsAboveTheLargest checks.
    MAIN->openChild<Txinzengcaozuorenyuan>(QStringLiteral("新增操作人员"), 150);
    return MAIN->findChild<Txinzengcaozuorenyuan *>();
}

// Sets the texts directly, with no key events, so none of the window's Enter-key handling runs.
void fillAdd(Txinzengcaozuorenyuan *w, const QString &no, const QString &name, const QString &pw,
             const QString &pw2)
{
    w->numberEdit->setText(no);
    w->nameEdit->setText(name);
    w->passwordEdit->setText(pw);
    w->repeatEdit->setText(pw2);
}

Tcaozuorenyuan *openList()
{
    // processEvents lets work queued by the trigger run before the child is looked up.
    MAIN->operatorsItem->trigger();
    QApplication::processEvents();
    return MAIN->findChild<Tcaozuorenyuan *>();
}

// Box numbers are 1-based to match the CheckBox1 to CheckBox33 names: boxes[13] checked gives 14.
QList<int> tickedBoxes(Tcaozuorenyuan *w)
{
    QList<int> r;
    for (int k = 0; k < 33; ++k)
        if (w->permissionBoxes->boxes[k]->isChecked())
            r << k + 1;
    return r;
}

// Returns the column index of the first visible column whose header text equals title, or -1.
// Hidden columns are skipped so a hidden column with the same title is never picked.
int sectionTitled(QTableView *view, const QString &title)
{
    for (int i = 0; i < view->model()->columnCount(); ++i)
        if (!view->isColumnHidden(i) && view->model()->headerData(i, Qt::Horizontal).toString() == title)
            return i;
    return -1;
}

// Clicks the cell of the 编号 column in the given row as shown.
void clickRow(Tcaozuorenyuan *w, int viewRow)
{
    QTableView *view = w->operatorGrid->view();
    // The index comes from the view's own model, so viewRow is the row as shown, after any
    // sorting.
    const QModelIndex idx = view->model()->index(viewRow, sectionTitled(view, QStringLiteral("编号")));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(idx).center());
}

void clickHeading(Tcaozuorenyuan *w, const QString &title)
{
    QHeaderView *h = w->operatorGrid->view()->horizontalHeader();
    const int section = sectionTitled(w->operatorGrid->view(), title);
    // The click lands in the middle of the section. Each click on a heading changes the sort, so
    // two clicks give descending order.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2));
}

bool startQuietly(TestEnv &env, const QString &op = QStringLiteral("0001"), const QString &pw = QString())
{
    // The shop name is written before the start, so the start finds it set. The defaults log in as
    // 0001 with an empty password.
    salon::writeSetting(QStringLiteral("店铺名称"), QStringLiteral("测试店"));
    return env.start(op, pw);
}

} // namespace

// Each slot builds its own TestEnv, so no slot sees another's data.
class TestOperators : public QObject {
    Q_OBJECT
private slots:
    void addNumbersRowsAboveTheLargest();
    void addRefusalsInOrder_data();
    void addRefusalsInOrder();
    void addToggleAndEnterKeys();
    void modifyWithoutChangesKeepsPassword();
    void modifyNewPasswordAndRefusals();
    void modifyFromEmptyList();
    void failingSaveWritesNothing();
    void failingModifyOrDeleteChangesNothing();
    void modifyOfAnOperatorDeletedMeanwhile();
    void listShowsNoPasswordsAndFollowsSelection();
    void listOpensAddAndModify();
    void deleteTakesTheRowSeenInASortedList();
};

void TestOperators::addNumbersRowsAboveTheLargest()
{
    TestEnv env;
    QVERIFY(startQuietly(env));
    // With 40 as the largest xuhao, a new row gets 40 plus its box number: box 1 gives 41 and box
    // 3 gives 43, as checked below.
    env.exec(QStringLiteral("insert into 权限清单(xuhao,bianhao,quanxianming) values(40,'0009','前台营业')"));
    // Rows left under the number from earlier go.
    env.exec(QStringLiteral("insert into 权限清单(xuhao,bianhao,quanxianming) values(7,'0005','会员充值')"));
    Txinzengcaozuorenyuan *w = openAddWindow();
    QVERIFY(w);
    QCOMPARE(w->parentWidget()->windowTitle(), QStringLiteral("新增操作人员"));
    QCOMPARE(w->parentWidget()->pos().x(), 150);
    // The spaces around the number are dropped, since the queries below find the operator under
    // '0005'.
    fillAdd(w, QStringLiteral(" 0005 "), QStringLiteral("小李"), QStringLiteral("Pw5"), QStringLiteral("Pw5"));
    w->findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->setChecked(true);
    w->findChild<QCheckBox *>(QStringLiteral("CheckBox3"))->setChecked(true);
    w->saveButton->click();
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("新增操作人员成功！")});
    QCOMPARE(permissionRows(env, QStringLiteral("0005")),
             (QStringList{QStringLiteral("41|0005|操作人员及权限设置"), QStringLiteral("43|0005|服务项目-价格设置")}));
    const QString stored = env.scalar(QStringLiteral("select 密码 from 操作员 where 操作员='0005'")).toString();
    // The password typed as Pw5 is accepted as pw5, so password checks ignore case. The stored
    // value must not hold the typed text.
    QVERIFY(salon::verifyPassword(QStringLiteral("pw5"), stored));
    QVERIFY(!stored.contains(QStringLiteral("Pw5")));
    QCOMPARE(env.scalar(QStringLiteral("select 姓名 from 操作员 where 操作员='0005'")).toString(), QStringLiteral("小李"));
    // The window is left empty for the next operator.
    QVERIFY(w->numberEdit->text().isEmpty() && w->passwordEdit->text().isEmpty());
    QVERIFY(!w->findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->isChecked());

    // An operator with no box ticked gets no permission row; an empty password logs in empty.
    fillAdd(w, QStringLiteral("0006"), QString(), QString(), QString());
    w->saveButton->click();
    QVERIFY(permissionRows(env, QStringLiteral("0006")).isEmpty());
    QVERIFY(salon::verifyPassword(QString(),
                                  env.scalar(QStringLiteral("select 密码 from 操作员 where 操作员='0006'")).toString()));

    // The boxes, CheckBox1 to CheckBox33, carry the permission names as the login reads them.
    const QStringList captions = {
        QStringLiteral("操作人员及权限设置"), QStringLiteral("业务员档案设置"),   QStringLiteral("服务项目-价格设置"),
        QStringLiteral("小票打印设置"),       QStringLiteral("数据备份"),         QStringLiteral("数据恢复"),
        QStringLiteral("数据初始化"),         QStringLiteral("会员类型设置"),     QStringLiteral("新增会员"),
        QStringLiteral("会员档案管理"),       QStringLiteral("会员充值"),         QStringLiteral("会员卡挂失(换卡)"),
        QStringLiteral("会员密码修改"),       QStringLiteral("前台营业"),         QStringLiteral("欠款结账"),
        QStringLiteral("商品入库"),           QStringLiteral("商品销售"),         QStringLiteral("商品库存查询"),
        QStringLiteral("商品入库记录查询"),   QStringLiteral("商品销售记录查询"), QStringLiteral("原料进货"),
        QStringLiteral("原料支出"),           QStringLiteral("原料库存查询"),     QStringLiteral("原料进货历史记录"),
        QStringLiteral("原料支出历史记录"),   QStringLiteral("操作人员收款报表"), QStringLiteral("前台营业记录查询"),
        QStringLiteral("业务一览"),           QStringLiteral("业务员业绩汇总"),   QStringLiteral("会员充值历史记录"),
        QStringLiteral("会员卡刷卡记录"),     QStringLiteral("全部挂失历史记录"), QStringLiteral("积分兑换(兑换记录查询)"),
    };
    QStringList shown;
    // The order of the boxes matters: box k's caption is the k-th entry, which the box numbers in
    // the other tests rely on.
    for (int k = 1; k <= 33; ++k)
        shown << w->findChild<QCheckBox *>(QStringLiteral("CheckBox%1").arg(k))->text();
    QCOMPARE(shown, captions);
}

void TestOperators::addRefusalsInOrder_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("pw2");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("numberCleared");
    // Each case also breaks every later test, to show the order.
    QTest::newRow("empty") << QStringLiteral("   ") << QStringLiteral("other") << QStringLiteral("编号不能为空！") << true;
    QTest::newRow("administrator") << QStringLiteral(" 0001 ") << QStringLiteral("other")
                                   << QStringLiteral("0001编号为系统管理员专用编号，请选用其他编号！") << true;
    // The trailing space is dropped before the check, so this still matches the existing 0002.
    QTest::newRow("taken") << QStringLiteral("0002 ") << QStringLiteral("other") << QStringLiteral("此编号已经存在！")
                           << true;
    QTest::newRow("passwords differ") << QStringLiteral("0003") << QStringLiteral("other")
                                      << QStringLiteral("两次密码不一致！") << false;
}

// Each refusal shows exactly one message, titled 提示 with an error icon. Both tables stay as they
// were, and the name and the ticked box survive.
void TestOperators::addRefusalsInOrder()
{
    QFETCH(QString, number);
    QFETCH(QString, pw2);
    QFETCH(QString, message);
    QFETCH(bool, numberCleared);
    TestEnv env;
    // 0002 exists so that the taken case has a number to collide with.
    env.addOperator(QStringLiteral("0002"), QStringLiteral("小王"), QStringLiteral("pw"), {QStringLiteral("前台营业")});
    QVERIFY(startQuietly(env));
    const QStringList ops = operatorRows(env);
    const QStringList perms = permissionRows(env);
    Txinzengcaozuorenyuan *w = openAddWindow();
    fillAdd(w, number, QStringLiteral("名字"), QStringLiteral("pw"), pw2);
    w->findChild<QCheckBox *>(QStringLiteral("CheckBox14"))->setChecked(true);
    w->saveButton->click();
    QCOMPARE(env.dlg.texts(), QStringList{message});
    QCOMPARE(env.dlg.shown.first().title, QStringLiteral("提示"));
    QCOMPARE(env.dlg.shown.first().icon, salon::MsgIcon::Error);
    QCOMPARE(operatorRows(env), ops);
    QCOMPARE(permissionRows(env), perms);
    QCOMPARE(w->numberEdit->text().isEmpty(), numberCleared);
    QCOMPARE(w->passwordEdit->text().isEmpty(), !numberCleared);
    QCOMPARE(w->repeatEdit->text().isEmpty(), !numberCleared);
    QCOMPARE(w->nameEdit->text(), QStringLiteral("名字"));
    QVERIFY(w->findChild<QCheckBox *>(QStringLiteral("CheckBox14"))->isChecked());
}

void TestOperators::addToggleAndEnterKeys()
{
    TestEnv env;
    QVERIFY(startQuietly(env));
    Txinzengcaozuorenyuan *w = openAddWindow();
    QCOMPARE(w->selectAllButton->text(), QStringLiteral("全选"));
    w->selectAllButton->click();
    QCOMPARE(w->selectAllButton->text(), QStringLiteral("全不选"));
    for (QCheckBox *b : w->permissionBoxes->boxes)
        QVERIFY(b->isChecked());
    fillAdd(w, QStringLiteral("0007"), QStringLiteral("全能"), QString(), QString());
    w->saveButton->click();
    // One permission row per box: all 33 ticked gives 33 rows.
    QCOMPARE(permissionRows(env, QStringLiteral("0007")).size(), 33);
    // Cleared boxes, but the caption keeps its state.
    for (QCheckBox *b : w->permissionBoxes->boxes)
        QVERIFY(!b->isChecked());
    QCOMPARE(w->selectAllButton->text(), QStringLiteral("全不选"));
    // The caption still reads 全不选, so the click clears all boxes even though only one is ticked.
    // The click follows the caption, not the boxes.
    w->permissionBoxes->boxes[4]->setChecked(true);
    w->selectAllButton->click();
    QCOMPARE(w->selectAllButton->text(), QStringLiteral("全选"));
    for (QCheckBox *b : w->permissionBoxes->boxes)
        QVERIFY(!b->isChecked());

    // Enter walks 编号 → 姓名 → 密码 → 重复密码 → 保存 without saving.
    w->numberEdit->setFocus();
    QList<QWidget *> path;
    for (int i = 0; i < 4; ++i) {
        // focusWidget is read through MAIN after each key, so the path records where Enter moved
        // the focus.
        QTest::keyClick(MAIN->focusWidget(), Qt::Key_Return);
        path << MAIN->focusWidget();
    }
    QCOMPARE(path, (QList<QWidget *>{w->nameEdit, w->passwordEdit, w->repeatEdit, w->saveButton}));
    // Only the earlier save's message appears: Enter on the repeat field moves focus to 保存 without
    // clicking it.
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("新增操作人员成功！")});
}

void TestOperators::modifyWithoutChangesKeepsPassword()
{
    TestEnv env;
    env.addOperator(QStringLiteral("0002"), QStringLiteral("小王"), QStringLiteral("pw"),
                    {QStringLiteral("前台营业"), QStringLiteral("会员充值")});
    // 0003's rows serve to check that modifying 0002 leaves every other operator's rows alone.
    env.addOperator(QStringLiteral("0003"), QStringLiteral("小张"), QStringLiteral("zz"), {QStringLiteral("商品销售")});
    QVERIFY(startQuietly(env));
    const QString hash = env.scalar(QStringLiteral("select 密码 from 操作员 where 操作员='0002'")).toString();
    const QStringList others = permissionRows(env, QStringLiteral("0003"));

    bool shownEmpty = false;
    QString name;
    QList<int> ticked;
    whenModal([&](QWidget *m) {
        auto *d = qobject_cast<Txiugaicaozuoyuan *>(m);
        if (!d)
            return;
        // The dialog opens with both password fields empty and the number read-only. Saving with
        // them empty keeps the stored hash, as checked below.
        shownEmpty = d->passwordEdit->text().isEmpty() && d->repeatEdit->text().isEmpty() && d->numberEdit->isReadOnly();
        name = d->nameEdit->text();
        for (int k = 0; k < 33; ++k)
            if (d->permissionBoxes->boxes[k]->isChecked())
                ticked << k + 1;
        // Saving accepts the dialog, so exec returns Accepted.
        d->saveButton->click();
    });
    // Set before exec, and the fields the handler sees are loaded from it.
    xiugaicaozuoyuan->EditedOperatorNo = QStringLiteral("0002");
    QCOMPARE(xiugaicaozuoyuan->exec(), int(QDialog::Accepted));
    QVERIFY(modalQueueEmpty());
    QVERIFY(shownEmpty);
    QCOMPARE(name, QStringLiteral("小王"));
    // 会员充值 is the 11th caption and 前台营业 the 14th, so those boxes come up ticked.
    QCOMPARE(ticked, (QList<int>{11, 14}));
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("修改操作人员成功！请牢记编号和密码！")});
    QCOMPARE(env.scalar(QStringLiteral("select 密码 from 操作员 where 操作员='0002'")).toString(), hash);
    // Same names under new numbers above the largest before (3): box 11 → 14, box 14 → 17.
    QCOMPARE(permissionRows(env, QStringLiteral("0002")),
             (QStringList{QStringLiteral("14|0002|会员充值"), QStringLiteral("17|0002|前台营业")}));
    QCOMPARE(permissionRows(env, QStringLiteral("0003")), others);
}

void TestOperators::modifyNewPasswordAndRefusals()
{
    TestEnv env;
    env.addOperator(QStringLiteral("0002"), QStringLiteral("小王"), QStringLiteral("pw"), {QStringLiteral("前台营业")});
    QVERIFY(startQuietly(env));
    const QString hash = env.scalar(QStringLiteral("select 密码 from 操作员 where 操作员='0002'")).toString();
    bool keptOpen = false;
    whenModal([&](QWidget *m) {
        auto *d = qobject_cast<Txiugaicaozuoyuan *>(m);
        if (!d)
            return;
        d->nameEdit->setText(QStringLiteral("王五"));
        d->passwordEdit->setText(QStringLiteral("new"));
        d->saveButton->click(); // confirmation empty: refused
        // A refused save keeps the dialog open, clears the password fields and keeps the edited
        // name.
        keptOpen = d->isVisible() && d->passwordEdit->text().isEmpty() && d->nameEdit->text() == QStringLiteral("王五");
        d->passwordEdit->setText(QStringLiteral("new"));
        d->repeatEdit->setText(QStringLiteral("new"));
        d->selectAllButton->click(); // tick all
        d->saveButton->click();
    });
    xiugaicaozuoyuan->EditedOperatorNo = QStringLiteral("0002");
    xiugaicaozuoyuan->exec();
    QVERIFY(keptOpen);
    QCOMPARE(env.dlg.texts(), (QStringList{QStringLiteral("两次密码不一致！"),
                                           QStringLiteral("修改操作人员成功！请牢记编号和密码！")}));
    QCOMPARE(env.scalar(QStringLiteral("select 姓名 from 操作员 where 操作员='0002'")).toString(), QStringLiteral("王五"));
    const QString now = env.scalar(QStringLiteral("select 密码 from 操作员 where 操作员='0002'")).toString();
    QVERIFY(now != hash);
    // Saved as new and accepted as NEW: case is ignored here too.
    QVERIFY(salon::verifyPassword(QStringLiteral("NEW"), now));
    QCOMPARE(permissionRows(env, QStringLiteral("0002")).size(), 33);
    // The administrator plus 0002: modifying adds no operator row.
    QCOMPARE(env.count(QStringLiteral("操作员")), 2);
}

void TestOperators::modifyFromEmptyList()
{
    TestEnv env;
    QVERIFY(startQuietly(env));
    bool empty = false;
    whenModal([&](QWidget *m) {
        auto *d = qobject_cast<Txiugaicaozuoyuan *>(m);
        if (!d)
            return;
        empty = d->numberEdit->text().isEmpty() && d->nameEdit->text().isEmpty();
        for (QCheckBox *b : d->permissionBoxes->boxes)
            empty = empty && !b->isChecked();
        d->saveButton->click();
        // The refused save leaves the dialog open, so the close button ends the exec.
        d->closeButton->click();
    });
    xiugaicaozuoyuan->EditedOperatorNo = QString();
    xiugaicaozuoyuan->exec();
    QVERIFY(empty);
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("编号不能为空！")});
    // The fresh environment starts with no permission rows, so 0 shows that the refused save wrote
    // none.
    QCOMPARE(env.count(QStringLiteral("权限清单")), 0);
}

void TestOperators::failingSaveWritesNothing()
{
    TestEnv env;
    QVERIFY(startQuietly(env));
    // A largest xuhao that is not a whole number stops the save inside its transaction.
    env.exec(QStringLiteral("insert into 权限清单(xuhao,bianhao,quanxianming) values('abc','0009','前台营业')"));
    Txinzengcaozuorenyuan *w = openAddWindow();
    fillAdd(w, QStringLiteral("0005"), QStringLiteral("小李"), QString(), QString());
    w->permissionBoxes->boxes[0]->setChecked(true);
    w->saveButton->click();
    // Exactly one message, naming the bad value, and no success message.
    QCOMPARE(env.dlg.shown.size(), 1);
    QVERIFY(env.dlg.shown.first().text.contains(QStringLiteral("abc")));
    // Only the administrator is left, so the operator row was rolled back with the permission
    // rows.
    QCOMPARE(env.count(QStringLiteral("操作员")), 1);
    QCOMPARE(env.count(QStringLiteral("权限清单")), 1);
    // The number stays in the field so the operator can try again.
    QCOMPARE(w->numberEdit->text(), QStringLiteral("0005"));
}

void TestOperators::failingModifyOrDeleteChangesNothing()
{
    TestEnv env;
    env.addOperator(QStringLiteral("0002"), QStringLiteral("小王"), QStringLiteral("pw"), {QStringLiteral("前台营业")});
    QVERIFY(startQuietly(env));
    const QStringList operators = operatorRows(env);

    // The name is written first, then the permission rows fail: the name goes back too.
    env.exec(QStringLiteral("insert into 权限清单(xuhao,bianhao,quanxianming) values('abc','0009','前台营业')"));
    const QStringList permissions = permissionRows(env);
    whenModal([&](QWidget *m) {
        auto *d = qobject_cast<Txiugaicaozuoyuan *>(m);
        QVERIFY(d);
        d->nameEdit->setText(QStringLiteral("王五"));
        d->passwordEdit->setText(QStringLiteral("new"));
        d->repeatEdit->setText(QStringLiteral("new"));
        d->saveButton->click();
        d->closeButton->click();
    });
    xiugaicaozuoyuan->EditedOperatorNo = QStringLiteral("0002");
    xiugaicaozuoyuan->exec();
    QVERIFY(modalQueueEmpty());
    QCOMPARE(env.dlg.shown.size(), 1);
    QVERIFY(env.dlg.shown.first().text.contains(QStringLiteral("abc")));
    QCOMPARE(operatorRows(env), operators);
    QCOMPARE(permissionRows(env), permissions);
    // 0002's 前台营业 row plus the inserted 'abc' row.
    QCOMPARE(permissions.size(), 2);

    // The permission rows go first, then the operator row fails: the rows come back.
    env.exec(QStringLiteral("delete from 权限清单 where xuhao='abc'"));
    // The trigger makes any delete from 操作员 abort with its own message. The delete removes
    // permission rows first, so their return shows the rollback.
    env.exec(QStringLiteral("create trigger keep before delete on 操作员 begin select raise(abort, '操作员被锁定'); end"));
    env.dlg.clear();
    Tcaozuorenyuan *w = openList();
    // The list selects its first operator when it opens.
    QCOMPARE(w->selectedOperator(), QStringLiteral("0002"));
    // The queued true answers the delete confirmation.
    env.dlg.answers << true;
    w->deleteButton->click();
    QVERIFY(env.dlg.shown.last().text.contains(QStringLiteral("操作员被锁定")));
    QVERIFY(!env.dlg.saw(QStringLiteral("删除操作人员成功！")));
    QCOMPARE(operatorRows(env), operators);
    // With the 'abc' row gone beforehand, only 0002's own rows must remain.
    QCOMPARE(permissionRows(env), permissions.filter(QStringLiteral("|0002|")));
}

void TestOperators::modifyOfAnOperatorDeletedMeanwhile()
{
    TestEnv env;
    env.addOperator(QStringLiteral("0002"), QStringLiteral("小王"), QStringLiteral("pw"), {QStringLiteral("前台营业")});
    QVERIFY(startQuietly(env));
    bool stayedOpen = false;
    whenModal([&](QWidget *m) {
        auto *d = qobject_cast<Txiugaicaozuoyuan *>(m);
        QVERIFY(d);
        // Another window deletes the operator while this dialog is open.
        env.exec(QStringLiteral("delete from 权限清单 where bianhao='0002'"));
        env.exec(QStringLiteral("delete from 操作员 where 操作员='0002'"));
        d->permissionBoxes->boxes[0]->setChecked(true);
        // Saving after the deletion is refused with the not-found message, keeps the dialog open
        // and writes no permission row.
        d->saveButton->click();
        stayedOpen = d->isVisible();
        d->closeButton->click();
    });
    xiugaicaozuoyuan->EditedOperatorNo = QStringLiteral("0002");
    xiugaicaozuoyuan->exec();
    QVERIFY(modalQueueEmpty());
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("编号为0002的操作人员已不存在！")});
    QVERIFY(stayedOpen);
    // Only the administrator remains: the save does not recreate 0002.
    QCOMPARE(env.count(QStringLiteral("操作员")), 1);
    QCOMPARE(env.count(QStringLiteral("权限清单")), 0);
}

void TestOperators::listShowsNoPasswordsAndFollowsSelection()
{
    TestEnv env;
    env.addOperator(QStringLiteral("0002"), QStringLiteral("小王"), QStringLiteral("pw2"), {QStringLiteral("前台营业")});
    env.addOperator(QStringLiteral("0003"), QStringLiteral("小张"), QStringLiteral("pw3"),
                    {QStringLiteral("会员充值"), QStringLiteral("全部挂失历史记录")});
    QVERIFY(startQuietly(env));
    Tcaozuorenyuan *w = openList();
    QVERIFY(w);
    QCOMPARE(w->parentWidget()->windowTitle(), QStringLiteral("操作人员设置"));
    // The list opens at x 220.
    QCOMPARE(w->parentWidget()->pos().x(), 220);
    const salon::GridTable shown = w->operatorGrid->exportTable();
    // Only these two headings are exported, so no password column is shown.
    QCOMPARE(shown.headings, (QStringList{QStringLiteral("编号"), QStringLiteral("操作员")}));
    QCOMPARE(shown.rows.size(), 2); // never the administrator
    for (const QVariantList &row : shown.rows)
        for (const QVariant &v : row)
            QVERIFY(!v.toString().contains(QLatin1Char('$')));
    QCOMPARE(w->selectedOperator(), QStringLiteral("0002"));
    // 0002's 前台营业 is box 14.
    QCOMPARE(tickedBoxes(w), QList<int>{14});
    clickRow(w, 1);
    QCOMPARE(w->selectedOperator(), QStringLiteral("0003"));
    // 会员充值 is box 11 and 全部挂失历史记录 box 32.
    QCOMPARE(tickedBoxes(w), (QList<int>{11, 32}));
    // Ticking boxes here stores nothing.
    w->permissionBoxes->boxes[0]->setChecked(true);
    w->close();
    QTRY_VERIFY(MAIN->mdiArea->subWindowList().isEmpty());
    // Still the three rows from the start: 0002's one and 0003's two.
    QCOMPARE(env.count(QStringLiteral("权限清单")), 3);

    // With only the administrator the list is empty and so are the boxes.
    env.exec(QStringLiteral("delete from 操作员 where 操作员<>'0001'"));
    w = openList();
    QCOMPARE(w->operatorGrid->rowCount(), 0);
    QVERIFY(w->selectedOperator().isEmpty());
    QVERIFY(tickedBoxes(w).isEmpty());
    env.dlg.clear();
    env.dlg.answers << true;
    w->deleteButton->click();
    // The confirmation, answered by the queued true, then an error. The administrator stays.
    QCOMPARE(env.dlg.shown.size(), 2);
    QCOMPARE(env.dlg.shown.last().icon, salon::MsgIcon::Error);
    QCOMPARE(env.count(QStringLiteral("操作员")), 1);
}

void TestOperators::listOpensAddAndModify()
{
    TestEnv env;
    env.addOperator(QStringLiteral("0002"), QStringLiteral("小王"), QStringLiteral("pw"), {QStringLiteral("前台营业")});
    QVERIFY(startQuietly(env));
    Tcaozuorenyuan *w = openList();
    w->addButton->click();
    auto *add = MAIN->findChild<Txinzengcaozuorenyuan *>();
    QVERIFY(add);
    QCOMPARE(add->parentWidget()->windowTitle(), QStringLiteral("新增操作人员"));
    fillAdd(add, QStringLiteral("0003"), QStringLiteral("小张"), QString(), QString());
    add->saveButton->click();
    // The list refreshes as soon as the add window saves.
    QCOMPARE(w->operatorGrid->rowCount(), 2); // the list shows the new operator at once
    QVERIFY(MAIN->findChild<Tcaozuorenyuan *>());

    clickRow(w, 0);
    QString handed;
    whenModal([&](QWidget *m) {
        auto *d = qobject_cast<Txiugaicaozuoyuan *>(m);
        if (!d)
            return;
        handed = d->numberEdit->text();
        // boxes[16] is box 17.
        d->permissionBoxes->boxes[16]->setChecked(true); // 商品销售
        d->saveButton->click();
    });
    w->editButton->click();
    QCOMPARE(handed, QStringLiteral("0002"));
    // After the dialog saves, the list refreshes the ticked boxes of the selected operator.
    QCOMPARE(tickedBoxes(w), (QList<int>{14, 17}));
}

void TestOperators::deleteTakesTheRowSeenInASortedList()
{
    TestEnv env;
    for (const char *no : {"0002", "0003", "0004"})
        env.addOperator(QLatin1String(no), QStringLiteral("某人"), QString(),
                        {QStringLiteral("前台营业"), QStringLiteral("商品销售")});
    // 0003 then keeps only 商品销售, so its boxes differ from the others'.
    env.exec(QStringLiteral("delete from 权限清单 where bianhao='0003' and quanxianming='前台营业'"));
    QVERIFY(startQuietly(env));
    Tcaozuorenyuan *w = openList();
    clickHeading(w, QStringLiteral("编号"));
    clickHeading(w, QStringLiteral("编号")); // descending: 0004, 0003, 0002
    // modelRow maps the first row as shown to its row in the model, where 0004 is the last read.
    QCOMPARE(w->operatorGrid->value(w->operatorGrid->modelRow(0), QStringLiteral("操作员")).toString(),
             QStringLiteral("0004"));
    // The first row shown is the last row read.
    clickRow(w, 0);
    QCOMPARE(w->selectedOperator(), QStringLiteral("0004"));

    // A false answer cancels the delete: the administrator and the three operators stay.
    env.dlg.answers << false;
    w->deleteButton->click();
    QCOMPARE(env.count(QStringLiteral("操作员")), 4);

    env.dlg.answers << true;
    w->deleteButton->click();
    // The first text is the cancelled confirmation, so mid(1) holds the second confirmation and
    // the success.
    QCOMPARE(env.dlg.texts().mid(1), (QStringList{QStringLiteral("确实删除记录？该操作不可恢复！"),
                                                  QStringLiteral("删除操作人员成功！")}));
    // shown[1] is the second confirmation.
    QCOMPARE(env.dlg.shown[1].title, QStringLiteral("删除记录"));
    QCOMPARE(env.scalar(QStringLiteral("select group_concat(操作员) from (select 操作员 from 操作员 order by 1)")).toString(),
             QStringLiteral("0001,0002,0003"));
    QCOMPARE(env.scalar(QStringLiteral("select count(*) from 权限清单 where bianhao='0004'")).toInt(), 0);
    // 0002's two rows and 0003's one row.
    QCOMPARE(env.count(QStringLiteral("权限清单")), 3);
    // The first row as shown is selected again, with its boxes.
    QCOMPARE(w->operatorGrid->rowCount(), 2);
    // After the delete, the first row as shown is 0003, which has only box 17.
    QCOMPARE(w->selectedOperator(), QStringLiteral("0003"));
    QCOMPARE(tickedBoxes(w), QList<int>{17});
}

QTEST_MAIN(TestOperators)
#include "tst_operators.moc"
