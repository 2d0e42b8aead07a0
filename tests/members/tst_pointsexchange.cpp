// Points exchange from the member list, and the points history.
#include "data/dm1frm.h"
#include "app/mainfrm.h"
#include "common/datagrid.h"
#include "common/dates.h"
#include "members/duihuanfrm.h"
#include "members/pointsexchange.h"
#include "members/xiangxijilufrm.h"
#include "members/xinhuiyuanfrm.h"
#include "datafixture.h"
#include "recordfixture.h"
#include "testenv.h"
#include "windowfixture.h"

#include <QApplication>
#include <QFile>
#include <QSqlQuery>
#include <QtTest>

using namespace salon;

namespace {

// Pins the clock to 2024-03-15 10:20:30. The journal's date and time columns can then be compared
// with fixed text ("2024-03-15", "10:20:30"), and so can the history dialog's default date range.
void fixClock() { setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30)); }); }

// The member list, filtered to the members whose name holds 三.
Txinhuiyuan *openMemberList()
{
    // openChildWindow returns null when the window cannot be opened, and every caller checks for
    // that with QVERIFY.
    auto *w = openChildWindow<Txinhuiyuan>(MAIN->memberListItem, QStringLiteral("会员卡档案管理"));
    if (!w)
        return nullptr;
    // The filter field is picked by its visible text, so this depends on "会员姓名" being one of the
    // box's entries.
    w->filterFieldBox->setCurrentIndex(w->filterFieldBox->findText(QStringLiteral("会员姓名")));
    w->filterEdit->setText(QStringLiteral("三"));
    return w;
}

} // namespace

// Each slot builds its own TestEnv, so no member, journal row or setting carries over from one
// slot to the next.
class TestPointsExchange : public QObject {
    Q_OBJECT
private slots:
    void exchangeAllFromTheMemberList();
    void refusals_data();
    void refusals();
    void storedPointsAreReadAgain();
    void aFailingJournalUndoesTheExchange();
    void emptyDialogWithoutAListRow();
    void history();
};

// Both members' names hold 三, so the filtered list keeps both rows. The row is picked by card 2002
// rather than by position, so the dialog must show the chosen row and not simply the first one.
void TestPointsExchange::exchangeAllFromTheMemberList()
{
    TestEnv env;
    fixClock();
    // Name and phone are stored with blanks around them. The dialog shows them as stored (checked
    // at 83), while the journal row gets them trimmed (checked at 97 and 98).
    addMember(env, {.card = QStringLiteral("1001"), .name = QStringLiteral("张三"),
                    .password = QStringLiteral("secret"), .points = 10, .phone = QStringLiteral(" 138000 ")});
    addMember(env, {.card = QStringLiteral("2002"), .name = QStringLiteral(" 三丰 "),
                    .password = QStringLiteral("secret"), .points = 100, .phone = QStringLiteral(" 138000 ")});
    QVERIFY(env.start());
    Txinhuiyuan *w = openMemberList();
    QVERIFY(w);
    DataGrid *list = w->memberGrid;
    QVERIFY(list->setCurrentRow(gridRowWith(list, QStringLiteral("会员卡号"), QStringLiteral("2002"))));

    QStringList shown;
    QWidget *focus = nullptr;
    // The callback is queued before the click at 81 that shows the dialog. modalQueueEmpty at 82
    // confirms it was used.
    whenModal([&](QWidget *d) {
        QCOMPARE(d, static_cast<QWidget *>(duihuan));
        shown = {duihuan->windowTitle(), duihuan->cardEdit->text(), duihuan->nameEdit->text(),
                 duihuan->phoneEdit->text(), duihuan->pointsEdit->text()};
        focus = QApplication::focusWidget();
        // Only digits and "." get into the points field.
        QTest::keyClicks(duihuan->exchangeEdit, QStringLiteral("1a-0 0"));
        QTest::keyClick(duihuan->exchangeEdit, Qt::Key_Return);
        // The note is typed with blanks around it and is stored trimmed ("换购洗发水" at 95).
        duihuan->noteEdit->insertPlainText(QStringLiteral("  换购洗发水 "));
        // Return in the note field hands focus to the save button.
        QTest::keyClick(duihuan->noteEdit, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), duihuan->saveButton);
        QTest::mouseClick(duihuan->saveButton, Qt::LeftButton);
    });
    w->exchangeButton->click();
    QVERIFY(modalQueueEmpty());
    QCOMPARE(shown, (QStringList{QStringLiteral("积分兑换"), QStringLiteral("2002"), QStringLiteral(" 三丰 "),
                                 QStringLiteral(" 138000 "), QStringLiteral("100")}));
    // On opening, focus goes to the exchange field, not to the card field.
    QCOMPARE(focus, static_cast<QWidget *>(duihuan->exchangeEdit));
    QVERIFY(!duihuan->isVisible());
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("积分兑换成功！")});
    QCOMPARE(env.dlg.shown[0].icon, MsgIcon::Information);

    // Only the chosen card changes; card 1001 keeps its 10 points.
    QCOMPARE(pointsOf(env, QStringLiteral("2002")), 0.0);
    QCOMPARE(pointsOf(env, QStringLiteral("1001")), 10.0);
    QSqlQuery j(env.db());
    // Exactly one journal row is expected (checked at 104). The exchange is stored as a negative
    // change (−100). The date and time come from the fixed clock, and the operator is 0001.
    j.exec(QStringLiteral("select 备注, 会员卡号, 会员姓名, 电话, 增减积分, 增减原因, 日期, 时间, 经手人 from 流水记录"));
    QVERIFY(j.next());
    QCOMPARE(j.value(0).toString(), QStringLiteral("换购洗发水"));
    QCOMPARE(j.value(1).toString(), QStringLiteral("2002"));
    QCOMPARE(j.value(2).toString(), QStringLiteral("三丰"));
    QCOMPARE(j.value(3).toString(), QStringLiteral("138000"));
    QCOMPARE(j.value(4).toDouble(), -100.0);
    QCOMPARE(j.value(5).toString(), QStringLiteral("积分兑换"));
    QCOMPARE(j.value(6).toString(), QStringLiteral("2024-03-15"));
    QCOMPARE(j.value(7).toString(), QStringLiteral("10:20:30"));
    QCOMPARE(j.value(8).toString(), QStringLiteral("0001"));
    QVERIFY(!j.next());
    // The member list's dataset was reopened: the list shows the new points.
    const int row = gridRowWith(list, QStringLiteral("会员卡号"), QStringLiteral("2002"));
    QCOMPARE(list->value(row, QStringLiteral("积分")).toDouble(), 0.0);

    // Points summed from several lines are exchanged to exactly 0.
    env.exec(QStringLiteral("update 会员信息 set 积分=33.33+33.33+33.34 where 会员卡号='1001'"));
    // fillFor and saveExchange are called directly, without going through the member list or the
    // save button.
    duihuan->fillFor(QStringLiteral("1001"));
    duihuan->exchangeEdit->setText(QStringLiteral("100"));
    duihuan->saveExchange();
    QCOMPARE(pointsOf(env, QStringLiteral("1001")), 0.0);
}

