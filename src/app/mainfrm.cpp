/*
 * Implements the main window. An MDI area has a background picture and the shop title beneath the
 * child windows. The menu's actions open child windows or modal dialogs, and toolbar buttons
 * mostly go through those actions. The status bar shows the operator, a marquee and a clock.
 * startUp cleans leftover temporaries, connects DM1, applies the saved settings and runs the
 * login; the session's operatorChanged signal then drives applyPermissions. Backup, restore and
 * initialisation set m_backingUp or m_replacingData while they run, and closeEvent refuses to
 * close while either is set. A normal close asks first, then backs up to backup/<today>.bak.
 */
#include "app/mainfrm.h"

#include "app/backup.h"
#include "app/caozuorenyuanfrm.h"
#include "app/xinzengcaozuorenyuanfrm.h"
#include "app/dayinshezhifrm.h"
#include "app/guanyufrm.h"
#include "app/guaqifrm.h"
#include "app/loginfrm.h"
#include "app/marquee.h"
#include "app/xiugaimimafrm.h"
#include "app/yewuyuanfrm.h"
#include "common/appfolder.h"
#include "common/dates.h"
#include "common/dialogs.h"
#include "common/inifile.h"
#include "common/placement.h"
#include "common/sql.h"
#include "data/dm1frm.h"
#include "data/permissions.h"
#include "data/session.h"
#include "frontdesk/baobiaofrm.h"
#include "frontdesk/chongzhijilufrm.h"
#include "frontdesk/jiluchaxunfrm.h"
#include "frontdesk/qiankuanjiezhangfrm.h"
#include "frontdesk/shuakajilufrm.h"
#include "frontdesk/xiangmujiagefrm.h"
#include "frontdesk/yejifrm.h"
#include "frontdesk/yewuyilanfrm.h"
#include "frontdesk/yingyefrm.h"
#include "members/chongzhifrm.h"
#include "members/daorufrm.h"
#include "members/guashifrm.h"
#include "members/guashilishifrm.h"
#include "members/kamimaxiugaifrm.h"
#include "members/leibiefrm.h"
#include "members/xiangxijilufrm.h"
#include "members/xinhuiyuanfrm.h"
#include "members/xinkafafangfrm.h"
#include "members/zhaohuimimafrm.h"
#include "stock/kucunfrm.h"
#include "stock/peijiankucunfrm.h"
#include "stock/peijianrukuchaxunfrm.h"
#include "stock/peijianrukufrm.h"
#include "stock/peijianxiaoshouchaxunfrm.h"
#include "stock/peijianxiaoshoufrm.h"
#include "stock/yuanliaojinhuofrm.h"
#include "stock/yuanliaojinhuojilufrm.h"
#include "stock/yuanliaozhichufrm.h"
#include "stock/yuanliaozhichujilufrm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMenuBar>
#include <QStatusBar>
#include <QScopeGuard>
#include <QStyle>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TMAIN *MAIN = nullptr;

using namespace salon;

namespace {
const QString kDefaultShop = QStringLiteral("Quenmar美容美发店");
const QString kTitleSuffix = QStringLiteral("管理系统");
}

TMAIN::TMAIN()
{
    setObjectName(QStringLiteral("MAIN"));
    // applyPermissions uses operatorPane and the menu items, which are built further down. So the
    // signal must not arrive before this constructor has finished.
    connect(&Session::instance(), &Session::operatorChanged, this, &TMAIN::applyPermissions);
    setWindowOpener(this);
    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName(QStringLiteral("MdiArea"));
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setBackground(QColor(0x2f, 0x4f, 0x6f));
    setCentralWidget(mdiArea);

    // The picture and the title live on the client area beneath the child windows.
    backgroundPicture = new QLabel(mdiArea->viewport());
    backgroundPicture->setObjectName(QStringLiteral("Image1"));
    backgroundPicture->setScaledContents(true);
    backgroundPicture->hide();
    titleLabel = new QLabel(mdiArea->viewport());
    titleLabel->setObjectName(QStringLiteral("Label1"));
    titleLabel->setFixedSize(1009, 65);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setAttribute(Qt::WA_TranslucentBackground);
    // Clicks pass through the title to the MDI area beneath it.
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont titleFont;
    // The families are tried in order, so the first one installed on the system is used.
    titleFont.setFamilies({QStringLiteral("华文行楷"), QStringLiteral("STXingkai"), QStringLiteral("AR PL UKai CN"),
                           QStringLiteral("AR PL UKai TW")});
    titleFont.setPixelSize(67);
    titleLabel->setFont(titleFont);
    titleLabel->setStyleSheet(QStringLiteral("color: yellow; background: transparent;"));
    // The viewport is filtered so that a resize can refit the picture and move the title.
    mdiArea->viewport()->installEventFilter(this);

    buildMenu();
    buildToolbar();
    buildStatusBar();

    reminderTimer = new QTimer(this);
    reminderTimer->setObjectName(QStringLiteral("Timer1"));
    // The timer fires once: remindShopName stops it on its first timeout, 100 ms after the first
    // show.
    reminderTimer->setInterval(100);
    connect(reminderTimer, &QTimer::timeout, this, &TMAIN::remindShopName);
}

