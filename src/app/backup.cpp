#include "app/backup.h"

#include "common/dates.h"
#include "common/passwordhash.h"
#include "common/safefile.h"
#include "common/sql.h"
#include "data/schema.h"
#include "data/session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryFile>
#include <QUrl>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <future>
#include <fcntl.h>
#include <unistd.h>

namespace salon {
namespace {

// A temporary copy and whatever SQLite may have made beside it while writing it.
void removeTemp(const QString &path)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// A copy that has not been written to for this long belongs to no running backup.
constexpr int kStaleAfterSeconds = 600;

bool renameOver(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

QString native(const QString &path) { return QDir::toNativeSeparators(path); }

// Runs work on a thread of its own while progress, told that all pages are done, keeps the window
// repainting; false when progress asked to stop meanwhile. Where no progress was told (a small
// copy, no dialog), work runs here.
bool whileTelling(const CopyProgress &progress, qint64 pages, const std::function<void()> &work)
{
    if (!progress || pages < 0) {
        work();
        return true;
    }
    std::future<void> running = std::async(std::launch::async, work);
    bool goOn = true;
    while (running.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        goOn = progress(pages, pages) && goOn;
    running.get();
    return goOn;
}

// An empty file beside target under a name of its own; VACUUM INTO accepts an empty file.
// Empty, with the reason in *error, when the folder takes no file.
QString makeTempBeside(const QString &target, const QString &prefix, QString *error)
{
    const QString dir = QFileInfo(target).absolutePath();
    if (!QFileInfo(dir).isDir()) {
        if (error)
            *error = QStringLiteral("文件夹“%1”不存在").arg(native(dir));
        return QString();
    }
    QTemporaryFile tmp(dir + QLatin1Char('/') + prefix + QStringLiteral("XXXXXX"));
    tmp.setAutoRemove(false);
    if (!tmp.open()) {
        if (error)
            *error = QStringLiteral("无法在文件夹“%1”中写入：%2").arg(native(dir), tmp.errorString());
        return QString();
    }
    const QString name = tmp.fileName();
    tmp.close();
    return name;
}

// The schema objects of one schema of a connection ("main" or "backup") by kind: name -> its CREATE
// statement with the blanks folded. Left out are only what SQLite makes by itself: its
// sqlite_sequence and sqlite_stat tables, and the indexes of UNIQUE constraints, which have no
// statement. Anything else counts under its kind whatever its name, sqlite_ or not.
struct Schema {
    QMap<QString, QString> tables, indexes, triggers, views, others;
};

Schema schemaOf(const QSqlDatabase &db, const QString &schema)
{
    static const QRegularExpression statTable(QStringLiteral("^sqlite_stat[0-9]$"));
    Schema s;
    QSqlQuery q = run(db, QStringLiteral("select type, name, sql from %1.sqlite_master").arg(schema));
    while (q.next()) {
        const QString type = q.value(0).toString();
        const QString name = q.value(1).toString();
        const QString sql = q.value(2).toString().simplified();
        if (type == QLatin1String("table")) {
            if (name != QLatin1String("sqlite_sequence") && !statTable.match(name).hasMatch())
                s.tables.insert(name, sql);
        } else if (type == QLatin1String("index")) {
            if (!q.value(2).isNull() || !name.startsWith(QLatin1String("sqlite_autoindex_")))
                s.indexes.insert(name, sql);
        } else if (type == QLatin1String("trigger")) {
            s.triggers.insert(name, sql);
        } else if (type == QLatin1String("view")) {
            s.views.insert(name, sql);
        } else {
            s.others.insert(name, type);
        }
    }
    return s;
}

// A table's columns.
QStringList columnsOf(const QSqlDatabase &db, const QString &table, const QString &schema)
{
    QStringList cols;
    QSqlQuery q = run(db, QStringLiteral("select name from pragma_table_info(?, ?)"), {table, schema});
    while (q.next())
        cols << q.value(0).toString();
    return cols;
}

QString quoted(QString name)
{
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Why a money, quantity or number column of the backup's table cannot be taken, or empty. Refused
// are a text or an infinity, which is greater than any amount and so would pass every balance test
// (the program itself only writes numbers or nothing there), and in a REAL column (money, points,
// quantities, discounts) a value of more than 12 integer digits, which no salon's figure reaches
// and the footers' sums cannot carry. One pass over the table.
QString badNumberIn(const QSqlDatabase &db, const QString &table)
{
    QStringList cases, any, reasons;
    QSqlQuery q = run(db, QStringLiteral("select name, type from pragma_table_info(?, 'main') where type in ('REAL', 'INTEGER')"),
                      {table});
    while (q.next()) {
        const QString name = q.value(0).toString(), column = quoted(name);
        auto add = [&](const QString &bad, const QString &why) {
            cases << QStringLiteral("when %1 then %2").arg(bad).arg(reasons.size());
            any << bad;
            reasons << QStringLiteral("表“%1”的“%2”中%3").arg(table, name, why);
        };
        add(QStringLiteral("(typeof(%1) in ('text', 'blob') or (typeof(%1) = 'real' and abs(%1) >= 9e999))").arg(column),
            QStringLiteral("有不是有效数字的值"));
        if (q.value(1).toString() == QLatin1String("REAL"))
            add(QStringLiteral("(typeof(%1) in ('integer', 'real') and abs(%1) >= 1e12)").arg(column),
                QStringLiteral("有整数部分超过12位的数值"));
    }
    if (any.isEmpty())
        return {};
    const QVariant found = scalar(db, QStringLiteral("select case %1 end from backup.%2 where %3 limit 1")
                                          .arg(cases.join(QLatin1Char(' ')), quoted(table), any.join(QStringLiteral(" or "))));
    return found.isValid() ? reasons.value(found.toInt()) : QString();
}

// A backup is taken only when its schema is the program's own: the same tables with the same
// statements (columns, types, defaults, constraints), no trigger, no view, and no index that the
// program does not make. A backup made before an index was added lacks it and is still taken.
// The backup is attached to db as "backup"; the program's schema is db's own.
bool checkCandidate(const QSqlDatabase &db, QString *reason)
{
    auto refuse = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    // A damaged file fails on its way through the check: that is a refusal too.
    try {
        {
            QSqlQuery q = run(db, QStringLiteral("PRAGMA backup.integrity_check"));
            if (!q.next() || q.value(0).toString() != QLatin1String("ok"))
                return refuse(QStringLiteral("完整性检查未通过：%1")
                                  .arg(q.value(0).toString().section(QLatin1Char('\n'), 0, 0).left(200)));
        }
        const QString main = QStringLiteral("main"), backup = QStringLiteral("backup");
        const Schema ours = schemaOf(db, main);
        const Schema theirs = schemaOf(db, backup);
        if (!theirs.triggers.isEmpty())
            return refuse(QStringLiteral("含有触发器“%1”").arg(theirs.triggers.firstKey()));
        if (!theirs.views.isEmpty())
            return refuse(QStringLiteral("含有视图“%1”").arg(theirs.views.firstKey()));
        if (!theirs.others.isEmpty())
            return refuse(QStringLiteral("含有“%1”").arg(theirs.others.firstKey()));
        for (auto it = ours.tables.cbegin(); it != ours.tables.cend(); ++it) {
            if (!theirs.tables.contains(it.key()))
                return refuse(QStringLiteral("缺少表“%1”").arg(it.key()));
            if (theirs.tables.value(it.key()) == it.value())
                continue;
            const QStringList cols = columnsOf(db, it.key(), backup);
            for (const QString &c : columnsOf(db, it.key(), main))
                if (!cols.contains(c))
                    return refuse(QStringLiteral("表“%1”缺少列“%2”").arg(it.key(), c));
            return refuse(QStringLiteral("表“%1”的结构与本系统的不同").arg(it.key()));
        }
        for (auto it = theirs.tables.cbegin(); it != theirs.tables.cend(); ++it)
            if (!ours.tables.contains(it.key()))
                return refuse(QStringLiteral("多出表“%1”").arg(it.key()));
        for (auto it = theirs.indexes.cbegin(); it != theirs.indexes.cend(); ++it)
            if (ours.indexes.value(it.key()) != it.value())
                return refuse(QStringLiteral("索引“%1”与本系统的不同").arg(it.key()));
        for (const QString &table : ours.tables.keys()) {
            const QString why = badNumberIn(db, table);
            if (!why.isEmpty())
                return refuse(why);
        }
        // Without the administrator nobody could log in after the restart.
        if (scalar(db, QStringLiteral("select count(*) from backup.操作员 where 操作员 = ?"), {kAdministrator}).toInt() == 0)
            return refuse(QStringLiteral("其中没有系统管理员“0001”，恢复后将无人能够登录"));
    } catch (const SqlError &e) {
        return refuse(e.text());
    }
    return true;
}

int stageCounter = 0;

enum class Staged { Made, Refused, Failed };

// Attaches the database in source read-only to db and, when it is a sound database of this
// program's, copies the rows of every table of db's schema from it.
Staged copyRows(const QSqlDatabase &db, const QString &source, QString *why)
{
    const QString uri = QUrl::fromLocalFile(QFileInfo(source).absoluteFilePath()).toString(QUrl::FullyEncoded)
                        + QStringLiteral("?mode=ro");
    try {
        run(db, QStringLiteral("ATTACH DATABASE ? AS backup"), {uri});
    } catch (const SqlError &e) {
        if (why)
            *why = e.text();
        return Staged::Refused;
    }
    Staged result = Staged::Refused;
    {
        // One read of the chosen file: the rows copied are those of the schema checked.
        Transaction t(db);
        if (checkCandidate(db, why)) {
            const QString main = QStringLiteral("main");
            for (const QString &table : schemaOf(db, main).tables.keys()) {
                QStringList cols;
                for (const QString &c : columnsOf(db, table, main))
                    cols << quoted(c);
                // The starter rows of the schema (settings, administrator) give way to the file's.
                run(db, QStringLiteral("delete from main.%1").arg(quoted(table)));
                // Rowids too: lists keep their order by them.
                const QString list = QStringLiteral("rowid, ") + cols.join(QStringLiteral(", "));
                run(db, QStringLiteral("insert into main.%1(%2) select %2 from backup.%1").arg(quoted(table), list));
            }
            t.commit();
            result = Staged::Made;
        }
    }
    run(db, QStringLiteral("DETACH DATABASE backup"));
    return result;
}

// Makes at path (an empty file) a fresh database of the program's schema and copies into it the
// rows of the database in source, so nothing of source's own schema comes along. Refused, the
// reason in why, when source is not a sound database of this program's.
Staged stageRestore(const QString &path, const QString &source, QString *why)
{
    const QString name = QStringLiteral("restore_stage_%1").arg(++stageCounter);
    Staged result = Staged::Failed;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // URI names, for the read-only attachment of the chosen file.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        try {
            if (!db.open())
                throw SqlError(db.lastError().text());
            // A file of our own making, synced whole before it goes in place.
            run(db, QStringLiteral("PRAGMA journal_mode=MEMORY"));
            run(db, QStringLiteral("PRAGMA synchronous=OFF"));
            run(db, QStringLiteral("PRAGMA trusted_schema=OFF"));
            const QStringList schema = schemaStatements();
            if (schema.isEmpty())
                throw SqlError(QStringLiteral("无法读取本系统的数据库结构"));
            {
                Transaction t(db);
                for (const QString &sql : schema)
                    run(db, sql);
                t.commit();
            }
            result = copyRows(db, source, why);
            // Stored in WAL mode, as the starter database is.
            if (result == Staged::Made)
                run(db, QStringLiteral("PRAGMA journal_mode=WAL"));
        } catch (const SqlError &e) {
            result = Staged::Failed;
            if (why)
                *why = e.text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

// Opens db again with the settings of the program's connection, for callers without a data module.
void reopenDirectly(QSqlDatabase &db)
{
    if (db.isOpen() || !db.open())
        return;
    try {
        run(db, QStringLiteral("PRAGMA journal_mode=WAL"));
        run(db, QStringLiteral("PRAGMA synchronous=FULL"));
    } catch (const SqlError &) {
    }
}

} // namespace

void removeStaleTemporaries(const QString &folder, int idleSeconds)
{
    static const QRegularExpression ours(QStringLiteral(
        "^\\.(backup|restore)-[A-Za-z0-9]{6}(-journal|-wal|-shm)?$|^\\.(export|myini)-[A-Za-z0-9]{6}\\.tmp$"));
    const QDateTime now = QDateTime::currentDateTime();
    const QFileInfoList entries = QDir(folder).entryInfoList(
        {QStringLiteral(".backup-*"), QStringLiteral(".restore-*"), QStringLiteral(".export-*"), QStringLiteral(".myini-*")},
        QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &fi : entries) {
        if (!ours.match(fi.fileName()).hasMatch())
            continue;
        if (idleSeconds > 0 && fi.lastModified().secsTo(now) < idleSeconds)
            continue;
        QFile::remove(fi.absoluteFilePath());
    }
}

bool backupDatabase(const QSqlDatabase &db, const QString &target, QString *error, const CopyProgress &progress)
{
    removeStaleTemporaries(QFileInfo(target).absolutePath(), kStaleAfterSeconds);
    const QString tmp = makeTempBeside(target, QStringLiteral(".backup-"), error);
    if (tmp.isEmpty())
        return false;
    // A copy that told its progress goes on telling it while the disk finishes: syncing a big
    // file, and renaming it over an earlier big one (whose space is freed then), take a while.
    qint64 pages = -1;
    CopyProgress noted;
    if (progress)
        noted = [&](qint64 done, qint64 total) {
            pages = total;
            return progress(done, total);
        };
    // Through the program's own connection, which reads its own file and its own log (another
    // one, opening the path, could read another file with this log on top). A file moved, replaced
    // or written over, before or while it is copied, is refused as a save is.
    try {
        checkDatabaseFile(db);
        copyDatabase(db, tmp, noted);
        checkDatabaseFile(db);
    } catch (const SqlError &e) {
        removeTemp(tmp);
        if (error)
            *error = e.text();
        return false;
    }
    // A copy that did not reach the disk whole is no backup.
    bool synced = false;
    QString why;
    const bool goOn = whileTelling(progress, pages, [&] {
        synced = syncPath(tmp);
        if (!synced)
            why = systemError(errno);
    });
    if (!goOn || !synced) {
        removeTemp(tmp);
        if (error)
            *error = !synced ? QStringLiteral("无法写入“%1”：%2").arg(native(tmp), why) : kCopyStopped;
        return false;
    }
    // Once synced the copy goes in place, stopped or not.
    bool renamed = false;
    whileTelling(progress, pages, [&] {
        renamed = renameOver(tmp, target);
        if (renamed)
            syncPath(QFileInfo(target).absolutePath());
        else
            why = systemError(errno);
    });
    if (!renamed) {
        removeTemp(tmp);
        if (error)
            *error = QStringLiteral("无法替换“%1”：%2").arg(native(target), why);
        return false;
    }
    return true;
}

bool keepCopyOf(const QSqlDatabase &db, const QString &what, QString *kept, QString *error)
{
    const QString base = QFileInfo(db.databaseName()).absoluteFilePath() + QStringLiteral(".before-") + what +
                         QLatin1Char('-') + now().toString(QStringLiteral("yyyy-MM-dd-hhmmss"));
    const QString name = unusedName(base);
    if (!backupDatabase(db, name, error))
        return false;
    if (kept)
        *kept = name;
    return true;
}

RestoreResult restoreDatabase(QSqlDatabase db, const QString &source, QString *keptCopy, QString *error,
                              const std::function<bool()> &reopen)
{
    auto reopenAfterFailure = [&db, &reopen] {
        if (reopen)
            reopen();
        else
            reopenDirectly(db);
    };
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return RestoreResult::Failed;
    };
    const QString dbPath = QFileInfo(db.databaseName()).absoluteFilePath();
    if (!QFileInfo(source).isFile()) {
        if (error)
            *error = QStringLiteral("“%1”不是文件").arg(QDir::toNativeSeparators(source));
        return RestoreResult::NotADatabase;
    }

    removeStaleTemporaries(QFileInfo(dbPath).absolutePath(), kStaleAfterSeconds);
    // Check the chosen file read-only and copy its rows into a fresh database beside ours, so the
    // file that goes in place holds the program's schema and the rows that were checked.
    QString why;
    const QString staged = makeTempBeside(dbPath, QStringLiteral(".restore-"), &why);
    if (staged.isEmpty())
        return fail(why);
    switch (stageRestore(staged, source, &why)) {
    case Staged::Made:
        break;
    case Staged::Refused:
        removeTemp(staged);
        if (error)
            *error = why;
        return RestoreResult::NotADatabase;
    case Staged::Failed:
        removeTemp(staged);
        return fail(why);
    }
    syncPath(staged);

    // Keep the database that is about to be replaced.
    QString kept;
    if (!keepCopyOf(db, QStringLiteral("restore"), &kept, &why)) {
        removeTemp(staged);
        return fail(why);
    }
    if (keptCopy)
        *keptCopy = kept;

    // Close the connection so that no write-ahead log of the old file is left to be
    // replayed onto the new one.
    try {
        run(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    } catch (const SqlError &) {
    }
    db.close();
    for (const char *side : {"-wal", "-shm"}) {
        const QString f = dbPath + QLatin1String(side);
        if (QFileInfo::exists(f) && std::remove(QFile::encodeName(f).constData()) != 0) {
            why = QStringLiteral("无法删除“%1”：%2").arg(native(f), systemError(errno));
            removeTemp(staged);
            reopenAfterFailure();
            return fail(why);
        }
    }
    if (!renameOver(staged, dbPath)) {
        why = QStringLiteral("无法替换“%1”：%2").arg(native(dbPath), systemError(errno));
        removeTemp(staged);
        reopenAfterFailure();
        return fail(why);
    }
    QFile::setPermissions(dbPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    syncPath(QFileInfo(dbPath).absolutePath());
    return RestoreResult::Restored;
}

void initialiseData(const QSqlDatabase &db, QString *keptCopy)
{
    static const char *const emptied[] = {
        "流水记录", "会员类型", "业务员",   "商品管理", "商品入库记录", "商品销售记录",
        "原料管理", "原料进货记录", "原料支出记录", "充值记录", "挂失记录", "服务项目",
        "会员信息", "会员刷卡记录", "营业记录", "操作员",   "权限清单",
    };
    QString kept, why;
    if (!keepCopyOf(db, QStringLiteral("init"), &kept, &why))
        throw SqlError(QStringLiteral("无法保留初始化前的数据库副本，数据未作任何改动。\n") + why);
    if (keptCopy)
        *keptCopy = kept;

    // A settings table that lost its one row gets it back.
    auto setOrInsert = [&db](const char *update, const char *insert, const QVariantList &args) {
        if (run(db, QString::fromUtf8(update), args).numRowsAffected() == 0)
            run(db, QString::fromUtf8(insert), args);
    };
    Transaction t(db);
    setOrInsert("update 积分比例 set 积分比例=?", "insert into 积分比例(积分比例) values(?)", {1});
    for (const char *table : emptied)
        run(db, QStringLiteral("delete from %1").arg(QString::fromUtf8(table)));
    run(db, QStringLiteral("insert into 操作员(操作员,姓名,密码) values('0001','系统管理员',?)"),
        {hashPassword(QString())});
    setOrInsert("update 小票 set 店铺=?,票尾=?", "insert into 小票(店铺,票尾) values(?,?)",
                {QStringLiteral("Quenmar美容美发店"), QStringLiteral("谢谢惠顾！")});
    setOrInsert("update 允许欠款 set 允许欠款=?", "insert into 允许欠款(允许欠款) values(?)", {QStringLiteral("是")});
    t.commit();
}

} // namespace salon
