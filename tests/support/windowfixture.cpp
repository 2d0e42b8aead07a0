#include "windowfixture.h"

#include "common/sql.h"
#include "recordfixture.h"

#include <QSqlQuery>
#include <QSqlRecord>

QStringList queryRows(const TestEnv &env, const QString &sql, const QString &nullText)
{
    QStringList out;
    QSqlQuery q = salon::run(env.db(), sql);
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << (q.value(i).isNull() ? nullText : q.value(i).toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

bool startWithRecords(TestEnv &env)
{
    fixRecordClock();
    addRecordFixture(env);
    return env.start();
}

void addGoods(const TestEnv &env, const QString &barcode, const QString &name, const QString &unit, double cost,
              double price, double quantity)
{
    env.exec(QStringLiteral("insert into 商品管理(条形码,商品名称,单位,进价,售价,数量) values(?,?,?,?,?,?)"),
             {barcode, name, unit, cost, price, quantity});
}

salon::SaleLine bottleLine(const QString &barcode, const QString &name, double price, double quantity,
                           const QString &salesperson)
{
    salon::SaleLine l;
    l.barcode = barcode;
    l.name = name;
    l.unit = QStringLiteral("瓶");
    l.price = price;
    l.quantity = quantity;
    l.amount = price * quantity;
    l.salesperson = salesperson;
    return l;
}

QPoint childPlace(const QWidget *frame, int left)
{
    const int room = MAIN->mdiArea->contentsRect().width();
    return QPoint(std::max(0, std::min(left, room - frame->width())), 0);
}
