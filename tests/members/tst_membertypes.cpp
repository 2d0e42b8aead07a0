// Member types: the list, the new-type and edit dialogs, driven as an operator would.
#include "data/dm1frm.h"
#include "app/mainfrm.h"
#include "common/datagrid.h"
#include "members/kaleibiexiugaifrm.h"
#include "members/leibiefrm.h"
#include "members/xinleibiefrm.h"
#include "testenv.h"
#include "windowfixture.h"

#include <QApplication>
#include <QTableView>
#include <QtTest>

// Qt Test cases for the member-type list (Tleibie), the new-type dialog (Txinleibie) and the edit
// dialog. Each case builds its own TestEnv, so the database starts out empty and is seeded only
// through addType and addMember. Message boxes are recorded in env.dlg rather than shown, so the
// tests read their title, text and icon, and queue yes/no answers.
class TestMemberTypes : public QObject {
    Q_OBJECT
private slots:
    // One row per save attempt; a row with an empty message column is expected to be saved.
    void saveRules_data();
    void saveRules();
    void nameTestOnLeaving();
    void addThroughMenuAndList();
    void changeDiscounts();
    void changeRefusals();
    void deletion();
};

namespace {

// The refusal shown when an existing name is caught on leaving the name field. It differs in
// wording from kSaveDupText, so a test can tell which of the two checks fired.
const QString kExitText = QStringLiteral("该会员类型名称已经存在！请重新设定一个新的会员类型名称！");
const QString kSaveDupText = QStringLiteral("该会员类型已经存在！请重新设定一个新的会员类型名称！");
const QString kServiceText = QStringLiteral("服务折扣必须大于0或者小于等于10！");
const QString kGoodsText = QStringLiteral("商品折扣必须大于0或者小于等于10！");

// Inserts a row straight into 会员类型 without going through a dialog. The positional values are name,
// service discount and goods discount.
void addType(TestEnv &env, const QString &name, double s, double g)
{
    env.exec(QStringLiteral("insert into 会员类型 values (?, ?, ?)"), {name, s, g});
}

} // namespace

void TestMemberTypes::saveRules_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("goods");
    QTest::addColumn<QString>("message");  // empty: saved
    QTest::addColumn<QString>("focus");    // objectName of the field that gets the focus

    // The name is checked before either discount, so an empty name is refused even though both
    // discounts here are valid.
    QTest::newRow("empty name") << "" << "10" << "10" << "会员类型名称不能为空！" << "Edit1";
    QTest::newRow("existing name") << "普通卡" << "10" << "10" << kSaveDupText << "Edit1";
    QTest::newRow("service 0") << "金卡" << "0" << "10" << kServiceText << "ComboBox1";
    QTest::newRow("service -1") << "金卡" << "-1" << "10" << kServiceText << "ComboBox1";
    QTest::newRow("service 10.5") << "金卡" << "10.5" << "10" << kServiceText << "ComboBox1";
    QTest::newRow("service not a number") << "金卡" << "八折" << "10" << "“八折”不是有效的数字" << "ComboBox1";
    // Both discounts are out of range, but only the service message appears. The service discount
    // is checked first, and checking stops at the first refusal.
    QTest::newRow("service bad before goods") << "金卡" << "11" << "0" << kServiceText << "ComboBox1";
    QTest::newRow("goods 0") << "金卡" << "10" << "0" << kGoodsText << "ComboBox2";
    QTest::newRow("goods 10.5") << "金卡" << "9" << "10.5" << kGoodsText << "ComboBox2";
    // An empty goods discount fails to parse as a number, so the message quotes the empty text; it
    // is not the range message.
    QTest::newRow("goods empty") << "金卡" << "9" << "" << "“”不是有效的数字" << "ComboBox2";
    // Together with the rejected 0 and 10.5 rows, this row pins the accepted range to above 0 and
    // up to 10, with both ends tested.
    QTest::newRow("0.5 and 10") << "金卡" << "0.5" << "10" << "" << "Edit1";
    QTest::newRow("10 and 0.5, typed form") << "金卡" << "10" << " 0.50" << "" << "Edit1";
    QTest::newRow("quote in the name") << "VIP'卡" << "8.5" << "9" << "" << "Edit1";
}

