/*
 * Keeps one named SQLite connection per TDM1 and a table of datasets made on demand, all owned by
 * the object. connectTo first drops any old connection, opens only a file that already exists,
 * checks that it holds an 操作员 table, and switches the journal to WAL with full syncing. If any
 * step fails, the connection is closed and removed, so isConnected reports false. disconnect
 * deletes the datasets before it closes the connection, and db() returns the connection without
 * opening it.
 */
#include "app/dm1frm.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <iterator>

TDM1 *DM1 = nullptr;

namespace {
int connectionCounter = 0;
}

TDM1::TDM1(QObject *parent)
    : QObject(parent), m_connection(QStringLiteral("ADOConnection1_%1").arg(++connectionCounter))
{
    setObjectName(QStringLiteral("DM1"));
}

TDM1::~TDM1() { disconnect(); }

bool TDM1::connectTo(const QString &path)
{
    disconnect();
    // SQLite would create a missing file; this program only opens the one it was given.
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile())
        return false;
    {
        // The handle lives only inside this block. It must be gone before removeDatabase below, or
        // Qt finds the connection still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(path);
        // A writer that finds the file locked waits up to 5000 ms before its statement fails.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        bool ok = db.open();
        if (ok) {
            QSqlQuery q(db);
            // The count query fails on a file without an 操作员 table, so such a file is refused
            // before any setting is changed.
            ok = q.exec(QStringLiteral("select count(*) from 操作员")) && q.next();
            ok = ok && q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            ok = ok && q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
        }
        if (!ok) {
            db.close();
        }
        if (ok) {
            // Reached only after every step succeeded; the return value of setPermissions is not
            // checked.
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            return true;
        }
    }
    QSqlDatabase::removeDatabase(m_connection);
    return false;
}

void TDM1::disconnect()
{
    // The datasets are deleted first, before their connection is closed and removed.
    qDeleteAll(m_datasets);
    m_datasets.clear();
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

bool TDM1::isConnected() const
{
    return QSqlDatabase::contains(m_connection) && QSqlDatabase::database(m_connection, false).isOpen();
}

QSqlDatabase TDM1::db() const { return QSqlDatabase::database(m_connection, false); }

namespace {
QString formName(Dataset which)
{
    // Indexed by the Dataset value. The static_assert keeps exactly one entry per value up to
    // Operators, and the first value gives "ADOQuery3".
    static const int numbers[] = {3,  4,  5,  6,  7,  11, 13, 14, 15, 20, 22, 23, 26, 27, 28, 29, 30, 31,
                                  33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 888};
    static_assert(std::size(numbers) == size_t(Dataset::Operators) + 1);
    return QStringLiteral("ADOQuery%1").arg(numbers[size_t(which)]);
}
}

salon::ListDataset *TDM1::dataset(Dataset which)
{
    // operator[] inserts a null slot for a new key, and it is filled here on the first request.
    // Later calls return the same object, owned by this TDM1.
    salon::ListDataset *&m = m_datasets[which];
    if (!m) {
        m = new salon::ListDataset(this);
        m->setObjectName(formName(which));
    }
    return m;
}