// Edit1 and Edit5 are the objectNames of the widgets expected to hold focus. A missing member
// sends focus to Edit1, and every refusal of the typed amount sends it to Edit5.
void TestPointsExchange::refusals_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    const QString over = QStringLiteral("本次兑换积分大于现有积分，不能保存！");
    const QString notPositive = QStringLiteral("本次兑换积分必须大于0！");
    // Card 9999 matches no member, and it is refused with the same message as an empty card field.
    QTest::newRow("no member") << "9999" << "5" << "会员卡号不能为空！" << "Edit1";
    QTest::newRow("nothing typed") << "1001" << "  " << "本次兑换积分不能为空！" << "Edit5";
    // The member holds 100 points, so 100.5 is over by half a point.
    QTest::newRow("over the points held") << "1001" << "100.5" << over << "Edit5";
    QTest::newRow("zero") << "1001" << "0" << notPositive << "Edit5";
    // 0.004 is refused as not above 0. Amounts count to the hundredth, so it counts as 0.00.
    QTest::newRow("less than a hundredth") << "1001" << "0.004" << notPositive << "Edit5";
    QTest::newRow("negative") << "1001" << "-5" << notPositive << "Edit5";
    // The input filter lets dots through, so strings that are not numbers can still reach the save
    // and must be refused there.
    QTest::newRow("two dots") << "1001" << "1.2.3" << "“1.2.3”不是有效的数字" << "Edit5";
    QTest::newRow("a lone dot") << "1001" << "." << "“.”不是有效的数字" << "Edit5";
}

