// Fills a copy of the starter database with ten years of a busy shop's records, in date order,
// with the same money flows the program writes: bills and their card payments or cash, card
// issues and recharges, goods sales, settled debts, points exchanges, stock and materials. At a
// scale of N the shop has N times the members and N times the records of every kind.
#include "builddb.h"

#include "data/permissions.h"
#include "common/dates.h"
#include "common/numbers.h"
#include "common/passwordhash.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace {

// Thrown by Insert and by the build itself and caught only in buildBenchDatabase, so any failed
// statement ends the whole build and rolls it back.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One engine with a fixed seed, so a build at the same scale ending on the same day draws the same
// values in the same order.
class Rand {
public:
    // Both ends are included.
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    double unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(m_rng); }
    bool chance(double p) { return unit() < p; }
    // Skewed towards the front: the first items of a list are the popular ones.
    int popular(int n) { return std::min(n - 1, int(n * unit() * unit())); }
    template <class T>
    const T &pick(const std::vector<T> &v) { return v[size_t(between(0, int(v.size()) - 1))]; }

private:
    std::mt19937_64 m_rng{20261212};
};

// name() draws its surname from this string through popular(), so its first characters come up
// most often.
const QString kSurnames = QStringLiteral(
    "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾毛郝龚邵万钱严");
const QString kGiven = QStringLiteral(
    "伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超兰霞平刚华玉萍红玲芬燕彩春菊凤洁梅琳素云莲真环雪荣爱妹香月媛瑞凡佳"
    "嘉琼勤珍莉桂叶璐娅琦晶妍茜秋珊莎锦青倩婷婉娴瑾颖露瑶怡雁蓓仪荷丹蓉君琴蕊薇菁梦岚馨韵悦冰爽茗羽宁欣滢筠柔"
    "晓欢枫芸菲伊亚宜可舒宝程鸿剑娇晴睿雯萱彦宇雨志建国文斌浩鹏辉俊峰波宏海龙亮斌成林东飞凯鑫");

struct Service {
    QString name;
    double price;
};

struct Goods {
    QString barcode, name, unit;
    double cost, price;
};

struct Material {
    QString name, unit;
    double cost;
};

struct MemberType {
    QString name;
    double service, goods, firstCharge;
};

// balance and points change as the days are written and are stored with the member only at the
// end.
struct Member {
    QString card, name, phone, password, id, address;
    int type = 0;
    int startDay = 0;
    double balance = 0, points = 0;
};

// One prepared insert, bound by position and run once per row.
class Insert {
public:
    // Builds "insert into T (a,b) values (?,?)", one mark per column; a statement that fails to
    // prepare throws with its text.
    Insert(const QSqlDatabase &db, const QString &table, const QStringList &columns) : m_q(db)
    {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        const QString sql = QStringLiteral("insert into %1 (%2) values (%3)")
                                .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        if (!m_q.prepare(sql))
            throw Failure((sql + QStringLiteral(": ") + m_q.lastError().text()).toStdString());
        m_table = table;
    }
    // Values are bound by position, so they must come in the order of the columns given to the
    // constructor.
    void operator()(const QVariantList &values)
    {
        for (int i = 0; i < values.size(); ++i)
            m_q.bindValue(i, values[i]);
        if (!m_q.exec())
            throw Failure((m_table + QStringLiteral(": ") + m_q.lastError().text()).toStdString());
        // Counted for report().
        ++m_rows;
    }
    qint64 rows() const { return m_rows; }
    const QString &table() const { return m_table; }

private:
    QSqlQuery m_q;
    QString m_table;
    qint64 m_rows = 0;
};

// Spreads total events over the days, busier at weekends and growing over the years.
std::vector<int> perDay(const QDate &first, int days, int total)
{
    // Weekends weigh 1.4 against 1.0, and every day's weight grows from 0.8 on the first day
    // towards 1.2 on the last.
    std::vector<double> w(static_cast<size_t>(days));
    double sum = 0;
    for (int d = 0; d < days; ++d) {
        const int dow = first.addDays(d).dayOfWeek();
        w[size_t(d)] = (dow >= 6 ? 1.4 : 1.0) * (0.8 + 0.4 * d / days);
        sum += w[size_t(d)];
    }
    std::vector<int> n(static_cast<size_t>(days));
    double acc = 0;
    qint64 given = 0;
    for (int d = 0; d < days; ++d) {
        // Each day gets the step between rounded running totals, so the counts always add up to
        // total. Equal weights, total 10 over 3 days: 3.33 rounds to 3, 6.67 to 7, and the last
        // day is forced to 10, giving 3, 4, 3.
        acc += w[size_t(d)] * total / sum;
        const qint64 upTo = d == days - 1 ? total : std::llround(acc);
        n[size_t(d)] = int(upTo - given);
        given = upTo;
    }
    return n;
}

