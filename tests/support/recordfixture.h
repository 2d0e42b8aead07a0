// A few days of business written straight into the record tables (service lines, goods sales,
// recharges, card payments), for the report windows. Today is 2024-03-15 (fixRecordClock).
//
// 营业记录:     03-14 小王 24 (C001) | 03-15 小李 200, 小王 300 unpaid, 0001 10.1 | 03-16 旧员工 72 (C002)
// 商品销售记录: 03-13 小王 50 | 03-15 小李 63 (C001)
// 充值记录:     03-10 C002 小李 300/300 | 03-15 C001 小王 500/450, C001 无 24/24 refund | 03-16 C002 小王 100.5/100
// 会员刷卡记录: 03-14 C001 24 (bill 1) | 03-15 C001 63 (goods, no bill) | 03-16 C002 72 (bill 3)
// 业务员 table: 小李, 小王 (旧员工 and 0001 only in the records).
#pragma once
#include <QDate>
#include <QStringList>
#include <QVariant>

namespace salon { class DataGrid; }

class TestEnv;

inline const QDate kRecordToday(2024, 3, 15);
void fixRecordClock();
void addRecordFixture(const TestEnv &env);

// What a grid shows: one field's texts in the order shown, the footer under each field, the headings.
QStringList gridColumn(salon::DataGrid *g, const char *field);
QStringList gridFooter(salon::DataGrid *g, const QStringList &fields);
QStringList gridHeadings(salon::DataGrid *g);
// The first model row whose field holds value, or -1.
int gridRowWith(salon::DataGrid *g, const QString &field, const QVariant &value);
