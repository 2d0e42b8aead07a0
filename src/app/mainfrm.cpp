#include "app/mainfrm.h"

#include "app/backup.h"
#include "app/caozuorenyuanfrm.h"
#include "app/dayinshezhifrm.h"
#include "app/dm1frm.h"
#include "app/guanyufrm.h"
#include "app/guaqifrm.h"
#include "app/loginfrm.h"
#include "app/xiugaimimafrm.h"
#include "app/marquee.h"
#include "app/yewuyuanfrm.h"
#include "common/appfolder.h"
#include "common/dates.h"
#include "common/dialogs.h"
#include "common/inifile.h"
#include "common/sql.h"
#include "frontdesk/xiangmujiagefrm.h"
#include "members/leibiefrm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>

TMAIN *MAIN = nullptr;

using namespace salon;

namespace {
const QString kDefaultShop = QStringLiteral("Quenmar美容美发店");
const QString kTitleSuffix = QStringLiteral("管理系统");
}

TMAIN::TMAIN()
{
    setObjectName(QStringLiteral("MAIN"));
    MdiArea = new QMdiArea(this);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    MdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MdiArea->setBackground(QColor(0x2f, 0x4f, 0x6f));
    setCentralWidget(MdiArea);

    // The picture and the title live on the client area beneath the child windows.
    Image1 = new QLabel(MdiArea->viewport());
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->hide();
    Label1 = new QLabel(MdiArea->viewport());
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFixedSize(1009, 65);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setAttribute(Qt::WA_TranslucentBackground);
    Label1->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont titleFont;
    titleFont.setFamilies({QStringLiteral("华文行楷"), QStringLiteral("STXingkai"), QStringLiteral("AR PL UKai CN"),
                           QStringLiteral("AR PL UKai TW")});
    titleFont.setPixelSize(67);
    Label1->setFont(titleFont);
    Label1->setStyleSheet(QStringLiteral("color: yellow; background: transparent;"));
    MdiArea->viewport()->installEventFilter(this);

    buildMenu();
    buildToolbar();
    buildStatusBar();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TMAIN::Timer1Timer);
}

TMAIN::~TMAIN()
{
    if (MAIN == this)
        MAIN = nullptr;
}