// Opening hours 09:00 to 22:00, in order.
std::vector<int> timesOfDay(Rand &r, int n)
{
    // Seconds from 09:00:00 to 21:59:59, sorted so each day's records are written in time order.
    std::vector<int> t(static_cast<size_t>(n));
    for (int &s : t)
        s = r.between(9 * 3600, 22 * 3600 - 1);
    std::sort(t.begin(), t.end());
    return t;
}

// 34200 seconds gives "09:30:00".
QString timeAt(int seconds) { return QTime(0, 0).addSecs(seconds).toString(QStringLiteral("hh:mm:ss")); }

class Builder {
public:
    // Every count grows in step with scale.
    Builder(const QSqlDatabase &db, int scale)
        : m_db(db), kMembers(20000 * scale), kBills(600000 * scale), kGoodsSales(154000 * scale),
          kRecharges(90000 * scale), kExchanges(20000 * scale), kStockIns(4000 * scale),
          kMaterialBuys(3000 * scale), kMaterialUses(9000 * scale), kLostCards(200 * scale)
    {
    }

    void run()
    {
        // Ten years ending today, both ends counted: first is today less ten years plus a day.
        m_last = salon::today();
        m_first = m_last.addYears(-10).addDays(1);
        m_days = int(m_first.daysTo(m_last)) + 1;
        // One list of settled debts per day, filled by earlier days.
        m_due.resize(size_t(m_days));
        // Lists come first because members and days draw from them; the days come before the
        // members' rows because balances and points build up while the days are written.
        makeLists();
        writeLists();
        makeMembers();
        writeDays();
        writeMembers();
    }

    void report() const
    {
        // In the order the tables were added.
        for (const Insert *i : m_inserts)
            std::printf("  %-14s %9lld\n", qPrintable(i->table()), static_cast<long long>(i->rows()));
    }

private:
    QString name()
    {
        QString n = kSurnames.at(m_r.popular(int(kSurnames.size())));
        // 70 % of given names have two characters, the rest one.
        const int len = m_r.chance(0.7) ? 2 : 1;
        for (int i = 0; i < len; ++i)
            n += kGiven.at(m_r.between(0, int(kGiven.size()) - 1));
        return n;
    }
    QString phone()
    {
        static const char *heads[] = {"13", "15", "18", "17", "19"};
        // Two digits from the list plus nine more: an 11-digit number.
        QString p = QLatin1String(heads[m_r.between(0, 4)]);
        for (int i = 0; i < 9; ++i)
            p += QChar(u'0' + m_r.between(0, 9));
        return p;
    }
    QString dateOf(int day) const { return salon::dateText(m_first.addDays(day)); }