void TestMemberTypes::saveRules()
{
    QFETCH(QString, name);
    QFETCH(QString, service);
    QFETCH(QString, goods);
    QFETCH(QString, message);
    QFETCH(QString, focus);

    TestEnv env;
    QVERIFY(env.connect());
    // 普通卡 is the only existing type, so the table holds 1 row after a refused save and 2 after a
    // successful one.
    addType(env, QStringLiteral("普通卡"), 10, 10);
    Txinleibie d;
    QSignalSpy added(&d, &Txinleibie::memberTypeAdded);
    activate(&d);
    d.nameEdit->setText(name);
    d.serviceDiscountBox->setEditText(service);
    d.goodsDiscountBox->setEditText(goods);
    // Calling saveMemberType directly skips the check made on leaving the name field. That is why
    // the existing-name row expects kSaveDupText and not kExitText.
    d.saveMemberType();

    // Exactly one message is expected whether the save succeeds or is refused.
    QCOMPARE(env.dlg.shown.size(), 1);
    const ShownMessage &m = env.dlg.shown.first();
    QCOMPARE(m.title, QStringLiteral("提示"));
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    if (message.isEmpty()) {
        QCOMPARE(m.text, QStringLiteral("新增会员类型成功！"));
        QCOMPARE(m.icon, salon::MsgIcon::Information);
        QCOMPARE(env.count(QStringLiteral("会员类型")), 2);
        QCOMPARE(env.scalar(QStringLiteral("select 服务折扣 from 会员类型 where 会员类型=?"), {name}).toDouble(),
                 service.toDouble());
        QCOMPARE(env.scalar(QStringLiteral("select 商品折扣 from 会员类型 where 会员类型=?"), {name}).toDouble(),
                 goods.trimmed().toDouble());
        // Ready for the next type, and the saved type reported to whoever opened the dialog.
        QCOMPARE(d.nameEdit->text(), QString());
        QCOMPARE(d.serviceDiscountBox->currentText(), QStringLiteral("10"));
        QCOMPARE(d.goodsDiscountBox->currentText(), QStringLiteral("10"));
        QCOMPARE(added.size(), 1);
    } else {
        QCOMPARE(m.text, message);
        QCOMPARE(m.icon, salon::MsgIcon::Error);
        QCOMPARE(env.count(QStringLiteral("会员类型")), 1);
        QCOMPARE(added.size(), 0);
        // A duplicate name is also cleared from the field. The other refusals leave the fields as
        // the row set them.
        if (message == kSaveDupText)
            QCOMPARE(d.nameEdit->text(), QString());
    }
}

void TestMemberTypes::nameTestOnLeaving()
{
    TestEnv env;
    QVERIFY(env.connect());
    addType(env, QStringLiteral("普通卡"), 10, 10);
    Txinleibie d;
    activate(&d);
    // The new-type dialog opens with the focus on the name field, and its service box holds 20
    // entries whose last one, at index 19, is 0.5.
    QCOMPARE(QApplication::focusWidget(), d.nameEdit);
    QCOMPARE(d.serviceDiscountBox->count(), 20);
    QCOMPARE(d.serviceDiscountBox->itemText(19), QStringLiteral("0.5"));

    // A new name: Enter moves on through the fields without a word.
    d.nameEdit->insert(QStringLiteral("银卡"));
    // With a new name, Return moves the focus field by field down to the save button. No message
    // is shown and nothing is saved on the way.
    QTest::keyClick(d.nameEdit, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), d.serviceDiscountBox);
    QTest::keyClick(d.serviceDiscountBox, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), d.goodsDiscountBox);
    QTest::keyClick(d.goodsDiscountBox, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), d.saveButton);
    QVERIFY(env.dlg.shown.isEmpty());
    QCOMPARE(env.count(QStringLiteral("会员类型")), 1);
    // Choosing an item from a list moves on as well.
    d.serviceDiscountBox->setFocus();
    // Emitting activated stands in for picking a list entry; the focus moves to the next field, as
    // it does for Return.
    emit d.serviceDiscountBox->activated(3);
    QCOMPARE(QApplication::focusWidget(), d.goodsDiscountBox);
    emit d.goodsDiscountBox->activated(1);
    QCOMPARE(QApplication::focusWidget(), d.saveButton);

    // An existing name is refused on leaving the field, with its own text.
    d.nameEdit->setFocus();
    d.nameEdit->setText(QStringLiteral("普通卡"));
    QTest::keyClick(d.nameEdit, Qt::Key_Return);
    // Only the leave-field text appears. The field is then emptied and keeps the focus so that a
    // new name can be typed.
    QCOMPARE(env.dlg.texts(), QStringList{kExitText});
    QCOMPARE(env.dlg.shown.first().icon, salon::MsgIcon::Error);
    QCOMPARE(d.nameEdit->text(), QString());
    QCOMPARE(QApplication::focusWidget(), d.nameEdit);

    // Clicking 保存 leaves the field first: refused there, then the save finds the name empty.
    env.dlg.clear();
    d.nameEdit->setText(QStringLiteral("普通卡"));
    // The click takes the focus off the name field first. The leave-field check refuses and clears
    // the name, then the save sees an empty name, which gives the two messages in this order.
    QTest::mouseClick(d.saveButton, Qt::LeftButton);
    QCOMPARE(env.dlg.texts(), (QStringList{kExitText, QStringLiteral("会员类型名称不能为空！")}));
    QCOMPARE(env.count(QStringLiteral("会员类型")), 1);

    // Showing the dialog again starts empty with both discounts at 10.
    d.serviceDiscountBox->setEditText(QStringLiteral("3"));
    // After being hidden and shown again, the dialog drops the edited service value "3" and starts
    // again from 10 with the name focused.
    d.hide();
    env.dlg.clear();
    activate(&d);
    QVERIFY(env.dlg.shown.isEmpty());
    QCOMPARE(d.serviceDiscountBox->currentText(), QStringLiteral("10"));
    QCOMPARE(QApplication::focusWidget(), d.nameEdit);
}

