// Every menu item and toolbar button opens its window: a child found by its caption, or a modal
// dialog of its class; none of them shows an error on the way.
#include "app/mainfrm.h"
#include "testenv.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QtTest>

namespace {

// One row of the opener table: the object name to look up, how the window is recognised, and the
// text it must match.
struct Opener {
    const char *name;   // menu item or toolbar button
    // True when the item opens a dialog that is caught by the whenModal handler; false when an MDI
    // child is expected to become the active subwindow.
    bool modal;
    const char *window; // child: its caption; modal: its class
};

// For modal rows the third field is compared with the dialog's metaObject className, so it must be
// the exact class name, not a caption. Some toolbar buttons repeat windows the menu already opens.
const Opener kOpeners[] = {
    {"N2", false, "操作人员设置"},
    {"N11", false, "修改密码"},
    {"N34", true, "Tyewuyuan"},
    {"N43", false, "服务项目/价格设置"},
    {"N7", true, "Tdayinshezhi"},
    {"N36", true, "Tleibie"},
    {"N30", false, "新增会员"},
    {"N14", false, "会员卡档案管理"},
    {"N15", false, "会员充值"},
    {"N10", false, "会员卡挂失(换卡)"},
    {"N31", false, "会员密码忘记，重新找回"},
    {"N32", false, "会员卡密码修改"},
    {"N17", false, "前台营业"},
    {"N18", true, "Tqiankuanjiezhang"},
    {"N49", true, "Tpeijianruku"},
    {"N50", true, "Tpeijianxiaoshou"},
    {"N51", true, "Tpeijiankucun"},
    {"N21", true, "Tpeijianrukuchaxun"},
    {"N52", true, "Tpeijianxiaoshouchaxun"},
    {"N38", true, "Tyuanliaojinhuo"},
    {"N39", true, "Tyuanliaozhichu"},
    {"N40", true, "Tkucun"},
    {"N41", true, "Tyuanliaojinhuojilu"},
    {"N42", true, "Tyuanliaozhichujilu"},
    {"N20", false, "操作人员收款报表"},
    {"N25", false, "前台营业记录查询"},
    {"N28", false, "业务一览"},
    {"N35", true, "Tyiji"},
    {"N22", false, "会员充值历史记录"},
    {"N29", false, "会员卡刷卡记录"},
    {"N27", false, "全部挂失(换卡)历史记录"},
    {"N5", true, "Txiangxijilu"},
    {"N48", true, "Tguanyu"},
    {"RzToolButton4", false, "前台营业"},
    {"RzToolButton6", false, "新增会员"},
    {"RzToolButton7", false, "会员充值"},
    {"RzToolButton10", true, "Tpeijianxiaoshou"},
    {"RzToolButton8", false, "操作人员收款报表"},
    {"RzToolButton2", true, "Tguaqi"},
};

} // namespace

class TestMenu : public QObject {
    Q_OBJECT
private slots:
    void everyItemOpensItsWindow();
};

// All openers run in sequence against one started environment, so each child is closed, and the
// area is awaited empty, before the next opener runs.
void TestMenu::everyItemOpensItsWindow()
{
    TestEnv env;
    // Card issue asks for member types first when there are none.
    env.exec(QStringLiteral("insert into 会员类型(会员类型,服务折扣,商品折扣) values('普通卡',10,10)"));
    // The loop reaches the menu through MAIN, so the test stops here if the start fails.
    QVERIFY(env.start());
    for (const Opener &o : kOpeners) {
        const QString name = QString::fromUtf8(o.name);
        const QString expected = QString::fromUtf8(o.window);
        QString seen;
        if (o.modal) {
            // The handler is registered before the item is triggered so it is in place when the
            // dialog appears. Closing the dialog lets the loop go on to the next opener.
            whenModal([&seen](QWidget *w) {
                seen = QString::fromLatin1(w->metaObject()->className());
                w->close();
            });
        }
        // The menu is looked up first, then a toolbar button by object name. If neither exists,
        // the test fails with the opener's name.
        if (QAction *item = MAIN->menuItem(name))
            item->trigger();
        else if (auto *button = MAIN->findChild<QToolButton *>(name))
            button->click();
        else
            QFAIL(qPrintable(name + QStringLiteral(" not found")));
        if (o.modal) {
            // QTRY waits for the handler to have run, because the dialog can appear only after
            // events are processed.
            QTRY_VERIFY2(!seen.isEmpty(), qPrintable(name));
            QCOMPARE(seen, expected);
        } else {
            QMdiSubWindow *sub = MAIN->mdiArea->activeSubWindow();
            QVERIFY2(sub, qPrintable(name));
            QCOMPARE(sub->windowTitle(), expected);
            // Waiting until the list is empty keeps a closing child from being taken as the active
            // subwindow by the next opener.
            MAIN->mdiArea->closeAllSubWindows();
            QTRY_VERIFY(MAIN->mdiArea->subWindowList().isEmpty());
        }
        // shown is never cleared in the loop, so every message so far is checked. The first
        // failure therefore carries the name of the opener whose window showed the error.
        for (const ShownMessage &m : env.dlg.shown)
            QVERIFY2(m.icon != salon::MsgIcon::Error, qPrintable(name + QStringLiteral(": ") + m.text));
    }
    // No handler registered with whenModal may be left over, so every modal opener really showed a
    // dialog.
    QVERIFY(modalQueueEmpty());
}

QTEST_MAIN(TestMenu)
#include "tst_menu.moc"