void TMAIN::buildMenu()
{
    auto add = [this](QMenu *menu, const char *name, const QString &caption, void (TMAIN::*slot)()) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        if (slot)
            connect(a, &QAction::triggered, this, slot);
        return a;
    };
    auto top = [this](const char *name, const QString &caption) {
        QMenu *m = menuBar()->addMenu(caption);
        m->setObjectName(QLatin1String(name));
        return m;
    };

    QMenu *m = top("N1", QStringLiteral("系统设置"));
    N2 = add(m, "N2", QStringLiteral("操作人员及权限设置"), &TMAIN::N2Click);
    N11 = add(m, "N11", QStringLiteral("操作员密码修改"), &TMAIN::N11Click);
    N34 = add(m, "N34", QStringLiteral("业务员档案设置"), &TMAIN::N34Click);
    N43 = add(m, "N43", QStringLiteral("服务项目-价格设置"), &TMAIN::N43Click);
    N7 = add(m, "N7", QStringLiteral("小票打印设置"), &TMAIN::N7Click);
    m->addSeparator();
    N3 = add(m, "N3", QStringLiteral("数据备份"), &TMAIN::N3Click);
    N12 = add(m, "N12", QStringLiteral("数据恢复"), &TMAIN::N12Click);
    N4 = add(m, "N4", QStringLiteral("数据初始化"), &TMAIN::N4Click);
    m->addSeparator();
    N8 = add(m, "N8", QStringLiteral("退出系统"), nullptr);
    connect(N8, &QAction::triggered, this, &QWidget::close);

    m = top("N9", QStringLiteral("会员管理"));
    N36 = add(m, "N36", QStringLiteral("会员类型设置"), &TMAIN::N36Click);
    N30 = add(m, "N30", QStringLiteral("新增会员"), &TMAIN::N30Click);
    N14 = add(m, "N14", QStringLiteral("会员档案管理"), &TMAIN::N14Click);
    N15 = add(m, "N15", QStringLiteral("会员充值"), &TMAIN::N15Click);
    N10 = add(m, "N10", QStringLiteral("会员卡挂失(换卡)"), &TMAIN::N10Click);
    N31 = add(m, "N31", QStringLiteral("会员密码忘记"), &TMAIN::N31Click);
    N32 = add(m, "N32", QStringLiteral("会员密码修改"), &TMAIN::N32Click);

    m = top("N16", QStringLiteral("基本业务"));
    N17 = add(m, "N17", QStringLiteral("前台营业"), &TMAIN::N17Click);
    N18 = add(m, "N18", QStringLiteral("欠款结账"), &TMAIN::N18Click);

    m = top("N33", QStringLiteral("商品管理"));
    N49 = add(m, "N49", QStringLiteral("商品入库"), &TMAIN::N49Click);
    N50 = add(m, "N50", QStringLiteral("商品销售"), &TMAIN::N50Click);
    N51 = add(m, "N51", QStringLiteral("商品库存查询"), &TMAIN::N51Click);
    N21 = add(m, "N21", QStringLiteral("商品入库记录查询"), &TMAIN::N21Click);
    N52 = add(m, "N52", QStringLiteral("商品销售记录查询"), &TMAIN::N52Click);

    m = top("N37", QStringLiteral("原料管理"));
    N38 = add(m, "N38", QStringLiteral("原料进货"), &TMAIN::N38Click);
    N39 = add(m, "N39", QStringLiteral("原料支出"), &TMAIN::N39Click);
    N40 = add(m, "N40", QStringLiteral("原料库存查询"), &TMAIN::N40Click);
    N41 = add(m, "N41", QStringLiteral("原料进货历史记录"), &TMAIN::N41Click);
    N42 = add(m, "N42", QStringLiteral("原料支出历史记录"), &TMAIN::N42Click);

    m = top("N19", QStringLiteral("统计报表"));
    N20 = add(m, "N20", QStringLiteral("操作人员收款报表"), &TMAIN::N20Click);
    N25 = add(m, "N25", QStringLiteral("前台营业记录查询"), &TMAIN::N25Click);
    N28 = add(m, "N28", QStringLiteral("业务一览"), &TMAIN::N28Click);
    N35 = add(m, "N35", QStringLiteral("业务员业绩汇总"), &TMAIN::N35Click);
    N22 = add(m, "N22", QStringLiteral("会员充值历史记录"), &TMAIN::N22Click);
    N29 = add(m, "N29", QStringLiteral("会员卡刷卡记录"), &TMAIN::N29Click);
    N27 = add(m, "N27", QStringLiteral("全部挂失(换卡)历史记录"), &TMAIN::N27Click);
    N5 = add(m, "N5", QStringLiteral("会员积分兑换历史记录"), &TMAIN::N5Click);

    m = top("N46", QStringLiteral("系统帮助"));
    N47 = add(m, "N47", QStringLiteral("帮助"), &TMAIN::HelpClick);
    N48 = add(m, "N48", QStringLiteral("关于"), &TMAIN::N48Click);
}