// The dialog is built on its own, and env.connect() is used instead of env.start(). Every refusal
// must give one error box titled 提示, keep the dialog open, and leave the points and the journal as
// they were.
void TestPointsExchange::refusals()
{
    QFETCH(QString, card);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, focus);

    TestEnv env;
    addMember(env, {.card = QStringLiteral("1001"), .name = QStringLiteral("张三"),
                    .password = QStringLiteral("secret"), .points = 100, .phone = QStringLiteral(" 138000 ")});
    QVERIFY(env.connect());
    Tduihuan d;
    d.fillFor(card);
    d.show();
    // The dialog must be the active window, or focusWidget at 156 would not report its fields.
    QApplication::setActiveWindow(&d);
    QVERIFY(QTest::qWaitForWindowActive(&d));
    d.exchangeEdit->setText(typed);
    d.saveButton->click();
    QCOMPARE(env.dlg.texts(), QStringList{message});
    QCOMPARE(env.dlg.shown[0].title, QStringLiteral("提示"));
    QCOMPARE(env.dlg.shown[0].icon, MsgIcon::Error);
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QVERIFY(d.isVisible());
    QCOMPARE(pointsOf(env, QStringLiteral("1001")), 100.0);
    QCOMPARE(env.count(QStringLiteral("流水记录")), 0);
}

// Saving reads the member's points from the database again instead of trusting the value fillFor
// showed. After a refusal, only the points field is refreshed; the typed amount and note stay.
void TestPointsExchange::storedPointsAreReadAgain()
{
    TestEnv env;
    addMember(env, {.card = QStringLiteral("1001"), .name = QStringLiteral("张三"),
                    .password = QStringLiteral("secret"), .points = 100, .phone = QStringLiteral(" 138000 ")});
    QVERIFY(env.connect());
    Tduihuan d;
    d.fillFor(QStringLiteral("1001"));
    d.show();
    // The points were spent elsewhere while the dialog stood open.
    env.exec(QStringLiteral("update 会员信息 set 积分=40"));
    d.exchangeEdit->setText(QStringLiteral("50"));
    d.noteEdit->setPlainText(QStringLiteral("礼品"));
    d.saveExchange();
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("本次兑换积分大于现有积分，不能保存！")});
    QCOMPARE(d.pointsEdit->text(), QStringLiteral("40"));
    QCOMPARE(d.exchangeEdit->text(), QStringLiteral("50"));
    QCOMPARE(d.noteEdit->toPlainText(), QStringLiteral("礼品"));
    QCOMPARE(pointsOf(env, QStringLiteral("1001")), 40.0);
    QCOMPARE(env.count(QStringLiteral("流水记录")), 0);

    // The module refuses on its own what the window would.
    const QSqlDatabase db = env.db();
    const QString op = QStringLiteral("0001");
    // 40.01 is one hundredth more than the 40 points held.
    QCOMPARE(exchangePoints(db, QStringLiteral("1001"), 40.01, {}, op), Exchange::OverPoints);
    QCOMPARE(exchangePoints(db, QStringLiteral("1001"), 0, {}, op), Exchange::NotPositive);
    QCOMPARE(exchangePoints(db, QStringLiteral("1001"), -1, {}, op), Exchange::NotPositive);
    // NaN and infinity are both refused as NotPositive, even though infinity is greater than 0.
    QCOMPARE(exchangePoints(db, QStringLiteral("1001"), std::nan(""), {}, op), Exchange::NotPositive);
    QCOMPARE(exchangePoints(db, QStringLiteral("1001"), INFINITY, {}, op), Exchange::NotPositive);
    // An unknown card gives NoMember. None of the refusals above may have written a journal row
    // (checked at 192).
    QCOMPARE(exchangePoints(db, QStringLiteral("9999"), 1, {}, op), Exchange::NoMember);
    QCOMPARE(env.count(QStringLiteral("流水记录")), 0);
    // 12.345 is taken as 12.35, so 40 − 12.35 leaves 27.65 and the journal records −12.35.
    QCOMPARE(exchangePoints(db, QStringLiteral("1001"), 12.345, {}, op), Exchange::Exchanged);
    QCOMPARE(pointsOf(env, QStringLiteral("1001")), 27.65);
    QCOMPARE(env.scalar(QStringLiteral("select 增减积分 from 流水记录")).toDouble(), -12.35);
}

// The trigger makes the journal insert fail. The points update must be undone with it, leaving
// 100, and the database's message ends up in a box with no icon.
void TestPointsExchange::aFailingJournalUndoesTheExchange()
{
    TestEnv env;
    addMember(env, {.card = QStringLiteral("1001"), .name = QStringLiteral("张三"),
                    .password = QStringLiteral("secret"), .points = 100, .phone = QStringLiteral(" 138000 ")});
    // The trigger is created before env.connect(), so it is already in the file when the
    // connection opens.
    env.exec(QStringLiteral("create trigger refuse before insert on 流水记录 begin select raise(abort, '磁盘已满'); end"));
    QVERIFY(env.connect());
    Tduihuan d;
    d.fillFor(QStringLiteral("1001"));
    d.show();
    d.exchangeEdit->setText(QStringLiteral("30"));
    d.saveExchange();
    QCOMPARE(env.dlg.shown.size(), 1);
    QVERIFY(env.dlg.shown[0].text.contains(QStringLiteral("磁盘已满")));
    QCOMPARE(env.dlg.shown[0].icon, MsgIcon::None);
    QVERIFY(d.isVisible());
    QCOMPARE(pointsOf(env, QStringLiteral("1001")), 100.0);
}

