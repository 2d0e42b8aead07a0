// Salespersons: the list window and the add dialog, driven through the menu item.
#include "app/mainfrm.h"
#include "app/xinyewufrm.h"
#include "app/yewuyuanfrm.h"
#include "datafixture.h"
#include "testenv.h"

#include <QHeaderView>
#include <QTableView>
#include <QtTest>

namespace {

// Reads the names in the order the grid shows them: each on-screen row r goes through modelRow to
// its dataset row before the 业务员 value is read. After a header click the list therefore follows
// the sort, which the delete test relies on.
QStringList shownNames(Tyewuyuan *list)
{
    QStringList names;
    for (int r = 0; r < list->salespersonGrid->rowCount(); ++r)
        names << list->salespersonGrid->value(list->salespersonGrid->modelRow(r), QStringLiteral("业务员")).toString();
    return names;
}

// Ordered by rowid, so the result follows the order the rows were stored rather than the alphabet,
// and can be compared with the order names were typed.
QStringList storedNames(const TestEnv &env)
{
    return queryRows(env, QStringLiteral("select 业务员 from 业务员 order by rowid"));
}

// Types into the add dialog's field and presses Enter, as a person would.
void enterName(Txinyewu *d, const QString &name)
{
    d->nameEdit->setText(name);
    QTest::keyClick(d->nameEdit, Qt::Key_Return);
}

} // namespace

class TestYewuyuan : public QObject {
    Q_OBJECT
private slots:
    void addNamesThroughTheList();
    void deleteTakesTheRowTheOperatorSees();
    void deleteAsksAndCanBeCancelled();
    void deleteOnEmptyListDoesNothing();
};

// The handlers are queued in the order the modal windows must appear: the list, then the add
// dialog named "xinyewu", then the list again once the dialog closes.
void TestYewuyuan::addNamesThroughTheList()
{
    TestEnv env;
    QVERIFY(env.start());
    // The end of this test opens the add dialog directly through this pointer, so it must exist as
    // soon as the program has started.
    QVERIFY(xinyewu);
    QStringList afterAdd;
    QStringList fieldAfter;
    whenModal([](QWidget *w) {
        auto *list = qobject_cast<Tyewuyuan *>(w);
        QVERIFY(list);
        QCOMPARE(list->windowTitle(), QStringLiteral("业务员档案管理"));
        QVERIFY(shownNames(list).isEmpty());
        // Queued, so the click runs from the list's own event loop after this handler returns and
        // the add dialog opens as the next modal window.
        QMetaObject::invokeMethod(list->addButton, &QPushButton::click, Qt::QueuedConnection);
    });
    whenModal(QStringLiteral("xinyewu"), [&](QWidget *w) {
        auto *d = static_cast<Txinyewu *>(w);
        enterName(d, QStringLiteral("小王"));
        // The field is read after an accepted name and again after the rejected duplicate; both
        // must be empty, so the dialog clears it whether the name was kept or refused.
        fieldAfter << d->nameEdit->text();
        enterName(d, QStringLiteral("小李"));
        enterName(d, QStringLiteral("小王"));   // duplicate
        fieldAfter << d->nameEdit->text();
        enterName(d, QString());                // empty
        // The stored list must keep this two-blank name as typed, so the emptiness check does not
        // trim.
        enterName(d, QStringLiteral("  "));     // blanks pass and are kept
        d->closeButton->click();
    });
    whenModal([&](QWidget *w) {
        auto *list = qobject_cast<Tyewuyuan *>(w);
        QVERIFY(list);
        afterAdd = shownNames(list);
        w->close();
    });
    // Triggering the menu item runs the queued handlers in turn; an empty queue afterwards shows
    // that each expected window really appeared.
    MAIN->salespersonsItem->trigger();
    QVERIFY(modalQueueEmpty());

    // Five Enter presses give five messages, one each: 小王 and 小李 saved, the second 小王 refused, the
    // empty name refused, and the blanks saved.
    QCOMPARE(env.dlg.texts(), (QStringList{QStringLiteral("新增业务员成功！"), QStringLiteral("新增业务员成功！"),
                                           QStringLiteral("此业务员已经存在！"), QStringLiteral("业务员不能为空！"),
                                           QStringLiteral("新增业务员成功！")}));
    QCOMPARE(env.dlg.shown[0].icon, salon::MsgIcon::Information);
    QCOMPARE(env.dlg.shown[2].icon, salon::MsgIcon::Error);
    QCOMPARE(env.dlg.shown[3].icon, salon::MsgIcon::Error);
    QCOMPARE(fieldAfter, (QStringList{QString(), QString()}));
    const QStringList expected{QStringLiteral("小王"), QStringLiteral("小李"), QStringLiteral("  ")};
    QCOMPARE(storedNames(env), expected);
    QCOMPARE(afterAdd, expected);

    // The long-lived dialog comes back empty the next time.
    xinyewu->nameEdit->setText(QStringLiteral("残留"));
    whenModal([](QWidget *w) {
        QCOMPARE(static_cast<Txinyewu *>(w)->nameEdit->text(), QString());
        w->close();
    });
    xinyewu->exec();
}