void TestMemberTypes::addThroughMenuAndList()
{
    TestEnv env;
    // start is used, unlike connect, where the shared dialog instances and MAIN are needed. The
    // next line checks that both dialog instances exist.
    QVERIFY(env.start());
    QVERIFY(xinleibie && kaleibiexiugai);
    int rowsAfterSave = -1;
    QString listCaption, dialogCaption;
    Tleibie *list = nullptr;
    // 新增 opens the new-type dialog from inside the list's own action.
    whenModal([&](QWidget *w) {
        list = qobject_cast<Tleibie *>(w);
        listCaption = w->windowTitle();
        if (list)
            list->addButton->click();
    });
    whenModal([&](QWidget *w) {
        dialogCaption = w->windowTitle();
        if (w != xinleibie)
            return;
        xinleibie->nameEdit->setText(QStringLiteral("金卡"));
        xinleibie->serviceDiscountBox->setEditText(QStringLiteral("8.5"));
        xinleibie->goodsDiscountBox->setEditText(QStringLiteral("9"));
        xinleibie->saveMemberType();
        // The grid is read while the dialog is still open, to show that the list already holds the
        // saved type before the dialog closes.
        rowsAfterSave = list ? list->typeGrid->rowCount() : -1;
        xinleibie->closeButton->click();
    });
    // The third handler presses BitBtn4 in the next modal window. modalQueueEmpty below confirms
    // that all three handlers were used.
    whenModal([&](QWidget *w) { w->findChild<QPushButton *>(QStringLiteral("BitBtn4"))->click(); });
    MAIN->memberTypesItem->trigger();
    QVERIFY(modalQueueEmpty());
    QCOMPARE(listCaption, QStringLiteral("会员类型设置"));
    QCOMPARE(dialogCaption, QStringLiteral("新增会员类型"));
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("新增会员类型成功！")});
    QCOMPARE(rowsAfterSave, 1);
    // SQLite turns the stored REAL 9 into the text "9.0", so the joined string is "8.5/9.0".
    QCOMPARE(env.scalar(QStringLiteral("select 服务折扣 || '/' || 商品折扣 from 会员类型 where 会员类型='金卡'")).toString(),
             QStringLiteral("8.5/9.0"));
}