void TestPointsExchange::emptyDialogWithoutAListRow()
{
    TestEnv env;
    // This member has no password and no phone, unlike the others.
    addMember(env, {.card = QStringLiteral("1001"), .name = QStringLiteral("张三"), .points = 10});
    QVERIFY(env.start());
    Txinhuiyuan *w = openMemberList();
    QVERIFY(w);
    QVERIFY(w->memberGrid->setCurrentRow(0));
    // A first showing for a member, so that the empty one below starts from filled fields.
    whenModal([](QWidget *) { duihuan->exitButton->click(); });
    w->exchangeButton->click();
    QVERIFY(modalQueueEmpty());
    QCOMPARE(duihuan->cardEdit->text(), QStringLiteral("1001"));

    // The filter "nobody" leaves the grid with no rows, so there is no current member.
    w->filterEdit->setText(QStringLiteral("nobody"));
    QCOMPARE(w->memberGrid->rowCount(), 0);
    QStringList shown;
    QString focus;
    bool stillOpen = false;
    whenModal([&](QWidget *d) {
        QCOMPARE(d, static_cast<QWidget *>(duihuan));
        shown = {duihuan->cardEdit->text(), duihuan->nameEdit->text(), duihuan->phoneEdit->text(),
                 duihuan->pointsEdit->text()};
        // An amount is typed but there is no card. The save must refuse with the card message, put
        // focus on the card field and keep the dialog open; the exit button then closes it.
        duihuan->exchangeEdit->setText(QStringLiteral("5"));
        duihuan->saveButton->click();
        focus = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        stillOpen = duihuan->isVisible();
        duihuan->exitButton->click();
    });
    // The grid's pop-up item does what the button does.
    w->exchangeItem->trigger();
    QVERIFY(modalQueueEmpty());
    // All four fields start empty; nothing is kept from the 1001 showing.
    QCOMPARE(shown, QStringList(4, QString()));
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("会员卡号不能为空！")});
    QCOMPARE(env.dlg.shown[0].title, QStringLiteral("提示"));
    QCOMPARE(env.dlg.shown[0].icon, MsgIcon::Error);
    QCOMPARE(focus, QStringLiteral("Edit1"));
    QVERIFY(stillOpen);
    QCOMPARE(pointsOf(env, QStringLiteral("1001")), 10.0);
    QCOMPARE(env.count(QStringLiteral("流水记录")), 0);
}