TMAIN::~TMAIN()
{
    if (MAIN == this)
        MAIN = nullptr;
    if (windowOpener() == this)
        setWindowOpener(nullptr);
}

void TMAIN::buildMenu()
{
    auto add = [this](QMenu *menu, const char *name, const QString &caption, void (TMAIN::*slot)()) {
        QAction *a = menu->addAction(caption);
        // These object names are what menuItem() and the kPermissions table use to find an action.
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
    operatorsItem = add(m, "N2", QStringLiteral("操作人员及权限设置"), &TMAIN::openOperators);
    ownPasswordItem = add(m, "N11", QStringLiteral("操作员密码修改"), &TMAIN::openOwnPasswordChange);
    salespersonsItem = add(m, "N34", QStringLiteral("业务员档案设置"), &TMAIN::openSalespersons);
    priceListItem = add(m, "N43", QStringLiteral("服务项目-价格设置"), &TMAIN::openPriceList);
    receiptSettingsItem = add(m, "N7", QStringLiteral("小票打印设置"), &TMAIN::openReceiptSettings);
    m->addSeparator();
    backupItem = add(m, "N3", QStringLiteral("数据备份"), &TMAIN::backupByHand);
    restoreItem = add(m, "N12", QStringLiteral("数据恢复"), &TMAIN::restoreBackup);
    initialiseItem = add(m, "N4", QStringLiteral("数据初始化"), &TMAIN::initialiseDatabase);
    m->addSeparator();
    exitItem = add(m, "N8", QStringLiteral("退出系统"), nullptr);
    // Exit goes through close(), so closeEvent asks its question and makes the backup.
    connect(exitItem, &QAction::triggered, this, &QWidget::close);

    m = top("N9", QStringLiteral("会员管理"));
    memberTypesItem = add(m, "N36", QStringLiteral("会员类型设置"), &TMAIN::openMemberTypes);
    newMemberItem = add(m, "N30", QStringLiteral("新增会员"), &TMAIN::openCardIssue);
    memberListItem = add(m, "N14", QStringLiteral("会员档案管理"), &TMAIN::openMemberList);
    rechargeItem = add(m, "N15", QStringLiteral("会员充值"), &TMAIN::openRecharge);
    cardLossItem = add(m, "N10", QStringLiteral("会员卡挂失(换卡)"), &TMAIN::openCardLoss);
    cardPasswordLookUpItem = add(m, "N31", QStringLiteral("会员密码忘记"), &TMAIN::openCardPasswordLookUp);
    cardPasswordChangeItem = add(m, "N32", QStringLiteral("会员密码修改"), &TMAIN::openCardPasswordChange);

    m = top("N16", QStringLiteral("基本业务"));
    checkoutItem = add(m, "N17", QStringLiteral("前台营业"), &TMAIN::openCheckout);
    debtSettlementItem = add(m, "N18", QStringLiteral("欠款结账"), &TMAIN::openDebtSettlement);

    m = top("N33", QStringLiteral("商品管理"));
    goodsStockInItem = add(m, "N49", QStringLiteral("商品入库"), &TMAIN::openGoodsStockIn);
    goodsSaleItem = add(m, "N50", QStringLiteral("商品销售"), &TMAIN::openGoodsSale);
    goodsStockItem = add(m, "N51", QStringLiteral("商品库存查询"), &TMAIN::openGoodsStock);
    goodsStockInQueryItem = add(m, "N21", QStringLiteral("商品入库记录查询"), &TMAIN::openGoodsStockInQuery);
    goodsSalesQueryItem = add(m, "N52", QStringLiteral("商品销售记录查询"), &TMAIN::openGoodsSalesQuery);

    m = top("N37", QStringLiteral("原料管理"));
    rawPurchaseItem = add(m, "N38", QStringLiteral("原料进货"), &TMAIN::openRawPurchase);
    rawConsumptionItem = add(m, "N39", QStringLiteral("原料支出"), &TMAIN::openRawConsumption);
    rawStockItem = add(m, "N40", QStringLiteral("原料库存查询"), &TMAIN::openRawStock);
    rawPurchaseHistoryItem = add(m, "N41", QStringLiteral("原料进货历史记录"), &TMAIN::openRawPurchaseHistory);
    rawConsumptionHistoryItem = add(m, "N42", QStringLiteral("原料支出历史记录"), &TMAIN::openRawConsumptionHistory);

    m = top("N19", QStringLiteral("统计报表"));
    cashReportItem = add(m, "N20", QStringLiteral("操作人员收款报表"), &TMAIN::openCashReport);
    businessQueryItem = add(m, "N25", QStringLiteral("前台营业记录查询"), &TMAIN::openBusinessQuery);
    overviewItem = add(m, "N28", QStringLiteral("业务一览"), &TMAIN::openOverview);
    salespersonReportItem = add(m, "N35", QStringLiteral("业务员业绩汇总"), &TMAIN::openSalespersonReport);
    rechargeHistoryItem = add(m, "N22", QStringLiteral("会员充值历史记录"), &TMAIN::openRechargeHistory);
    cardPaymentHistoryItem = add(m, "N29", QStringLiteral("会员卡刷卡记录"), &TMAIN::openCardPaymentHistory);
    lossHistoryItem = add(m, "N27", QStringLiteral("全部挂失(换卡)历史记录"), &TMAIN::openLossHistory);
    pointsHistoryItem = add(m, "N5", QStringLiteral("会员积分兑换历史记录"), &TMAIN::openPointsHistory);

    m = top("N46", QStringLiteral("系统帮助"));
    helpItem = add(m, "N47", QStringLiteral("帮助"), &TMAIN::openHelp);
    aboutItem = add(m, "N48", QStringLiteral("关于"), &TMAIN::openAbout);
}

void TMAIN::buildToolbar()
{
    toolbar = addToolBar(QStringLiteral("工具栏"));
    toolbar->setObjectName(QStringLiteral("RzToolbar1"));
    toolbar->setMovable(false);
    toolbar->setIconSize(QSize(32, 32));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    auto add = [this](const char *name, const QString &caption, QStyle::StandardPixmap icon,
                      std::function<void()> action) {
        auto *b = new QToolButton(toolbar);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setIcon(style()->standardIcon(icon));
        b->setIconSize(QSize(32, 32));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setMinimumWidth(72);
        // Each button is connected to its own lambda, which is moved in.
        connect(b, &QToolButton::clicked, this, std::move(action));
        toolbar->addWidget(b);
        toolbar->addSeparator();
    };
    // Going through invokeMenuItem means a menu item disabled by permissions also makes its button
    // do nothing. 帮助, 暂时离开 and 退出 do not go through a menu item.
    add("RzToolButton4", QStringLiteral("前台营业"), QStyle::SP_DirHomeIcon, [this] { invokeMenuItem(checkoutItem); });
    add("RzToolButton6", QStringLiteral("新增会员"), QStyle::SP_FileDialogNewFolder, [this] { invokeMenuItem(newMemberItem); });
    add("RzToolButton7", QStringLiteral("会员充值"), QStyle::SP_DialogSaveButton, [this] { invokeMenuItem(rechargeItem); });
    add("RzToolButton10", QStringLiteral("商品销售"), QStyle::SP_DialogApplyButton, [this] { invokeMenuItem(goodsSaleItem); });
    add("RzToolButton8", QStringLiteral("结账报表"), QStyle::SP_FileDialogDetailedView, [this] { invokeMenuItem(cashReportItem); });
    add("RzToolButton9", QStringLiteral("帮助"), QStyle::SP_DialogHelpButton, [this] { openHelp(); });
    add("RzToolButton2", QStringLiteral("暂时离开"), QStyle::SP_BrowserStop, [this] { lockScreen(); });
    add("RzToolButton3", QStringLiteral("退出"), QStyle::SP_DialogCloseButton, [this] { close(); });
}

void TMAIN::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("RzStatusBar1"));
    bar->setSizeGripEnabled(false);
    operatorPane = new QLabel(bar);
    operatorPane->setObjectName(QStringLiteral("RzStatusPane1"));
    operatorPane->setFixedWidth(224);
    operatorPane->setAlignment(Qt::AlignCenter);
    sloganMarquee = new MarqueeLabel(bar);
    sloganMarquee->setObjectName(QStringLiteral("RzMarqueeStatus1"));
    sloganMarquee->setFixedWidth(378);
    clockPane = new QLabel(bar);
    clockPane->setObjectName(QStringLiteral("RzClockStatus1"));
    clockPane->setFixedWidth(288);
    clockPane->setAlignment(Qt::AlignCenter);
    bar->addWidget(operatorPane);
    bar->addWidget(sloganMarquee);
    bar->addWidget(clockPane);
    auto *clock = new QTimer(this);
    auto tick = [this] {
        const QDateTime t = salon::now();
        // Month and day have no leading zero, while the time always shows two digits per field.
        clockPane->setText(t.toString(QStringLiteral("yyyy年M月d日 hh:mm:ss")));
    };
    connect(clock, &QTimer::timeout, this, tick);
    clock->start(1000);
    // The clock is filled at once, so it is not blank for the first second.
    tick();
}