void TMAIN::buildToolbar()
{
    RzToolbar1 = addToolBar(QStringLiteral("工具栏"));
    RzToolbar1->setObjectName(QStringLiteral("RzToolbar1"));
    RzToolbar1->setMovable(false);
    RzToolbar1->setIconSize(QSize(32, 32));
    RzToolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    auto add = [this](const char *name, const QString &caption, QStyle::StandardPixmap icon,
                      std::function<void()> action) {
        auto *b = new QToolButton(RzToolbar1);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setIcon(style()->standardIcon(icon));
        b->setIconSize(QSize(32, 32));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setMinimumWidth(72);
        connect(b, &QToolButton::clicked, this, std::move(action));
        RzToolbar1->addWidget(b);
        RzToolbar1->addSeparator();
    };
    add("RzToolButton4", QStringLiteral("前台营业"), QStyle::SP_DirHomeIcon, [this] { invokeMenuItem(N17); });
    add("RzToolButton6", QStringLiteral("新增会员"), QStyle::SP_FileDialogNewFolder, [this] { invokeMenuItem(N30); });
    add("RzToolButton7", QStringLiteral("会员充值"), QStyle::SP_DialogSaveButton, [this] { invokeMenuItem(N15); });
    add("RzToolButton10", QStringLiteral("商品销售"), QStyle::SP_DialogApplyButton, [this] { invokeMenuItem(N50); });
    add("RzToolButton8", QStringLiteral("结账报表"), QStyle::SP_FileDialogDetailedView, [this] { invokeMenuItem(N20); });
    add("RzToolButton9", QStringLiteral("帮助"), QStyle::SP_DialogHelpButton, [this] { HelpClick(); });
    add("RzToolButton2", QStringLiteral("暂时离开"), QStyle::SP_BrowserStop, [this] { RzToolButton2Click(); });
    add("RzToolButton3", QStringLiteral("退出"), QStyle::SP_DialogCloseButton, [this] { close(); });
}

void TMAIN::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("RzStatusBar1"));
    bar->setSizeGripEnabled(false);
    RzStatusPane1 = new QLabel(bar);
    RzStatusPane1->setObjectName(QStringLiteral("RzStatusPane1"));
    RzStatusPane1->setFixedWidth(224);
    RzStatusPane1->setAlignment(Qt::AlignCenter);
    RzMarqueeStatus1 = new MarqueeLabel(bar);
    RzMarqueeStatus1->setObjectName(QStringLiteral("RzMarqueeStatus1"));
    RzMarqueeStatus1->setFixedWidth(378);
    RzClockStatus1 = new QLabel(bar);
    RzClockStatus1->setObjectName(QStringLiteral("RzClockStatus1"));
    RzClockStatus1->setFixedWidth(288);
    RzClockStatus1->setAlignment(Qt::AlignCenter);
    bar->addWidget(RzStatusPane1);
    bar->addWidget(RzMarqueeStatus1);
    bar->addWidget(RzClockStatus1);
    auto *clock = new QTimer(this);
    auto tick = [this] {
        const QDateTime t = salon::now();
        RzClockStatus1->setText(t.toString(QStringLiteral("yyyy年M月d日 hh:mm:ss")));
    };
    connect(clock, &QTimer::timeout, this, tick);
    clock->start(1000);
    tick();
}

bool TMAIN::startUp()
{
    SaveDialog1FileName = todayText();

    DM1->disconnect();
    if (!DM1->connectTo(databasePath())) {
        error(nullptr, QStringLiteral("无法连接到指定的数据库！请重试！"), QStringLiteral("错误"));
        return false;
    }

    const QString shop = readSetting(QStringLiteral("店铺名称"), kDefaultShop);
    const QString slogan = readSetting(QStringLiteral("广告语"), QString());
    QString background = readSetting(QStringLiteral("背景"), QString());
    if (background.isEmpty())
        background = appPath(QStringLiteral("image/001.jpg"));

    setWindowTitle(shop + kTitleSuffix);
    Label1->setText(shop + kTitleSuffix);
    loadBackground(background);
    RzMarqueeStatus1->setText(slogan);

    if (!loginform)
        loginform = new Tloginform();
    return loginform->exec() == QDialog::Accepted;
}

void TMAIN::loadBackground(const QString &path)
{
    Image1->hide();
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage img = reader.read();
    if (img.isNull())
        return;
    Image1->setPixmap(QPixmap::fromImage(img));
    Image1->setGeometry(MdiArea->viewport()->rect());
    Image1->lower();
    Image1->show();
}