void TestPointsExchange::history()
{
    TestEnv env;
    fixClock();
    // Inserts journal rows directly with phone '1', reason 积分兑换, time 09:00:00 and operator 0001.
    auto journal = [&](const QString &card, const QString &name, double points, const QString &note, const QString &date) {
        env.exec(QStringLiteral("insert into 流水记录(备注, 会员卡号, 会员姓名, 电话, 增减积分, 增减原因, 日期, 时间, 经手人) "
                                "values (?, ?, ?, '1', ?, '积分兑换', ?, '09:00:00', '0001')"),
                 {note, card, name, points, date});
    };
    journal(QStringLiteral("1001"), QStringLiteral("张三"), -10, QStringLiteral("毛巾"), QStringLiteral("2024-03-15"));
    journal(QStringLiteral("2002"), QStringLiteral("李四"), -20.5, QStringLiteral("100%纯棉"), QStringLiteral("2024-03-01"));
    journal(QStringLiteral("1001"), QStringLiteral("张三"), -5, QStringLiteral("洗发水"), QStringLiteral("2024-02-10"));
    // env.start() must have created the history dialog, which is checked on the next line.
    QVERIFY(env.start());
    QVERIFY(xiangxijilu);
    Txiangxijilu *d = xiangxijilu;
    DataGrid *list = d->journalList;

    QStringList opening;
    QStringList afterFilters;
    whenModal([&](QWidget *w) {
        QCOMPARE(w, static_cast<QWidget *>(d));
        QCOMPARE(d->windowTitle(), QStringLiteral("会员积分兑换历史记录"));
        // Four fields are offered for filtering.
        QCOMPARE(d->fieldBox->count(), 4);
        // The expected opening state is: field 会员姓名, both "all" boxes checked, and both dates on
        // the fixed today. The three notes come oldest first. The footer puts labels under the
        // card and phone columns, the count 3 under the name, and −10 − 20.5 − 5 = −35.5 under the
        // points.
        opening << d->fieldBox->currentText() << QString::number(d->allDatesBox->isChecked())
                << QString::number(d->allFieldsBox->isChecked()) << d->fromDate->date().toString(Qt::ISODate)
                << d->toDate->date().toString(Qt::ISODate) << gridColumn(list, "备注").join(QLatin1Char(','))
                << list->footerText(QStringLiteral("会员卡号")) << list->footerText(QStringLiteral("会员姓名"))
                << list->footerText(QStringLiteral("电话")) << list->footerText(QStringLiteral("增减积分"));

        // A date range, both ends included.
        d->allDatesBox->setChecked(false);
        // 03-01 to 03-15 keeps both end dates and drops the 02-10 row, which leaves "100%纯棉,毛巾".
        d->fromDate->setDate(QDate(2024, 3, 1));
        d->toDate->setDate(QDate(2024, 3, 15));
        d->searchButton->click();
        afterFilters << gridColumn(list, "备注").join(QLatin1Char(','));
        // With a field filter.
        d->allFieldsBox->setChecked(false);
        // The field filter combines with the date range and matches part of the text: "纯棉" finds
        // "100%纯棉".
        d->fieldBox->setCurrentIndex(d->fieldBox->findText(QStringLiteral("备注")));
        d->filterEdit->setText(QStringLiteral("纯棉"));
        d->searchButton->click();
        afterFilters << gridColumn(list, "备注").join(QLatin1Char(','));
        // With all dates again, name "张" keeps 张三's two rows, and the footer sums −10 + −5 = −15.
        d->allDatesBox->setChecked(true);
        d->fieldBox->setCurrentIndex(d->fieldBox->findText(QStringLiteral("会员姓名")));
        d->filterEdit->setText(QStringLiteral("张"));
        d->searchButton->click();
        afterFilters << gridColumn(list, "备注").join(QLatin1Char(',')) << list->footerText(QStringLiteral("增减积分"));
        // A column typed by hand that is not offered is refused before any query.
        d->fieldBox->setEditText(QStringLiteral("密码"));
        // After the refusal the list still holds the previous result, so its row count stays 2.
        d->searchButton->click();
        afterFilters << QString::number(list->rowCount());

        // Answers the file dialog with a path that has no extension. The export adds ".xlsx"
        // (checked at 326) and suggests 会员积分增减历史记录 as the default name.
        env.dlg.answers << env.path(QStringLiteral("points"));
        d->exportButton->click();
        // Text is left in the filter before exiting, to show that the next showing resets it.
        d->filterEdit->setText(QStringLiteral("left over"));
        d->exitButton->click();
    });
    MAIN->invokeMenuItem(MAIN->pointsHistoryItem);
    QVERIFY(modalQueueEmpty());
    QCOMPARE(opening, (QStringList{QStringLiteral("会员姓名"), QStringLiteral("1"), QStringLiteral("1"),
                                   QStringLiteral("2024-03-15"), QStringLiteral("2024-03-15"),
                                   QStringLiteral("洗发水,100%纯棉,毛巾"), QStringLiteral("合计次数"), QStringLiteral("3"),
                                   QStringLiteral("合计积分"), QStringLiteral("-35.5")}));
    QCOMPARE(afterFilters, (QStringList{QStringLiteral("100%纯棉,毛巾"), QStringLiteral("100%纯棉"),
                                        QStringLiteral("洗发水,毛巾"), QStringLiteral("-15"), QStringLiteral("2")}));
    QVERIFY(env.dlg.saw(QStringLiteral("“密码”不是可查询的字段，请从列表中选择！")));
    QCOMPARE(env.dlg.lastDefaultName, QStringLiteral("会员积分增减历史记录"));
    QVERIFY(env.dlg.saw(QStringLiteral("导出数据成功！")));
    QVERIFY(QFile::exists(env.path(QStringLiteral("points.xlsx"))));

    // Shown again: the default conditions and all rows.
    whenModal([&](QWidget *) {
        opening = {d->filterEdit->text(), d->fieldBox->currentText(), QString::number(list->rowCount())};
        d->exitButton->click();
    });
    // Shown again, the dialog must have reset the filter text and field and show all three rows.
    MAIN->invokeMenuItem(MAIN->pointsHistoryItem);
    QCOMPARE(opening, (QStringList{QString(), QStringLiteral("会员姓名"), QStringLiteral("3")}));
}

QTEST_MAIN(TestPointsExchange)
#include "tst_pointsexchange.moc"