bool TMAIN::startUp()
{
    // The first manual backup offers today's text as its file name.
    manualBackupName = todayText();
    // What a backup, restore, export or settings save killed part-way left in the program's folders.
    removeStaleTemporaries(appDir());
    removeStaleTemporaries(QFileInfo(databasePath()).absolutePath());
    removeStaleTemporaries(appPath(QStringLiteral("backup")));

    // Any earlier connection is dropped before the new one is opened.
    DM1->disconnect();
    if (!DM1->connectTo(databasePath())) {
        error(nullptr, QStringLiteral("无法连接到指定的数据库！请重试！"), QStringLiteral("错误"));
        return false;
    }

    const QString shop = readSetting(QStringLiteral("店铺名称"), kDefaultShop);
    const QString slogan = readSetting(QStringLiteral("广告语"), QString());
    QString background = readSetting(QStringLiteral("背景"), QString());
    // An empty or missing setting falls back to the image shipped in the program's folder.
    if (background.isEmpty())
        background = appPath(QStringLiteral("image/001.jpg"));

    setWindowTitle(shop + kTitleSuffix);
    titleLabel->setText(shop + kTitleSuffix);
    loadBackground(background);
    sloganMarquee->setText(slogan);

    if (!loginform)
        loginform = new Tloginform();
    return loginform->exec() == QDialog::Accepted;
}