bool TMAIN::ActivateChildByCaption(const QString &caption)
{
    const auto windows = MdiArea->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow *w : windows) {
        if (w->windowTitle() != caption)
            continue;
        w->showNormal();
        w->setEnabled(true);
        w->show();
        MdiArea->setActiveSubWindow(w);
        w->setFocus();
        return true;
    }
    return false;
}

void TMAIN::addChild(QWidget *w, const QString &caption, int left)
{
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowTitle(caption);
    QMdiSubWindow *sub = MdiArea->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(caption);
    // A child that closes itself (its own 退出 button) takes its frame with it.
    connect(w, &QObject::destroyed, sub, &QWidget::close, Qt::QueuedConnection);
    sub->move(left, 0);
    sub->show();
    MdiArea->setActiveSubWindow(sub);
}

void TMAIN::invokeMenuItem(QAction *item)
{
    if (item && item->isEnabled())
        item->trigger();
}

QAction *TMAIN::menuItem(const QString &objectName) const { return findChild<QAction *>(objectName); }

void TMAIN::endByRequest()
{
    m_endByRequest = true;
    close();
    QApplication::quit();
}

void TMAIN::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    if (!m_shownOnce) {
        m_shownOnce = true;
        Timer1->start();
    }
}

void TMAIN::Timer1Timer()
{
    Timer1->stop();
    if (Label1->text() == kDefaultShop + kTitleSuffix) {
        error(this, QStringLiteral("请设置您的店铺名称！"));
        invokeMenuItem(N7);
    }
}

void TMAIN::resizeEvent(QResizeEvent *e)
{
    QMainWindow::resizeEvent(e);
    placeTitle();
}

void TMAIN::placeTitle()
{
    // Centred across the window's outer width, slightly above the middle; truncating division.
    const QRect outer = frameGeometry();
    Label1->move((outer.width() - Label1->width()) / 2, (outer.height() - 2 * Label1->height()) / 2);
}

bool TMAIN::eventFilter(QObject *o, QEvent *e)
{
    if (o == MdiArea->viewport() && e->type() == QEvent::Resize) {
        Image1->setGeometry(MdiArea->viewport()->rect());
        Image1->lower();
    }
    return QMainWindow::eventFilter(o, e);
}

void TMAIN::closeEvent(QCloseEvent *e)
{
    if (!m_endByRequest) {
        if (!ask(this, QStringLiteral("系统提示"), QStringLiteral("确实要退出本系统吗？"))) {
            e->ignore();
            return;
        }
        backupAtExit();
    }
    e->accept();
    QApplication::quit();
}

void TMAIN::HelpClick()
{
    const QString help = appPath(QStringLiteral("help.chm"));
    if (QFileInfo::exists(help))
        dialogs().openUrl(QUrl::fromLocalFile(help));
}

namespace {
const QString kBackupFilter = QStringLiteral("BAK文件 (*.BAK *.bak);;所有文件 (*)");
}

void TMAIN::backupAtExit()
{
    if (!DM1 || !DM1->isConnected())
        return;
    const QString target = appPath(QStringLiteral("backup/") + todayText() + QStringLiteral(".bak"));
    if (!backupDatabase(DM1->db(), target)) {
        error(this, QStringLiteral("备份数据失败，请重试！"), QStringLiteral("错误"));
        return;
    }
    if (ask(this, QStringLiteral("提示"),
            QStringLiteral("退出系统前软件已经自动进行数据备份！，备份文件名称为当前日期，备份文件存放地址为软件安装目录下的"
                           "“backup”文件夹下。您还需要再次手动备份，以便保留备份文件副本吗？点击“确定”再次进行备份，点击"
                           "“取消”不再次备份！")))
        invokeMenuItem(N3);
}