// Inserted as b, c, a, d, so dataset row order differs from both the ascending and the descending
// screen order, and a delete that used the dataset row would remove the wrong name.
void TestYewuyuan::deleteTakesTheRowTheOperatorSees()
{
    TestEnv env;
    for (const char *n : {"b", "c", "a", "d"})
        env.exec(QStringLiteral("insert into 业务员(业务员) values (?)"), {QString::fromUtf8(n)});
    QVERIFY(env.start());
    QStringList ascending, afterFirst, descending;
    // Two yes answers, one for each delete confirmation below.
    env.dlg.answers << true << true;
    whenModal([&](QWidget *w) {
        auto *list = qobject_cast<Tyewuyuan *>(w);
        QVERIFY(list);
        QTableView *view = list->salespersonGrid->view();
        QHeaderView *h = view->horizontalHeader();
        // The section under x = 5 is the first visible column; the next checks confirm it is 业务员
        // and the only one shown, so a click at (5, 5) sorts by name.
        const int col = h->logicalIndexAt(5);
        QCOMPARE(view->model()->headerData(col, Qt::Horizontal).toString(), QStringLiteral("业务员"));
        QCOMPARE(h->count() - h->hiddenSectionCount(), 1);
        // The first header click sorts ascending and the second one descending, as the expected
        // lists show.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        ascending = shownNames(list);
        // Row 2 on screen shows "c" while row 2 of the dataset is "a".
        view->setCurrentIndex(view->model()->index(2, col));
        list->deleteButton->click();
        afterFirst = shownNames(list);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        descending = shownNames(list);
        view->setCurrentIndex(view->model()->index(0, col)); // "d"; the dataset's row 0 is "b"
        list->deleteButton->click();
        w->close();
    });
    MAIN->salespersonsItem->trigger();
    QVERIFY(modalQueueEmpty());
    QCOMPARE(ascending, (QStringList{"a", "b", "c", "d"}));
    QCOMPARE(afterFirst, (QStringList{"a", "b", "d"}));
    QCOMPARE(descending, (QStringList{"d", "b", "a"}));
    // c and d were the rows picked on screen; had dataset rows 2 and 0 been taken, a and b would
    // be gone instead.
    QCOMPARE(storedNames(env), (QStringList{"b", "a"}));
    const ShownMessage *q = env.dlg.find(QStringLiteral("确实删除该业务员？该操作不可恢复！"));
    QVERIFY(q);
    QCOMPARE(q->title, QStringLiteral("删除询问"));
    QCOMPARE(q->icon, salon::MsgIcon::Question);
    QCOMPARE(env.dlg.texts().count(QStringLiteral("删除成功！")), 2);
}

// A no to the confirmation must stop the delete: only the question is shown and the row stays.
void TestYewuyuan::deleteAsksAndCanBeCancelled()
{
    TestEnv env;
    env.exec(QStringLiteral("insert into 业务员(业务员) values ('小王')"));
    QVERIFY(env.start());
    env.dlg.answers << false;
    whenModal([](QWidget *w) {
        auto *list = qobject_cast<Tyewuyuan *>(w);
        QVERIFY(list);
        list->deleteButton->click();
        w->close();
    });
    MAIN->salespersonsItem->trigger();
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("确实删除该业务员？该操作不可恢复！")});
    QCOMPARE(storedNames(env), QStringList{QStringLiteral("小王")});
}

// With no rows there is nothing to delete: the button shows no message at all, and the dialog stub
// records nothing unexpected.
void TestYewuyuan::deleteOnEmptyListDoesNothing()
{
    TestEnv env;
    QVERIFY(env.start());
    whenModal([](QWidget *w) {
        static_cast<Tyewuyuan *>(w)->deleteButton->click();
        w->close();
    });
    MAIN->salespersonsItem->trigger();
    QVERIFY(env.dlg.shown.isEmpty());
    QVERIFY(!env.dlg.unexpected);
}

QTEST_MAIN(TestYewuyuan)
#include "tst_yewuyuan.moc"