void TestMemberTypes::changeDiscounts()
{
    TestEnv env;
    QVERIFY(env.start());
    addType(env, QStringLiteral("普通卡"), 10, 10);
    addType(env, QStringLiteral("金卡"), 8.5, 9);
    addMember(env, {.card = QStringLiteral("001"), .serviceDiscount = 8.5, .goodsDiscount = 9,
                    .type = QStringLiteral("金卡")});
    Tleibie list;
    activate(&list);
    // The operator sorts the list and picks 金卡 as it is shown: first, though it was added second.
    list.typeGrid->sortBy(QStringLiteral("服务折扣"), Qt::AscendingOrder);
    list.typeGrid->view()->selectRow(0);
    QCOMPARE(list.typeGrid->currentValue(QStringLiteral("会员类型")).toString(), QStringLiteral("金卡"));
    QStringList filled;
    QWidget *focused = nullptr;
    bool readOnly = false;
    // Runs once the edit dialog is modal: it records what the dialog was filled with, then edits
    // and saves.
    whenModal([&](QWidget *) {
        filled = {kaleibiexiugai->nameEdit->text(), kaleibiexiugai->serviceDiscountBox->currentText(),
                  kaleibiexiugai->goodsDiscountBox->currentText()};
        focused = QApplication::focusWidget();
        readOnly = kaleibiexiugai->nameEdit->isReadOnly();
        kaleibiexiugai->serviceDiscountBox->setEditText(QStringLiteral("7"));
        QTest::keyClick(kaleibiexiugai->serviceDiscountBox, Qt::Key_Return);
        kaleibiexiugai->goodsDiscountBox->setEditText(QStringLiteral("7.5"));
        QTest::mouseClick(kaleibiexiugai->saveButton, Qt::LeftButton);
    });
    QTest::mouseClick(list.editButton, Qt::LeftButton);
    QVERIFY(modalQueueEmpty());
    QCOMPARE(filled, (QStringList{QStringLiteral("金卡"), QStringLiteral("8.5"), QStringLiteral("9")}));
    // The focus starts on the service discount because the name field is read-only in this dialog.
    QCOMPARE(focused, kaleibiexiugai->serviceDiscountBox);
    QVERIFY(readOnly);
    // A successful change closes the dialog.
    QVERIFY(!kaleibiexiugai->isVisible());
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("修改会员类型成功！")});
    QCOMPARE(env.scalar(QStringLiteral("select 服务折扣 || '/' || 商品折扣 from 会员类型 where 会员类型='金卡'")).toString(),
             QStringLiteral("7.0/7.5"));
    // Only the chosen type's row is updated.
    QCOMPARE(env.scalar(QStringLiteral("select 服务折扣 from 会员类型 where 会员类型='普通卡'")).toDouble(), 10.0);
    // The member keeps its own copies; the list shows the new values.
    QCOMPARE(env.scalar(QStringLiteral("select 服务折扣 || '/' || 商品折扣 from 会员信息")).toString(),
             QStringLiteral("8.5/9.0"));
    // The list is refreshed after the change, and the sorted selection still points at 金卡.
    QCOMPARE(list.typeGrid->currentValue(QStringLiteral("服务折扣")).toDouble(), 7.0);
}

void TestMemberTypes::changeRefusals()
{
    TestEnv env;
    QVERIFY(env.start());
    // An empty list: 修改 opens the dialog with an empty name, and 保存 refuses it.
    {
        Tleibie list;
        activate(&list);
        QString name = QStringLiteral("x");
        whenModal([&](QWidget *) {
            name = kaleibiexiugai->nameEdit->text();
            // saveChanges is called directly on the empty name, which gives the empty-name
            // refusal.
            kaleibiexiugai->saveChanges();
            kaleibiexiugai->closeButton->click();
        });
        list.editMemberType();
        QVERIFY(modalQueueEmpty());
        QCOMPARE(name, QString());
        QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("会员类型名称不能为空！")});
    }
    addType(env, QStringLiteral("金卡"), 8.5, 9);
    // Plain C strings keep the table compact. The message is converted with fromUtf8 because it
    // holds Chinese text, while the focus name is plain ASCII.
    struct Case {
        const char *service, *goods, *message, *focus;
    };
    const Case cases[] = {
        {"0", "9", "服务折扣必须大于0或者小于等于10！", "ComboBox1"},
        {"10.5", "9", "服务折扣必须大于0或者小于等于10！", "ComboBox1"},
        {"10", "-1", "商品折扣必须大于0或者小于等于10！", "ComboBox2"},
        {"10", "abc", "“abc”不是有效的数字", "ComboBox2"},
    };
    // A single activation serves every case, since each refusal leaves the dialog open; fill
    // resets all three fields before each attempt.
    activate(kaleibiexiugai);
    for (const Case &c : cases) {
        env.dlg.clear();
        kaleibiexiugai->fill(QStringLiteral("金卡"), QLatin1String(c.service), QLatin1String(c.goods));
        kaleibiexiugai->saveChanges();
        QCOMPARE(env.dlg.texts(), QStringList{QString::fromUtf8(c.message)});
        QCOMPARE(env.dlg.shown.first().icon, salon::MsgIcon::Error);
        QCOMPARE(QApplication::focusWidget()->objectName(), QLatin1String(c.focus));
        // A refused change keeps the dialog visible so that the operator can correct it.
        QVERIFY(kaleibiexiugai->isVisible());
    }
    // The type went away meanwhile: nothing is reported as changed.
    env.exec(QStringLiteral("delete from 会员类型"));
    env.dlg.clear();
    kaleibiexiugai->fill(QStringLiteral("金卡"), QStringLiteral("9"), QStringLiteral("9"));
    kaleibiexiugai->saveChanges();
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("该会员类型已经不存在！")});
    QCOMPARE(env.count(QStringLiteral("会员类型")), 0);
    kaleibiexiugai->hide();
}