// The guarded items follow the logged-in operator: all off, then each granted one on.
void TMAIN::applyPermissions(const QString &operatorNo)
{
    operatorPane->setText(QStringLiteral("当前用户为:") + operatorNo);
    // For example, an empty operator number (a logout) disables every guarded item, and the pane
    // reads "当前用户为:" with nothing after it.
    for (const Permission &p : kPermissions)
        menuItem(QLatin1String(p.item))->setEnabled(false);
    if (operatorNo.isEmpty())
        return;
    for (const Permission &p : kPermissions) {
        if (hasPermission(DM1->db(), operatorNo, QString::fromUtf8(p.name)))
            menuItem(QLatin1String(p.item))->setEnabled(true);
    }
}

void TMAIN::loadBackground(const QString &path)
{
    // The picture is hidden first, so any failure below leaves no picture instead of the old one.
    backgroundPicture->hide();
    // Only a regular file: opening a FIFO or a device would block the program before its login.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    QFile file;
    // With AutoCloseHandle the QFile closes the descriptor when it is destroyed. When the open
    // fails, the descriptor is closed by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return;
    }
    QImageReader reader(&file);
    // Auto-transform applies the orientation stored in the image file, such as in JPEG EXIF data.
    reader.setAutoTransform(true);
    const QImage img = reader.read();
    if (img.isNull())
        return;
    backgroundPicture->setPixmap(QPixmap::fromImage(img));
    // The picture is stretched over the whole viewport, because its contents are scaled.
    backgroundPicture->setGeometry(mdiArea->viewport()->rect());
    backgroundPicture->lower();
    backgroundPicture->show();
}

bool TMAIN::ActivateChildByCaption(const QString &caption)
{
    // The first window in creation order whose title matches is raised. The result is false when
    // none matches.
    const auto windows = mdiArea->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow *w : windows) {
        if (w->windowTitle() != caption)
            continue;
        // showNormal undoes minimising or maximising, and setEnabled undoes any disabling before
        // the window is activated.
        w->showNormal();
        w->setEnabled(true);
        w->show();
        mdiArea->setActiveSubWindow(w);
        w->setFocus();
        return true;
    }
    return false;
}

