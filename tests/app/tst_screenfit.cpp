// Every window of the menu on a 1024 × 768 and a 1366 × 768 kiosk screen (no taskbar), the main
// window filling it under a window manager's title bar: a child window's frame lies inside the client area, a dialog on the screen,
// and the buttons an operator must reach (保存, 退出, 查询; the checkout's 合计金额 and 付款情况)
// are seen whole without scrolling.
//
// The offscreen screen keeps the size it was started with, so each size runs in a process of its
// own: started without SALON_SCREEN, the test runs itself once per size.
#include "app/mainfrm.h"
#include "app/program.h"
#include "testenv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

struct Opener {
    const char *name;   // menu item or toolbar button
    bool modal;
    const char *window; // the window's caption
};

// Every window the menu opens, and the screen lock of the toolbar.
const Opener kOpeners[] = {
    {"N2", false, "操作人员设置"},
    {"N11", false, "修改密码"},
    {"N34", true, "业务员档案管理"},
    {"N43", false, "服务项目/价格设置"},
    {"N7", true, "小票打印及店铺名称设置"},
    {"N36", true, "会员类型设置"},
    {"N30", false, "新增会员"},
    {"N14", false, "会员卡档案管理"},
    {"N15", false, "会员充值"},
    {"N10", false, "会员卡挂失(换卡)"},
    {"N31", false, "会员密码忘记，重新找回"},
    {"N32", false, "会员卡密码修改"},
    {"N17", false, "前台营业"},
    {"N18", true, "欠款结账"},
    {"N49", true, "商品入库"},
    {"N50", true, "商品销售"},
    {"N51", true, "商品库存查询"},
    {"N21", true, "商品入库明细查询"},
    {"N52", true, "商品销售情况查询"},
    {"N38", true, "原料进货"},
    {"N39", true, "原料支出"},
    {"N40", true, "原料库存查询"},
    {"N41", true, "原料进货历史记录"},
    {"N42", true, "原料支出历史记录"},
    {"N20", false, "操作人员收款报表"},
    {"N25", false, "前台营业记录查询"},
    {"N28", false, "业务一览"},
    {"N35", true, "业务员业绩汇总报表"},
    {"N22", false, "会员充值历史记录"},
    {"N29", false, "会员卡刷卡记录"},
    {"N27", false, "全部挂失(换卡)历史记录"},
    {"N5", true, "会员积分兑换历史记录"},
    {"N48", true, "关于本系统"},
    {"RzToolButton2", true, "暂时离开"},
};

// Windows still larger than the room they open in, by screen width: their own layouts have
// minimums above it. Marked as expected failures until their layouts are mended.
const QStringList kTooLargeAt1024{};
const QStringList kTooLargeAt1366{};

// A window manager's title bar over the maximised main window.
constexpr int kTitleBar = 24;

// What an operator must reach in every window, and in the checkout also its total and payment.
const QStringList kNamed{QStringLiteral("保存"), QStringLiteral("退出"), QStringLiteral("查询"),
                         QStringLiteral("合计金额"), QStringLiteral("付款情况")};

// The caption a widget shows: a button's or a label's text, a group's title, without the
// shortcut mark and the colon after a caption.
QString captionOf(const QWidget *w)
{
    QString t;
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        t = b->text();
    else if (auto *l = qobject_cast<const QLabel *>(w))
        t = l->text();
    else if (auto *g = qobject_cast<const QGroupBox *>(w))
        t = g->title();
    t.remove(QLatin1Char('&'));
    while (t.endsWith(QStringLiteral("：")) || t.endsWith(QLatin1Char(':')))
        t.chop(1);
    return t.trimmed();
}

// Empty when w is seen whole: shown, and its rectangle inside every widget it lies in up to its
// window (a child window's frame inside the main window's client area). Otherwise where it is cut.
QString cutOff(const QWidget *w)
{
    if (!w->isVisible())
        return QStringLiteral("hidden");
    QRect r = w->rect();
    const QWidget *cur = w;
    while (!cur->isWindow() && cur->parentWidget()) {
        r.translate(cur->pos());
        cur = cur->parentWidget();
        if (!cur->rect().contains(r))
            return QStringLiteral("%1,%2 %3×%4 outside %5 (%6×%7)")
                .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
                .arg(cur->objectName().isEmpty() ? QString::fromLatin1(cur->metaObject()->className()) : cur->objectName())
                .arg(cur->width()).arg(cur->height());
    }
    return QString();
}

// What is wrong with a window: its frame outside `room`, named widgets cut. The checkout must
// show its total, its payment and its two main buttons.
QStringList faultsOf(QWidget *window, const QRect &frame, const QRect &room, const QString &caption)
{
    QStringList faults;
    if (!room.contains(frame))
        faults << QStringLiteral("frame %1,%2 %3×%4 outside %5×%6")
                      .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                      .arg(room.width()).arg(room.height());
    QStringList found;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        const QString c = captionOf(w);
        if (!kNamed.contains(c) || !w->isVisibleTo(window))
            continue;
        found << c;
        const QString cut = cutOff(w);
        if (!cut.isEmpty())
            faults << c + QStringLiteral(": ") + cut;
    }
    if (caption == QStringLiteral("前台营业")) {
        for (const QString &must : kNamed.mid(0, 2) + kNamed.mid(3))
            if (!found.contains(must))
                faults << must + QStringLiteral(" not found");
        if (auto *total = window->findChild<QWidget *>(QStringLiteral("Edit4")); total && !cutOff(total).isEmpty())
            faults << QStringLiteral("合计金额's amount: ") + cutOff(total);
    }
    return faults;
}

} // namespace