void TMAIN::N2Click() { openChild<Tcaozuorenyuan>(QStringLiteral("操作人员设置"), 220); }
void TMAIN::N11Click() { openChild<Txiugaimima>(QStringLiteral("修改密码"), 330); }
void TMAIN::N34Click()
{
    Tyewuyuan w;
    w.exec();
}
void TMAIN::N43Click()
{
    openChild<Txiangmujiage>(QStringLiteral("服务项目/价格设置"), 100);
}
void TMAIN::N7Click()
{
    Tdayinshezhi w;
    w.exec();
}

// Manual backup: the chosen name with ".bak" appended, always.
void TMAIN::N3Click()
{
    QString preset = SaveDialog1FileName;
    if (QFileInfo(preset).isRelative())
        preset = appPath(QStringLiteral("backup/") + preset);
    const QString chosen = dialogs().saveFileName(this, QStringLiteral("数据备份"), preset, kBackupFilter);
    if (chosen.isEmpty())
        return;
    SaveDialog1FileName = chosen;
    if (backupDatabase(DM1->db(), chosen + QStringLiteral(".bak")))
        info(this, QStringLiteral("备份数据成功！"));
    else
        error(this, QStringLiteral("备份数据失败，请重试！!"), QStringLiteral("错误"));
}

void TMAIN::N12Click()
{
    if (!ask(this, QStringLiteral("数据恢复"), QStringLiteral("数据库恢复将要覆盖原来数据库中所有的数据，继续吗？")))
        return;
    const QString chosen =
        dialogs().openFileName(this, QStringLiteral("数据恢复"), appPath(QStringLiteral("backup")), kBackupFilter);
    if (chosen.isEmpty())
        return;
    switch (restoreDatabase(DM1->db(), chosen)) {
    case RestoreResult::Restored:
        info(this, QStringLiteral("恢复数据成功！请您重新运行软件！"));
        endByRequest();
        break;
    case RestoreResult::NotADatabase:
        error(this, QStringLiteral("所选文件不是本系统的数据库备份文件，不能恢复！数据库未作任何改动。"),
              QStringLiteral("错误"));
        break;
    case RestoreResult::Failed:
        error(this, QStringLiteral("恢复数据失败，请重试！!"), QStringLiteral("错误"));
        break;
    }
}

void TMAIN::N4Click()
{
    if (!ask(this, QStringLiteral("数据初始化"),
             QStringLiteral("确实进行数据初始化？如果进行本项操作，将要清空数据库中的全部内容！该操作不可恢复！")))
        return;
    try {
        initialiseData(DM1->db());
    } catch (const SqlError &e) {
        error(this, e.text(), QStringLiteral("错误"));
        return;
    }
    info(this, QStringLiteral("初始化成功！"));
}

void TMAIN::N36Click()
{
    Tleibie list(this);
    list.exec();
}
void TMAIN::N30Click() {}
void TMAIN::N14Click() {}
void TMAIN::N15Click() {}
void TMAIN::N10Click() {}

void TMAIN::N31Click()
{
    if (loginform->CurrentOperatorNo() != QLatin1String("0001")) {
        error(this, QStringLiteral("对不起！只有系统管理员有此权限！"), QStringLiteral("错误"));
        return;
    }
}

void TMAIN::N32Click() {}
void TMAIN::N17Click() {}
void TMAIN::N18Click() {}
void TMAIN::N49Click() {}
void TMAIN::N50Click() {}
void TMAIN::N51Click() {}
void TMAIN::N21Click() {}
void TMAIN::N52Click() {}
void TMAIN::N38Click() {}
void TMAIN::N39Click() {}
void TMAIN::N40Click() {}
void TMAIN::N41Click() {}
void TMAIN::N42Click() {}
void TMAIN::N20Click() {}
void TMAIN::N25Click() {}
void TMAIN::N28Click() {}
void TMAIN::N35Click() {}
void TMAIN::N22Click() {}
void TMAIN::N29Click() {}
void TMAIN::N27Click() {}
void TMAIN::N5Click() {}
void TMAIN::N48Click()
{
    Tguanyu about;
    about.exec();
}

void TMAIN::RzToolButton2Click()
{
    Tguaqi lock;
    lock.exec();
}