void TMAIN::addChild(QWidget *w, const QString &caption, int left)
{
    // Both the child widget and its frame delete themselves when closed.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowTitle(caption);
    QMdiSubWindow *sub = mdiArea->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(caption);
    // A child that closes itself (its own 退出 button) takes its frame with it.
    connect(w, &QObject::destroyed, sub, &QWidget::close, Qt::QueuedConnection);
    // At (left, 0) while it fits the client area, else moved and shrunk inside it.
    sub->show();
    placeChild(sub, left);
    mdiArea->setActiveSubWindow(sub);
}

void TMAIN::invokeMenuItem(QAction *item)
{
    // A null or disabled item does nothing, so callers need no permission checks of their own.
    if (item && item->isEnabled())
        item->trigger();
}

QAction *TMAIN::menuItem(const QString &objectName) const { return findChild<QAction *>(objectName); }

void TMAIN::endByRequest()
{
    // The flag makes closeEvent skip its question and the exit backup. quit() ends the loop even
    // when closeEvent ignored the close.
    m_endByRequest = true;
    close();
    QApplication::quit();
}

void TMAIN::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    if (!m_shownOnce) {
        m_shownOnce = true;
        reminderTimer->start();
    }
}

void TMAIN::remindShopName()
{
    reminderTimer->stop();
    // The reminder appears while the title is still the default shop name. It then opens the
    // receipt settings, but only if that item is enabled.
    if (titleLabel->text() == kDefaultShop + kTitleSuffix) {
        error(this, QStringLiteral("请设置您的店铺名称！"));
        invokeMenuItem(receiptSettingsItem);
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
    // Measured from the client area's corner under the menu bar, where the toolbar starts, not
    // from the picture's corner under the toolbar.
    const QRect outer = frameGeometry();
    // Worked example: a 1200×800 frame and the 1009×65 label give x=(1200-1009)/2=95 and
    // y=(800-130)/2=335. Below a menu bar ending at 24, the point (95,360) in window coordinates
    // is mapped into the viewport.
    const QPoint onClient((outer.width() - titleLabel->width()) / 2, (outer.height() - 2 * titleLabel->height()) / 2);
    const QWidget *menu = menuWidget();
    const QPoint clientCorner(0, menu && !menu->isHidden() ? menu->geometry().bottom() + 1 : 0);
    titleLabel->move(mdiArea->viewport()->mapFrom(this, clientCorner + onClient));
}

bool TMAIN::eventFilter(QObject *o, QEvent *e)
{
    if (o == mdiArea->viewport() && e->type() == QEvent::Resize) {
        // The picture is refitted and kept lowest whenever the viewport changes size.
        backgroundPicture->setGeometry(mdiArea->viewport()->rect());
        backgroundPicture->lower();
        placeTitle(); // the toolbar's height moves the picture's corner
    }
    return QMainWindow::eventFilter(o, e);
}

void TMAIN::closeEvent(QCloseEvent *e)
{
    // The window repaints while a backup runs; a close asked meanwhile would start another one.
    // So it does while a restore or an initialisation runs, which the closing must not cut short.
    if (m_backingUp || m_replacingData) {
        e->ignore();
        return;
    }
    if (!m_endByRequest) {
        if (!ask(this, QStringLiteral("系统提示"), QStringLiteral("确实要退出本系统吗？"))) {
            e->ignore();
            return;
        }
        // The exit backup runs before the close is accepted. If it fails or is stopped, the
        // program still closes.
        backupAtExit();
    }
    e->accept();
    // quit() is called explicitly because main turns off quitting when the last window closes.
    QApplication::quit();
}

void TMAIN::openHelp()
{
    const QString help = appPath(QStringLiteral("help.chm"));
    // A missing help file is skipped without any message.
    if (QFileInfo::exists(help))
        dialogs().openUrl(QUrl::fromLocalFile(help));
}

namespace {
const QString kBackupFilter = QStringLiteral("BAK文件 (*.BAK *.bak);;所有文件 (*)");

// A failure's own message, then on a line of its own why it failed.
QString withReason(const QString &message, const QString &why)
{
    // For example, an empty reason gives the message alone, and "x" gives the message, a newline,
    // then "x".
    return why.isEmpty() ? message : message + QLatin1Char('\n') + why;
}
}

// A copy long enough to be made in steps shows its progress from its first step on (a small one
// is done before a dialog would show, so it makes none); 取消 stops it, target left as it was.
TMAIN::BackupEnd TMAIN::backUpTo(const QString &target, QString *why)
{
    // The progress dialog is created only on the first callback.
    std::unique_ptr<Progress> progress;
    bool stopped = false;
    m_backingUp = true;
    // The scope guard clears the flag on every way out, including an exception.
    const auto over = qScopeGuard([this] { m_backingUp = false; });
    const bool written = backupDatabase(DM1->db(), target, why, [&](qint64 done, qint64 total) {
        if (!progress)
            progress = dialogs().progress(this, QStringLiteral("数据备份"), QStringLiteral("正在备份数据，请稍候……"));
        // A false return from advance means 取消 was pressed, and returning false asks
        // backupDatabase to stop.
        stopped = !progress->advance(done, total);
        return !stopped;
    });
    // A written file is Written; otherwise a stop by the operator is Stopped, and anything else is
    // Failed.
    return written ? BackupEnd::Written : stopped ? BackupEnd::Stopped : BackupEnd::Failed;
}

void TMAIN::backupAtExit()
{
    // With no open database there is nothing to back up, and closing goes on.
    if (!DM1 || !DM1->isConnected())
        return;
    // The file is named after today's date, in the backup folder of the program.
    const QString target = appPath(QStringLiteral("backup/") + todayText() + QStringLiteral(".bak"));
    QString why;
    switch (backUpTo(target, &why)) {
    case BackupEnd::Written:
        break;
    case BackupEnd::Stopped:
        // The operator chose not to wait: the program goes on closing.
        return;
    case BackupEnd::Failed:
        error(this, withReason(QStringLiteral("备份数据失败，请重试！"), why), QStringLiteral("错误"));
        return;
    }
    if (ask(this, QStringLiteral("提示"),
            QStringLiteral("退出系统前软件已经自动进行数据备份！，备份文件名称为当前日期，备份文件存放地址为软件安装目录下的"
                           "“backup”文件夹下。您还需要再次手动备份，以便保留备份文件副本吗？点击“确定”再次进行备份，点击"
                           "“取消”不再次备份！")))
        invokeMenuItem(backupItem);
}

// openChild's second argument is the left position handed to addChild.
void TMAIN::openOperators() { openChild<Tcaozuorenyuan>(QStringLiteral("操作人员设置"), 220); }
QWidget *TMAIN::openAddOperator()
{
    return openChild<Txinzengcaozuorenyuan>(QStringLiteral("新增操作人员"), 150);
}
void TMAIN::openOwnPasswordChange() { openChild<Txiugaimima>(QStringLiteral("修改密码"), 330); }
void TMAIN::openSalespersons()
{
    // The modal windows below live on the stack and are destroyed when exec returns.
    Tyewuyuan w;
    w.exec();
}
void TMAIN::openPriceList()
{
    openChild<Txiangmujiage>(QStringLiteral("服务项目/价格设置"), 100);
}
void TMAIN::openReceiptSettings()
{
    Tdayinshezhi w;
    // The connection lets a picture chosen in the dialog show at once; it ends when w is
    // destroyed.
    connect(&w, &Tdayinshezhi::backgroundChosen, this, &TMAIN::loadBackground);
    w.exec();
}

// Manual backup: the chosen name with ".bak" appended, always; an existing file of that name is
// replaced only when the operator agrees.
void TMAIN::backupByHand()
{
    QString preset = manualBackupName;
    // A relative name, such as the preset from todayText, is placed in the backup folder.
    if (QFileInfo(preset).isRelative())
        preset = appPath(QStringLiteral("backup/") + preset);
    const QString chosen = dialogs().saveFileName(this, QStringLiteral("数据备份"), preset, kBackupFilter);
    if (chosen.isEmpty())
        return;
    // The name is remembered without ".bak", and the next manual backup offers it again.
    manualBackupName = chosen;
    // For example, choosing "/data/backup/shop" writes "/data/backup/shop.bak"; choosing
    // "shop.bak" writes "shop.bak.bak".
    const QString target = chosen + QStringLiteral(".bak");
    // Refused before the question: the program's own file is never to be replaced.
    if (isOwnDatabaseFile(DM1->db(), target)) {
        error(this, kBackupOntoOwnFile, QStringLiteral("错误"));
        return;
    }
    // The question is asked for the file that is actually written, so no file is replaced unasked.
    if ((QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        && !dialogs().question(this, QStringLiteral("确认另存为"),
                               QStringLiteral("%1 已存在。\n要替换它吗？").arg(QDir::toNativeSeparators(target)),
                               MsgIcon::Warning))
        return;
    QString why;
    switch (backUpTo(target, &why)) {
    case BackupEnd::Written:
        info(this, QStringLiteral("备份数据成功！"));
        break;
    case BackupEnd::Stopped:
        break;
    case BackupEnd::Failed:
        error(this, withReason(QStringLiteral("备份数据失败，请重试！!"), why), QStringLiteral("错误"));
        break;
    }
}

namespace {
// The progress of a restore or an initialisation, shown over parent in shown from its first step
// on (a small one is done before a dialog would show, so it makes none).
CopyProgress progressIn(QWidget *parent, std::unique_ptr<Progress> &shown, const QString &title, const QString &text)
{
    // shown is captured by reference, so it must outlive every call to the callback. Both callers
    // declare it in the same scope as the call.
    return [parent, &shown, title, text](qint64 done, qint64 total) {
        if (!shown)
            shown = dialogs().progress(parent, title, text);
        return shown->advance(done, total);
    };
}
} // namespace

void TMAIN::restoreBackup()
{
    if (!ask(this, QStringLiteral("数据恢复"), QStringLiteral("数据库恢复将要覆盖原来数据库中所有的数据，继续吗？")))
        return;
    const QString chosen =
        dialogs().openFileName(this, QStringLiteral("数据恢复"), appPath(QStringLiteral("backup")), kBackupFilter);
    if (chosen.isEmpty())
        return;
    QString kept, why;
    RestoreResult result;
    {
        // The flag is set only inside this block, so it is already cleared before the message
        // boxes and endByRequest below, whose close it would otherwise block.
        m_replacingData = true;
        const auto over = qScopeGuard([this] { m_replacingData = false; });
        std::unique_ptr<Progress> progress;
        // kept receives the path where the previous data was saved. The lambda lets the restore
        // reopen DM1's connection.
        result = restoreDatabase(DM1->db(), chosen, &kept, &why, [] { return DM1->reopen(); },
                                 progressIn(this, progress, QStringLiteral("数据恢复"), QStringLiteral("正在恢复数据，请稍候……")));
    }
    // A failure that leaves no open connection ends the program, because nothing else can work
    // without the database.
    if (result == RestoreResult::Failed && !DM1->isConnected()) {
        // The old database is in place but cannot be opened again: nothing could be saved.
        error(this, withReason(QStringLiteral("恢复数据失败，请重试！!"), why) +
                        QStringLiteral("\n数据库无法重新打开，请您重新运行软件！"),
              QStringLiteral("错误"));
        endByRequest();
        return;
    }
    switch (result) {
    case RestoreResult::Restored:
        info(this, QStringLiteral("恢复数据成功！请您重新运行软件！\n恢复前的数据已保存为：%1")
                       .arg(QDir::toNativeSeparators(kept)));
        // A successful restore also ends the program, and the operator has to start it again.
        endByRequest();
        break;
    case RestoreResult::NotADatabase:
        error(this, withReason(QStringLiteral("所选文件不是本系统的数据库备份文件，不能恢复！数据库未作任何改动。"), why),
              QStringLiteral("错误"));
        break;
    case RestoreResult::Failed:
        error(this, withReason(QStringLiteral("恢复数据失败，请重试！!"), why), QStringLiteral("错误"));
        break;
    case RestoreResult::OwnFile:
        error(this, why, QStringLiteral("错误"));
        break;
    case RestoreResult::Stopped:
        // The operator's own choice: the database is as it was, nothing more to say.
        break;
    }
}

void TMAIN::initialiseDatabase()
{
    if (!ask(this, QStringLiteral("数据初始化"),
             QStringLiteral("确实进行数据初始化？如果进行本项操作，将要清空数据库中的全部内容！该操作不可恢复！")))
        return;
    QString kept;
    bool done = false;
    try {
        m_replacingData = true;
        // The guard is declared inside the try block, so the flag is cleared before the catch
        // shows its message.
        const auto over = qScopeGuard([this] { m_replacingData = false; });
        std::unique_ptr<Progress> progress;
        done = initialiseData(DM1->db(), &kept,
                              progressIn(this, progress, QStringLiteral("数据初始化"), QStringLiteral("正在初始化数据，请稍候……")));
    } catch (const SqlError &e) {
        error(this, e.text(), QStringLiteral("错误"));
        return;
    }
    // Stopped: the database is as it was.
    if (!done)
        return;
    info(this, QStringLiteral("初始化成功！\n初始化前的数据已保存为：%1").arg(QDir::toNativeSeparators(kept)));
}

void TMAIN::openMemberTypes()
{
    Tleibie list(this);
    list.exec();
}
void TMAIN::openCardIssue()
{
    openChild<Txinkafafang>(QStringLiteral("新增会员"), 330);
}

void TMAIN::openMemberList()
{
    openChild<Txinhuiyuan>(QStringLiteral("会员卡档案管理"), 0);
}

void TMAIN::openRecharge()
{
    openChild<Tchongzhi>(QStringLiteral("会员充值"), 350);
}

void TMAIN::openCardLoss()
{
    openChild<Tguashi>(QStringLiteral("会员卡挂失(换卡)"), 350);
}

void TMAIN::openCardPasswordLookUp()
{
    // The check runs before the window opens, and refusal leaves nothing open.
    if (!allowedForAdministrator(this, AdminAction::CardPasswordRead))
        return;
    openChild<Tzhaohuimima>(QStringLiteral("会员密码忘记，重新找回"), 300);
}

void TMAIN::openCardPasswordChange()
{
    openChild<Tkamimaxiugai>(QStringLiteral("会员卡密码修改"), 300);
}

void TMAIN::openCheckout()
{
    openChild<Tyingye>(QStringLiteral("前台营业"), 0);
}

void TMAIN::openDebtSettlement()
{
    Tqiankuanjiezhang w(this);
    w.exec();
}

void TMAIN::openGoodsStockIn()
{
    Tpeijianruku w(this);
    w.exec();
}

void TMAIN::openGoodsSale()
{
    Tpeijianxiaoshou w(this);
    w.exec();
}

void TMAIN::openGoodsStock()
{
    Tpeijiankucun w(this);
    w.exec();
}

void TMAIN::openGoodsStockInQuery()
{
    Tpeijianrukuchaxun w;
    w.exec();
}

void TMAIN::openGoodsSalesQuery()
{
    Tpeijianxiaoshouchaxun w(this);
    w.exec();
}

void TMAIN::openRawPurchase()
{
    Tyuanliaojinhuo w;
    w.exec();
}

void TMAIN::openRawConsumption()
{
    Tyuanliaozhichu w;
    w.exec();
}

void TMAIN::openRawStock()
{
    Tkucun w;
    w.exec();
}

void TMAIN::openRawPurchaseHistory()
{
    Tyuanliaojinhuojilu w;
    w.exec();
}

void TMAIN::openRawConsumptionHistory()
{
    Tyuanliaozhichujilu w;
    w.exec();
}

void TMAIN::openCashReport()
{
    openChild<Tbaobiao>(QStringLiteral("操作人员收款报表"), 200);
}

void TMAIN::openBusinessQuery()
{
    openChild<Tjiluchaxun>(QStringLiteral("前台营业记录查询"), 0);
}

void TMAIN::openOverview()
{
    openChild<Tyewuyilan>(QStringLiteral("业务一览"), 0);
}

void TMAIN::openSalespersonReport()
{
    Tyiji w;
    w.exec();
}

void TMAIN::openRechargeHistory()
{
    openChild<Tchongzhijilu>(QStringLiteral("会员充值历史记录"), 100);
}

void TMAIN::openCardPaymentHistory()
{
    openChild<Tshuakajilu>(QStringLiteral("会员卡刷卡记录"), 150);
}

void TMAIN::openLossHistory()
{
    openChild<Tguashilishi>(QStringLiteral("全部挂失(换卡)历史记录"), 200);
}

void TMAIN::openPointsHistory()
{
    // Nothing happens while the global window pointer is null.
    if (xiangxijilu)
        xiangxijilu->exec();
}

void TMAIN::openAbout()
{
    Tguanyu about;
    about.exec();
}

void TMAIN::lockScreen()
{
    // A child of the main window, so the window manager keeps it above the main window.
    Tguaqi lock(this);
    // exec blocks here until the lock dialog ends, which it only does through a correct password
    // or 取消 before locking.
    lock.exec();
}

void TMAIN::openMemberImport()
{
    Tdaoru w;
    w.exec();
}