    void makeLists()
    {
        // 36 bases.
        const std::vector<std::pair<const char16_t *, double>> bases = {
            {u"洗剪吹", 38},     {u"男士精剪", 30},   {u"女士精剪", 48}, {u"洗吹造型", 25}, {u"儿童理发", 20},
            {u"染发", 168},      {u"焗油", 68},       {u"冷烫", 198},    {u"热烫", 288},    {u"数码烫", 388},
            {u"离子烫", 268},    {u"陶瓷烫", 458},    {u"潮色染发", 268}, {u"挑染", 158},   {u"漂发", 198},
            {u"头皮护理", 88},   {u"深层护理", 128},  {u"倒膜", 98},     {u"头疗", 128},    {u"盘发", 88},
            {u"新娘造型", 388},  {u"接发", 588},      {u"修面", 15},     {u"面部清洁", 68}, {u"补水面膜", 98},
            {u"美白护理", 168},  {u"祛痘护理", 128},  {u"眼部护理", 88}, {u"肩颈按摩", 98}, {u"精油开背", 158},
            {u"全身按摩", 198},  {u"足浴", 68},       {u"修眉", 20},     {u"美甲", 58},     {u"手部护理", 48},
            {u"平头", 15}};
        const std::vector<std::pair<const char16_t *, double>> grades = {
            {u"", 1.0},           {u"（设计师）", 1.2}, {u"（高级设计师）", 1.5}, {u"（总监）", 2.0},
            {u"（首席）", 2.5},   {u"（店长）", 3.0},   {u"（技师）", 1.1},       {u"（学徒）", 0.8}};
        // Grades outside bases: 8 × 36 = 288 services, all plain-grade ones first, so popular()
        // favours them; prices are rounded to whole numbers.
        for (const auto &g : grades)
            for (const auto &b : bases)
                m_services.push_back({QString::fromUtf16(b.first) + QString::fromUtf16(g.first),
                                      std::round(b.second * g.second)});

        const std::vector<const char16_t *> brands = {u"欧莱雅", u"施华蔻", u"潘婷", u"沙宣", u"卡诗",
                                                      u"资生堂", u"美奇丝", u"威娜", u"丝蕴", u"阿道夫"};
        const std::vector<std::tuple<const char16_t *, const char16_t *, double>> kinds = {
            {u"洗发水", u"瓶", 45},  {u"护发素", u"瓶", 42}, {u"发膜", u"罐", 68},   {u"精油", u"支", 88},
            {u"啫喱水", u"瓶", 25},  {u"发蜡", u"盒", 35},   {u"弹力素", u"瓶", 30}, {u"染发膏", u"盒", 58},
            {u"护手霜", u"支", 20},  {u"面膜", u"盒", 98},   {u"洁面乳", u"支", 55}, {u"爽肤水", u"瓶", 78},
            {u"精华液", u"瓶", 168}, {u"眼霜", u"支", 128},  {u"发梳", u"把", 15},   {u"卷发棒", u"个", 129},
            {u"吹风机", u"台", 199}, {u"发夹", u"套", 12},   {u"防晒霜", u"支", 69}, {u"身体乳", u"瓶", 59}};
        int code = 0;
        for (const auto *b : brands)
            for (const auto &k : kinds) {
                // The base price times 0.80 to 1.30 in steps of 0.05; cost is 55 % of it, both
                // rounded.
                const double price = std::get<2>(k) * (0.8 + 0.05 * m_r.between(0, 10));
                // Code 1 gives 1000007919, padded to 11 digits and led by 69: 6901000007919. 10
                // brands × 20 kinds make 200 goods, and the largest code stays in ten digits.
                m_goods.push_back({QStringLiteral("69%1").arg(1000000000 + ++code * 7919, 11, 10, QLatin1Char('0')),
                                   QString::fromUtf16(b) + QString::fromUtf16(std::get<0>(k)),
                                   QString::fromUtf16(std::get<1>(k)), std::round(price * 0.55), std::round(price)});
            }

        const std::vector<std::tuple<const char16_t *, const char16_t *, double>> materials = {
            {u"烫发药水", u"瓶", 35}, {u"染发剂", u"盒", 28},   {u"双氧奶", u"瓶", 18},  {u"护发精华", u"瓶", 45},
            {u"洗发液", u"桶", 120},  {u"护发素", u"桶", 110},  {u"毛巾", u"条", 6},     {u"锡纸", u"卷", 12},
            {u"一次性围布", u"包", 15}, {u"手套", u"盒", 22},   {u"面膜粉", u"袋", 40},  {u"按摩油", u"瓶", 60},
            {u"卸妆油", u"瓶", 38},   {u"棉片", u"包", 8},      {u"足浴盐", u"袋", 16},  {u"酒精", u"瓶", 9},
            {u"指甲油", u"瓶", 14},   {u"发胶", u"瓶", 19},     {u"卷发杠", u"套", 25},  {u"陶瓷烫夹", u"套", 80}};
        for (const auto &m : materials)
            m_materials.push_back({QString::fromUtf16(std::get<0>(m)), QString::fromUtf16(std::get<1>(m)),
                                   std::get<2>(m)});

        // Discounts are in tenths, used later as discount / 10.0: 9.5 takes 95 % of the price.
        // firstCharge is the amount put on a new card of that type.
        m_types = {{QStringLiteral("普通会员"), 9.5, 9.8, 500},
                   {QStringLiteral("银卡会员"), 9, 9.5, 1000},
                   {QStringLiteral("金卡会员"), 8.5, 9, 2000},
                   {QStringLiteral("钻石会员"), 8, 8.8, 3000},
                   {QStringLiteral("至尊会员"), 7, 8.5, 5000}};
        // 24 seller names, redrawn until each is new.
        for (int i = 0; i < 24; ++i) {
            QString n;
            do
                n = name();
            while (std::find(m_sales.begin(), m_sales.end(), n) != m_sales.end());
            m_sales.push_back(n);
        }
        // Operators 0002 to 0009: eight of them.
        for (int i = 2; i <= 9; ++i)
            m_operators.push_back(QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')));
    }

    void writeLists()
    {
        Insert &services = *add(QStringLiteral("服务项目"), {"服务项目", "价格"});
        for (const Service &s : m_services)
            services({s.name, s.price});
        Insert &types = *add(QStringLiteral("会员类型"), {"会员类型", "服务折扣", "商品折扣"});
        for (const MemberType &t : m_types)
            types({t.name, t.service, t.goods});
        Insert &sales = *add(QStringLiteral("业务员"), {"业务员"});
        for (const QString &s : m_sales)
            sales({s});
        Insert &goods = *add(QStringLiteral("商品管理"), {"条形码", "商品名称", "单位", "进价", "售价", "数量"});
        // Each item's stock is a draw of 0 to 200.
        for (const Goods &g : m_goods)
            goods({g.barcode, g.name, g.unit, g.cost, g.price, double(m_r.between(0, 200))});
        Insert &materials = *add(QStringLiteral("原料管理"), {"原料名称", "单位", "进价", "数量"});
        for (const Material &mt : m_materials)
            materials({mt.name, mt.unit, mt.cost, double(m_r.between(0, 100))});
        // Operators log in with "123"; each holds about two thirds of the permissions.
        Insert &ops = *add(QStringLiteral("操作员"), {"操作员", "姓名", "密码"});
        Insert &rights = *add(QStringLiteral("权限清单"), {"xuhao", "bianhao", "quanxianming"});
        // Hashed once; every operator gets the same hash.
        const QString hash = salon::hashPassword(QStringLiteral("123"));
        int xuhao = 0;
        for (size_t i = 0; i < m_operators.size(); ++i) {
            ops({m_operators[i], name(), hash});
            // Operator i lacks every permission with (p + i) divisible by 3, so different
            // operators lack different ones; xuhao numbers the rows across all operators.
            for (size_t p = 0; p < kPermissions.size(); ++p)
                if ((p + i) % 3 != 0)
                    rights({++xuhao, m_operators[i], QString::fromUtf8(kPermissions[p].name)});
        }
    }

    void makeMembers()
    {
        static const char *streets[] = {"人民路", "解放路", "中山路", "建设路", "和平街", "新华街", "文化路", "胜利路"};
        m_members.resize(kMembers);
        for (int i = 0; i < kMembers; ++i) {
            Member &m = m_members[size_t(i)];
            // Cards run from 100001 in order of issue.
            m.card = QString::number(100001 + i);
            m.name = name();
            m.phone = phone();
            m.password = QString::number(m_r.between(100000, 999999));
            // popular() makes the cheaper types the common ones.
            m.type = m_r.popular(int(m_types.size()));
            // Issue days spread evenly and never go down with i: i = 10000 of 20000 over 3652 days
            // gives day 1826. The product is taken in qint64 so large scales do not overflow an
            // int.
            m.startDay = int(qint64(i) * m_days / kMembers);
            // Six digits, then eight, then four: an 18-digit number.
            m.id = QStringLiteral("%1%2").arg(m_r.between(110101, 659004)).arg(m_r.between(19600101, 20051231));
            m.id += QString::number(m_r.between(1000, 9999));
            m.address = QStringLiteral("%1号").arg(m_r.between(1, 300)).prepend(QString::fromUtf8(streets[m_r.between(0, 7)]));
        }
    }

    void writeDays()
    {
        auto &lines = *add(QStringLiteral("营业记录"),
                          {"增加积分", "标志", "id", "营业单号", "会员卡号", "顾客姓名", "联系电话", "服务项目", "价格",
                           "数量", "折扣", "总金额", "折后金额", "备注", "日期", "时间", "经手人", "付款情况", "付款方式",
                           "业务员", "补收款日期", "补收款时间", "补收款付款方式", "补收款付款卡号", "补收款付款姓名",
                           "补收款经手人"});
        auto &card = *add(QStringLiteral("会员刷卡记录"),
                         {"营业单号", "会员卡号", "会员姓名", "总金额", "日期", "时间", "经手人"});
        auto &cash = *add(QStringLiteral("收款记录"), {"金额", "日期", "时间", "类别", "经手人"});
        auto &charge = *add(QStringLiteral("充值记录"),
                           {"会员卡号", "姓名", "日期", "时间", "充值金额", "经手人", "业务员", "实收金额", "备注"});
        auto &goods = *add(QStringLiteral("商品销售记录"),
                          {"增加积分", "条形码", "时间", "付款方式", "折扣", "折后金额", "业务员", "编号", "会员卡号",
                           "会员姓名", "总进价", "总售价", "商品名称", "单位", "进价", "售价", "数量", "日期", "经手人"});
        auto &points = *add(QStringLiteral("流水记录"),
                           {"备注", "会员卡号", "会员姓名", "电话", "增减积分", "增减原因", "日期", "时间", "经手人"});
        auto &stockIn = *add(QStringLiteral("商品入库记录"),
                            {"总进价", "总售价", "商品名称", "单位", "进价", "售价", "数量", "日期", "经手人", "备注"});
        auto &matBuy = *add(QStringLiteral("原料进货记录"),
                           {"总进价", "原料名称", "单位", "进价", "数量", "日期", "经手人", "备注"});
        auto &matUse = *add(QStringLiteral("原料支出记录"),
                           {"编号", "总进价", "原料名称", "单位", "进价", "数量", "日期", "经手人", "备注"});
        auto &lost = *add(QStringLiteral("挂失记录"),
                         {"旧卡号", "新卡号", "会员姓名", "原有金额", "日期", "时间", "经手人"});

        // Each kind of record has its own daily counts from the same weighting.
        const auto bills = perDay(m_first, m_days, kBills);
        const auto goodsSales = perDay(m_first, m_days, kGoodsSales);
        const auto recharges = perDay(m_first, m_days, kRecharges);
        const auto exchanges = perDay(m_first, m_days, kExchanges);
        const auto stockIns = perDay(m_first, m_days, kStockIns);
        const auto buys = perDay(m_first, m_days, kMaterialBuys);
        const auto uses = perDay(m_first, m_days, kMaterialUses);
        const auto losts = perDay(m_first, m_days, kLostCards);
        static const char *notes[] = {"老顾客", "预约", "朋友介绍", "团购", "指定发型师", "加急"};

        // saleNo and useNo start at 1000000000, so their numbers are ten digits long.
        qint64 lineId = 0, billNo = 0, saleNo = 1000000000, useNo = 1000000000;
        int issued = 0, lostNo = 900001;
        const QString yes = QStringLiteral("是"), no = QStringLiteral("否");
        const QString paid = QStringLiteral("已付款"), unpaid = QStringLiteral("未付款");
        const QString memberKind = QStringLiteral("会员"), walkIn = QStringLiteral("散客");
        // A null string-typed value, bound for the six settling columns of lines whose debt is not
        // settled.
        const QVariant none{QMetaType(QMetaType::QString)};

        for (int day = 0; day < m_days; ++day) {
            const QString date = dateOf(day);
            // One operator handles the day's records; settled debts keep the operator drawn with
            // their bill.
            const QString op = m_r.pick(m_operators);

            // Cards issued today: first charge into 充值记录 and the cash into 收款记录.
            while (issued < kMembers && m_members[size_t(issued)].startDay <= day) {
                Member &m = m_members[size_t(issued++)];
                const double amount = m_types[size_t(m.type)].firstCharge;
                // 30 % of new members pay 90 % of what their card is credited.
                const double taken = m_r.chance(0.3) ? amount * 0.9 : amount;
                const QString t = timeAt(m_r.between(9 * 3600, 21 * 3600));
                m.balance += amount;
                charge({m.card, m.name, date, t, amount, op, m_r.pick(m_sales), taken, QStringLiteral("新增会员")});
                cash({taken, date, t, QStringLiteral("充值"), op});
            }
            const auto rechargeAt = [&](Member &m, double amount, const QString &t) {
                const double taken = m_r.chance(0.25) ? amount * 0.9 : amount;
                m.balance += amount;
                charge({m.card, m.name, date, t, amount, op, m_r.pick(m_sales), taken, QString()});
                cash({taken, date, t, QStringLiteral("充值"), op});
            };
            // The clientele grows over the years: few members early on, so fewer card customers.
            const double share = std::sqrt(double(issued) / kMembers);
            for (int t : timesOfDay(m_r, recharges[size_t(day)]))
                if (issued > 0 && m_r.chance(share))
                    rechargeAt(m_members[size_t(m_r.between(0, issued - 1))], 500.0 * m_r.between(1, 10), timeAt(t));

            for (int t : timesOfDay(m_r, bills[size_t(day)])) {
                const QString time = timeAt(t);
                ++billNo;
                // A member pays with probability 0.6 × share; otherwise the bill is a walk-in's,
                // named 60 % of the time.
                Member *m = issued > 0 && m_r.chance(0.6 * share) ? &m_members[size_t(m_r.between(0, issued - 1))] : nullptr;
                const QString customer = m ? m->name : (m_r.chance(0.6) ? name() : QString());
                const QString tel = m ? m->phone : (customer.isEmpty() ? QString() : phone());
                const double discount = m ? m_types[size_t(m->type)].service : 10.0;
                const double u = m_r.unit();
                // 30 % of bills have one line, 35 % two, 23 % three, 12 % four.
                const int count = u < 0.30 ? 1 : u < 0.65 ? 2 : u < 0.88 ? 3 : 4;
                // A debt now and then; most of the older ones were settled later.
                const bool owes = m_r.chance(0.015);
                const int settleDay = day + m_r.between(1, 60);
                const bool settled = owes && settleDay < m_days;
                const bool settledByCard = settled && m && m_r.chance(0.5);
                const QString settleTime = timeAt(m_r.between(9 * 3600, 21 * 3600));
                const QString settleOp = m_r.pick(m_operators);
                const QString seller = m_r.pick(m_sales);
                double total = 0;
                for (int i = 0; i < count; ++i) {
                    const Service &s = m_services[size_t(m_r.popular(int(m_services.size())))];
                    const double qty = m_r.chance(0.93) ? 1 : 2;
                    const double gross = s.price * qty;
                    // Price 48, quantity 1, discount 9 gives 48 × 9 / 10 = 43.2.
                    const double net = salon::Round2(gross * discount / 10.0);
                    // A member gains one point per unit of money paid on the line.
                    const double gained = m ? salon::Round2(net) : 0.0;
                    total += net;
                    if (m)
                        m->points += gained;
                    const QString note = m_r.chance(0.05) ? QString::fromUtf8(notes[m_r.between(0, 5)]) : QString();
                    // Values follow the column list: 标志 is 是 only for settled debts, and 付款情况 is
                    // 未付款 only for debts still open.
                    QVariantList row{gained, settled ? yes : no, ++lineId, billNo, m ? m->card : QString(), customer, tel,
                                     s.name, s.price, qty, discount, gross, net, note, date, time, op,
                                     owes && !settled ? unpaid : paid, m ? memberKind : walkIn,
                                     m_r.chance(0.9) ? seller : m_r.pick(m_sales)};
                    // The six settling columns: day, time, how, card, name and operator of the
                    // settling.
                    if (settled) {
                        row << dateOf(settleDay) << settleTime << (settledByCard ? memberKind : walkIn)
                            << (settledByCard ? m->card : QString()) << (settledByCard ? m->name : QString())
                            << settleOp;
                    } else {
                        row << none << none << none << none << none << none;
                    }
                    lines(row);
                }
                total = salon::Round2(total);
                // An owed bill takes no money today, so no card or cash record; a settled one is
                // queued on its settle day, an open one is never paid.
                if (owes) {
                    // The money comes on the day the debt is settled.
                    if (settled)
                        m_due[size_t(settleDay)].push_back(
                            {total, settledByCard ? int(m - m_members.data()) : -1, billNo, settleTime, settleOp});
                    continue;
                }
                if (m) {
                    // Tops up the shortfall plus one more 500, rounded up to 500s: balance 120,
                    // total 380 gives ceil(260/500 + 1) = 2, so 1000, leaving 740 after the bill.
                    if (m->balance < total)
                        rechargeAt(*m, 500.0 * std::ceil((total - m->balance) / 500.0 + 1), time);
                    m->balance = salon::Round2(m->balance - total);
                    card({QString::number(billNo), m->card, m->name, total, date, time, op});
                } else {
                    cash({total, date, time, QStringLiteral("散客现金"), op});
                }
            }
            // Every debt due today was queued on an earlier day, so the list is complete by now;
            // card settlements top up a short balance as bills do.
            for (const Due &d : m_due[size_t(day)]) {
                if (d.member < 0) {
                    cash({d.amount, date, d.time, QStringLiteral("补收现金"), d.op});
                    continue;
                }
                Member &m = m_members[size_t(d.member)];
                if (m.balance < d.amount)
                    rechargeAt(m, 500.0 * std::ceil((d.amount - m.balance) / 500.0 + 1), d.time);
                m.balance = salon::Round2(m.balance - d.amount);
                card({QString::number(d.bill), m.card, m.name, d.amount, date, d.time, d.op});
            }

            for (int t : timesOfDay(m_r, goodsSales[size_t(day)])) {
                const QString time = timeAt(t);
                // Every line of one sale shares this number.
                const QString no10 = QString::number(++saleNo);
                Member *m = issued > 0 && m_r.chance(0.45 * share) ? &m_members[size_t(m_r.between(0, issued - 1))] : nullptr;
                const double discount = m ? m_types[size_t(m->type)].goods : 10.0;
                const int count = m_r.chance(0.7) ? 1 : 2;
                const QString seller = m_r.pick(m_sales);
                double total = 0;
                for (int i = 0; i < count; ++i) {
                    const Goods &g = m_goods[size_t(m_r.popular(int(m_goods.size())))];
                    const double qty = m_r.chance(0.85) ? 1 : 2;
                    // Goods use the type's goods discount, in tenths as for services.
                    const double net = salon::Round2(discount * g.price * qty / 10.0);
                    total += net;
                    if (m)
                        m->points += net;
                    // Members gain as many points as the line's net; walk-ins none. The discount
                    // is stored as formatted text.
                    goods({m ? net : 0.0, g.barcode, time, m ? memberKind : walkIn, salon::formatNumber(discount), net,
                           seller, no10, m ? m->card : QString(), m ? m->name : QString(), g.cost * qty, g.price * qty,
                           g.name, g.unit, g.cost, g.price, qty, date, op});
                }
                total = salon::Round2(total);
                if (m) {
                    if (m->balance < total)
                        rechargeAt(*m, 500.0 * std::ceil((total - m->balance) / 500.0 + 1), time);
                    m->balance = salon::Round2(m->balance - total);
                    // A goods sale has no bill number, so the card record's first field is empty.
                    card({QString(), m->card, m->name, total, date, time, op});
                } else {
                    cash({total, date, time, QStringLiteral("商品销售"), op});
                }
            }

            // No members yet means no exchanges today.
            for (int t : timesOfDay(m_r, exchanges[size_t(day)])) {
                if (issued == 0)
                    break;
                Member &m = m_members[size_t(m_r.between(0, issued - 1))];
                // Up to 100 to 1000 points, never more than the member has; a member with none is
                // skipped.
                const double used = std::min(m.points, 100.0 * m_r.between(1, 10));
                if (used <= 0)
                    continue;
                m.points = salon::Round2(m.points - used);
                points({m_r.chance(0.5) ? QStringLiteral("兑换礼品") : QString(), m.card, m.name, m.phone, -used,
                        QStringLiteral("积分兑换"), date, timeAt(t), op});
            }
            // Stock comes in multiples of 6, from 6 to 60.
            for (int i = 0; i < stockIns[size_t(day)]; ++i) {
                const Goods &g = m_r.pick(m_goods);
                const double qty = 6.0 * m_r.between(1, 10);
                stockIn({g.cost * qty, g.price * qty, g.name, g.unit, g.cost, g.price, qty, date, op, QString()});
            }
            for (int i = 0; i < buys[size_t(day)]; ++i) {
                const Material &mt = m_r.pick(m_materials);
                const double qty = 5.0 * m_r.between(1, 20);
                matBuy({mt.cost * qty, mt.name, mt.unit, mt.cost, qty, date, op, QString()});
            }
            for (int i = 0; i < uses[size_t(day)]; ++i) {
                const Material &mt = m_r.pick(m_materials);
                const double qty = m_r.between(1, 5);
                matUse({QString::number(++useNo), mt.cost * qty, mt.name, mt.unit, mt.cost, qty, date, op, QString()});
            }
            // The old card's current balance goes into the record; the member in m_members keeps
            // the old card number.
            for (int i = 0; i < losts[size_t(day)] && issued > 0; ++i) {
                const Member &m = m_members[size_t(m_r.between(0, issued - 1))];
                lost({QString::number(lostNo++), m.card, m.name, m.balance, date, timeAt(m_r.between(9 * 3600, 21 * 3600)),
                      op});
            }
            // A progress line on every 365th day and on the last.
            if (day % 365 == 0 || day == m_days - 1)
                std::printf("  %s: %lld bill lines\n", qPrintable(date), static_cast<long long>(lines.rows()));
        }
    }

    void writeMembers()
    {
        // Written last, with the balance and points the days built up.
        Insert &members = *add(QStringLiteral("会员信息"), {"商品折扣", "地址", "会员类型", "服务折扣", "会员卡号", "密码",
                                                        "会员姓名", "身份证号", "联系电话", "卡内金额", "起用日期", "积分"});
        for (const Member &m : m_members) {
            const MemberType &t = m_types[size_t(m.type)];
            members({t.goods, m.address, t.name, t.service, m.card, m.password, m.name, m.id, m.phone,
                     salon::Round2(m.balance), dateOf(m.startDay), salon::Round2(m.points)});
        }
    }

    // m_owned keeps each Insert, and its prepared query, alive for the Builder's life; m_inserts
    // keeps the order of adding for report(). The pointer returned stays valid as the vectors
    // grow, since the Insert itself never moves.
    Insert *add(const QString &table, std::initializer_list<const char *> columns)
    {
        QStringList names;
        for (const char *c : columns)
            names << QString::fromUtf8(c);
        m_owned.push_back(std::make_unique<Insert>(m_db, table, names));
        m_inserts.push_back(m_owned.back().get());
        return m_inserts.back();
    }

    QSqlDatabase m_db;
    // What the shop does in ten years (at scale 1: 600,000 bills, about 200,000 goods sale lines).
    const int kMembers, kBills, kGoodsSales, kRecharges, kExchanges, kStockIns, kMaterialBuys, kMaterialUses,
        kLostCards;
    Rand m_r;
    QDate m_first, m_last;
    int m_days = 0;
    std::vector<Service> m_services;
    std::vector<Goods> m_goods;
    std::vector<Material> m_materials;
    std::vector<MemberType> m_types;
    std::vector<QString> m_sales, m_operators;
    std::vector<Member> m_members;
    std::vector<std::unique_ptr<Insert>> m_owned;
    std::vector<Insert *> m_inserts;
    // Debts settled later: the money by card (member index) or in cash (-1), on their day.
    struct Due {
        double amount;
        int member;
        qint64 bill;
        QString time, op;
    };
    std::vector<std::vector<Due>> m_due;
};

} // namespace