void TestMemberTypes::deletion()
{
    TestEnv env;
    QVERIFY(env.start());
    {
        // Nothing listed: no question.
        Tleibie list;
        // Called on a list that was never shown and holds no rows: it returns without asking
        // anything.
        list.deleteChosenType();
        QVERIFY(env.dlg.shown.isEmpty());
    }
    addType(env, QStringLiteral("普通卡"), 10, 10);
    addType(env, QStringLiteral("金卡"), 8.5, 9);
    addMember(env, {.card = QStringLiteral("001"), .serviceDiscount = 8.5, .goodsDiscount = 9,
                    .type = QStringLiteral("金卡")});
    Tleibie list;
    activate(&list);
    // Unsorted, the rows follow insertion order, so row 1 is 金卡. This is the type left out of the
    // remaining list checked below.
    list.typeGrid->view()->selectRow(1);

    // The queued false declines the confirmation question, so the row count stays at 2.
    env.dlg.answers << false;
    QTest::mouseClick(list.deleteButton, Qt::LeftButton);
    QCOMPARE(env.dlg.shown.size(), 1);
    QCOMPARE(env.dlg.shown.first().title, QStringLiteral("删除提示"));
    QCOMPARE(env.dlg.shown.first().text, QStringLiteral("确实删除当前会员类型？该操作不可恢复！"));
    QCOMPARE(env.dlg.shown.first().icon, salon::MsgIcon::Question);
    QCOMPARE(env.count(QStringLiteral("会员类型")), 2);

    env.dlg.clear();
    // This time the question is confirmed, and the success message follows it with its own title
    // and icon.
    env.dlg.answers << true;
    QTest::mouseClick(list.deleteButton, Qt::LeftButton);
    QCOMPARE(env.dlg.texts(), (QStringList{QStringLiteral("确实删除当前会员类型？该操作不可恢复！"),
                                           QStringLiteral("删除当前会员类型成功！")}));
    QCOMPARE(env.dlg.shown.last().title, QStringLiteral("提示"));
    QCOMPARE(env.dlg.shown.last().icon, salon::MsgIcon::Information);
    QCOMPARE(env.scalar(QStringLiteral("select group_concat(会员类型) from 会员类型")).toString(), QStringLiteral("普通卡"));
    // The grid is reloaded after the delete.
    QCOMPARE(list.typeGrid->rowCount(), 1);
    // The member keeps the name of the deleted type.
    QCOMPARE(env.scalar(QStringLiteral("select 会员类型 from 会员信息")).toString(), QStringLiteral("金卡"));

    // Deleted meanwhile (another window): said so, not reported as deleted; the list follows.
    env.exec(QStringLiteral("delete from 会员类型"));
    env.dlg.clear();
    env.dlg.answers << true;
    QTest::mouseClick(list.deleteButton, Qt::LeftButton);
    QCOMPARE(env.dlg.texts(), (QStringList{QStringLiteral("确实删除当前会员类型？该操作不可恢复！"),
                                           QStringLiteral("该会员类型已经不存在！")}));
    QCOMPARE(env.dlg.shown.last().icon, salon::MsgIcon::Error);
    QCOMPARE(list.typeGrid->rowCount(), 0);
}

// QTEST_MAIN supplies main() with a QApplication, which the widget tests need. The moc include is
// required because the class is defined in this .cpp file.
QTEST_MAIN(TestMemberTypes)
#include "tst_membertypes.moc"
