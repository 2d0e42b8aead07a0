// The main window: MDI frame with the menu tree, toolbar, background picture, big title and status bar.
#pragma once
#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "common/opener.h"

class MarqueeLabel;

class TMAIN : public QMainWindow, public salon::WindowOpener {
    Q_OBJECT
public:
    TMAIN();
    ~TMAIN() override;

    // Connects, reads the settings and runs the login; false when the program is to end.
    bool startUp();

    // Finds an open child window by its exact caption and brings it forward.
    bool ActivateChildByCaption(const QString &caption);
    // Opens a child window under the child rule: the open one by caption, or a new one at (left, 0).
    template <class W>
    W *openChild(const QString &caption, int left)
    {
        if (ActivateChildByCaption(caption))
            return nullptr;
        auto *w = new W();
        addChild(w, caption, left);
        return w;
    }
    void addChild(QWidget *w, const QString &caption, int left);

    // Performs the item's click only when the item is enabled (toolbar, timer, exit backup).
    void invokeMenuItem(QAction *item);
    QAction *menuItem(const QString &objectName) const;

    // Loads the background picture from a regular file; anything else, or a picture that cannot
    // be loaded, leaves it hidden.
    void loadBackground(const QString &path);
    // Enables the menu items the operator holds and shows who is logged in.
    void applyPermissions(const QString &operatorNo);
    // Closes without the question or the exit backup (failed login, restore).
    void endByRequest();

    QMdiArea *mdiArea = nullptr;
    QLabel *backgroundPicture = nullptr;
    QLabel *titleLabel = nullptr;
    QLabel *operatorPane = nullptr;
    MarqueeLabel *sloganMarquee = nullptr;
    QLabel *clockPane = nullptr;
    QToolBar *toolbar = nullptr;
    QTimer *reminderTimer = nullptr;
    QString manualBackupName; // the manual backup's preset name, yyyy-mm-dd

    // Menu items, by menu.
    QAction *operatorsItem, *ownPasswordItem, *salespersonsItem, *priceListItem, *receiptSettingsItem;
    QAction *backupItem, *restoreItem, *initialiseItem, *exitItem;
    QAction *memberTypesItem, *newMemberItem, *memberListItem, *rechargeItem, *cardLossItem;
    QAction *cardPasswordLookUpItem, *cardPasswordChangeItem;
    QAction *checkoutItem, *debtSettlementItem;
    QAction *goodsStockInItem, *goodsSaleItem, *goodsStockItem, *goodsStockInQueryItem, *goodsSalesQueryItem;
    QAction *rawPurchaseItem, *rawConsumptionItem, *rawStockItem, *rawPurchaseHistoryItem, *rawConsumptionHistoryItem;
    QAction *cashReportItem, *businessQueryItem, *overviewItem, *salespersonReportItem;
    QAction *rechargeHistoryItem, *cardPaymentHistoryItem, *lossHistoryItem, *pointsHistoryItem;
    QAction *helpItem, *aboutItem;

    // What the menu items do; windows that open each other call these too.
    void openOperators();
    void openOwnPasswordChange();
    void openSalespersons();
    void openPriceList();
    void openReceiptSettings();
    void backupByHand();
    void restoreBackup();
    void initialiseDatabase();
    void openMemberTypes() override;
    void openCardIssue() override;
    void openMemberList() override;
    void openRecharge();
    void openCardLoss();
    void openCardPasswordLookUp();
    void openCardPasswordChange();
    void openCheckout();
    void openDebtSettlement();
    void openGoodsStockIn();
    void openGoodsSale();
    void openGoodsStock();
    void openGoodsStockInQuery();
    void openGoodsSalesQuery();
    void openRawPurchase();
    void openRawConsumption();
    void openRawStock();
    void openRawPurchaseHistory();
    void openRawConsumptionHistory();
    void openCashReport();
    void openBusinessQuery();
    void openOverview();
    void openSalespersonReport();
    void openRechargeHistory();
    void openCardPaymentHistory();
    void openLossHistory();
    void openPointsHistory();
    void openAbout();
    void lockScreen();
    // Opened from buttons of the member windows, not from the menu.
    void openMemberImport() override;
    // Opened from the operator list.
    QWidget *openAddOperator() override;


protected:
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void buildMenu();
    void buildToolbar();
    void buildStatusBar();
    void placeTitle();
    void remindShopName();
    void openHelp();
    void backupAtExit();
    enum class BackupEnd { Written, Failed, Stopped };
    BackupEnd backUpTo(const QString &target, QString *why);

    bool m_endByRequest = false;
    bool m_backingUp = false;
    bool m_replacingData = false; // a restore or an initialisation runs
    bool m_shownOnce = false;
};

extern TMAIN *MAIN;