// Refuses a path that exists, then fills a copy of the starter; on any failure the copy is
// removed.
bool buildBenchDatabase(const QString &starter, const QString &path, int scale)
{
    if (QFileInfo::exists(path)) {
        std::fprintf(stderr, "%s already exists; give a new file name\n", qPrintable(path));
        return false;
    }
    if (!QFile::copy(starter, path)) {
        std::fprintf(stderr, "cannot copy the starter database %s to %s\n", qPrintable(starter), qPrintable(path));
        return false;
    }
    // Leaves the copy readable and writable by its owner only, before it is opened for writing.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QElapsedTimer clock;
    clock.start();
    bool ok = true;
    {
        // A named connection, kept apart from any other connection of the process.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_build"));
        db.setDatabaseName(path);
        try {
            if (!db.open())
                throw Failure(db.lastError().text().toStdString());
            QSqlQuery q(db);
            // A throw-away file: no journal cost while it fills; WAL again at the end like the starter.
            for (const char *p : {"PRAGMA journal_mode=DELETE", "PRAGMA synchronous=OFF", "PRAGMA cache_size=-400000"})
                q.exec(QString::fromLatin1(p));
            // All rows go in one transaction; a failed commit throws like any other failure.
            if (!db.transaction())
                throw Failure(db.lastError().text().toStdString());
            Builder b(db, scale);
            b.run();
            if (!db.commit())
                throw Failure(db.lastError().text().toStdString());
            q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            std::printf("rows written:\n");
            b.report();
        } catch (const Failure &e) {
            std::fprintf(stderr, "building failed: %s\n", e.what());
            // Undoes the open transaction before the file is removed below.
            db.rollback();
            ok = false;
        }
        // The connection closes and its QSqlDatabase ends with this block, before removeDatabase
        // is called.
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_build"));
    if (!ok) {
        // The half-built file is deleted, so a second try may use the same name.
        QFile::remove(path);
        return false;
    }
    std::printf("built %s in %.1f s\n", qPrintable(path), clock.elapsed() / 1000.0);
    return true;
}