class TestScreenFit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void windowFitsTheScreen_data();
    void windowFitsTheScreen();

private:
    std::unique_ptr<TestEnv> m_env;
};

void TestScreenFit::initTestCase()
{
    const QSize screen = QGuiApplication::primaryScreen()->size();
    QCOMPARE(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()), qEnvironmentVariable("SALON_SCREEN"));
    m_env = std::make_unique<TestEnv>();
    // Card issue asks for member types first when there are none.
    m_env->exec(QStringLiteral("insert into 会员类型(会员类型,服务折扣,商品折扣) values('普通卡',10,10)"));
    QVERIFY(m_env->start());
    // Maximised on the kiosk screen, as a window manager shows it: the whole screen under the
    // manager's title bar (the offscreen screen draws none).
    const QRect screenArea = QGuiApplication::primaryScreen()->availableGeometry();
    QTRY_COMPARE(MAIN->frameGeometry(), screenArea);
    MAIN->showNormal();
    QTRY_VERIFY(!MAIN->isMaximized());
    const QMargins frame(MAIN->geometry().left() - MAIN->frameGeometry().left(), 0,
                         MAIN->frameGeometry().right() - MAIN->geometry().right(),
                         MAIN->frameGeometry().bottom() - MAIN->geometry().bottom());
    MAIN->setGeometry(screenArea.adjusted(frame.left(), kTitleBar, -frame.right(), -frame.bottom()));
    QTRY_COMPARE(MAIN->geometry().top(), kTitleBar);
    QTRY_COMPARE(MAIN->mdiArea->height(), MAIN->centralWidget()->height());
}

void TestScreenFit::cleanupTestCase() { m_env.reset(); }

void TestScreenFit::windowFitsTheScreen_data()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<bool>("modal");
    for (const Opener &o : kOpeners)
        QTest::newRow(o.window) << QString::fromLatin1(o.name) << o.modal;
}

void TestScreenFit::windowFitsTheScreen()
{
    QFETCH(QString, opener);
    QFETCH(bool, modal);
    const QString caption = QString::fromUtf8(QTest::currentDataTag());
    const bool narrow = QGuiApplication::primaryScreen()->size().width() < 1366;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();

    QStringList faults;
    bool seen = false;
    if (modal) {
        whenModal([&](QWidget *w) {
            seen = w->windowTitle() == caption;
            faults = faultsOf(w, w->frameGeometry(), screen, caption);
            w->close();
        });
    }
    if (QAction *item = MAIN->menuItem(opener))
        item->trigger();
    else if (auto *button = MAIN->findChild<QToolButton *>(opener))
        button->click();
    if (modal) {
        QTRY_VERIFY2(seen, qPrintable(opener));
    } else {
        QMdiSubWindow *sub = MAIN->mdiArea->activeSubWindow();
        QVERIFY2(sub && sub->windowTitle() == caption, qPrintable(opener));
        QCoreApplication::processEvents();
        // The client area without scroll bars: a child that fits needs none.
        const QRect client(QPoint(0, 0), MAIN->mdiArea->contentsRect().size());
        faults = faultsOf(sub, sub->geometry(), client, caption);
        MAIN->mdiArea->closeAllSubWindows();
        QTRY_VERIFY(MAIN->mdiArea->subWindowList().isEmpty());
    }
    for (const ShownMessage &m : m_env->dlg.shown)
        QVERIFY2(m.icon != salon::MsgIcon::Error, qPrintable(caption + QStringLiteral(": ") + m.text));
    m_env->dlg.clear();
    const QByteArray why = "its layout's minimums are larger than the room it opens in: " +
                           faults.join(QStringLiteral("; ")).toUtf8();
    if ((narrow ? kTooLargeAt1024 : kTooLargeAt1366).contains(caption))
        QEXPECT_FAIL("", why.constData(), Continue);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

// Without SALON_SCREEN: once per screen size, each in a process of its own.
int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("SALON_SCREEN")) {
        QCoreApplication app(argc, argv);
        QTemporaryDir dir;
        int failed = 0;
        for (const QSize size : {QSize(1024, 768), QSize(1366, 768)}) {
            const QString name = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            const QString config = dir.filePath(name + QStringLiteral(".json"));
            QFile f(config);
            if (!f.open(QIODevice::WriteOnly))
                return 1;
            f.write(QStringLiteral(R"({"windowFrameMargins": true, "screens": [{"name": "Kiosk", "x": 0, "y": 0,
                "width": %1, "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                        .arg(size.width()).arg(size.height()).toUtf8());
            f.close();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("SALON_SCREEN"), name);
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
            QProcess p;
            p.setProcessEnvironment(env);
            p.setProcessChannelMode(QProcess::ForwardedChannels);
            p.start(QCoreApplication::applicationFilePath(), app.arguments().mid(1));
            if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
                ++failed;
        }
        return failed;
    }
    QApplication app(argc, argv);
    applyLook(); // the program's fonts, which the windows' sizes follow
    TestScreenFit t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_screenfit.moc"
