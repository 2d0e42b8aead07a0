/*
 * Fills a list model from the first column of a query read through startOffThread. The reading
 * callback packs every text into one char16_t pool with an end offset per row, and the result
 * callback swaps the packed texts in with a model reset. Each read() and clear() bumps
 * m_generation, so callbacks of an abandoned read return without touching the list. m_reading and
 * the finished signal let waitUntilRead() block until the current read ends or clear() drops it.
 */
#include "common/valuelist.h"

#include "common/numbers.h"
#include "common/listworker.h"
#include "common/sql.h"

#include <QEventLoop>

namespace salon {

ValueList::ValueList(QObject *parent) : QAbstractListModel(parent) {}

void ValueList::read(const QSqlDatabase &db, const QString &sql, std::function<void()> then)
{
    // The callbacks compare against this number, so an older read that finishes late is ignored.
    const int generation = ++m_generation;
    m_reading = true;
    startOffThread<Texts>(
        db, this,
        [sql](const QSqlDatabase &own) {
            Texts t;
            QSqlQuery q = run(own, sql);
            while (q.next()) {
                const QString s = gridText(q.value(0));
                t.pool.insert(t.pool.end(), s.utf16(), s.utf16() + s.size());
                // The offset after the text just added: from start {0}, the texts "ab" and "c"
                // give the pool abc and start {0, 2, 3}.
                t.start.push_back(quint32(t.pool.size()));
            }
            t.pool.shrink_to_fit();
            t.start.shrink_to_fit();
            return t;
        },
        [this, generation, then](Texts t) {
            if (generation != m_generation)
                return;
            m_reading = false;
            show(std::move(t));
            if (then)
                then();
            emit finished();
        },
        [this, generation](std::exception_ptr) {
            if (generation != m_generation)
                return;
            m_reading = false;
            show({});
            emit finished();
        });
}

void ValueList::waitUntilRead()
{
    if (!m_reading)
        return;
    BusyCursor busy;
    QEventLoop loop;
    connect(this, &ValueList::finished, &loop, &QEventLoop::quit);
    // Input events are held back while waiting; finished ends the loop, including the one clear()
    // emits for a dropped read.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void ValueList::clear()
{
    ++m_generation;
    if (m_reading) {
        m_reading = false;
        emit finished();
    }
    show({});
}

void ValueList::show(Texts texts)
{
    beginResetModel();
    m_texts = std::move(texts);
    endResetModel();
}

int ValueList::rowCount(const QModelIndex &parent) const
{
    // There is one more offset than texts, so the empty start {0} that show({}) restores gives
    // zero rows.
    return parent.isValid() ? 0 : int(m_texts.start.size()) - 1;
}

QString ValueList::text(int row) const
{
    if (row < 0 || row >= rowCount())
        return QString();
    const quint32 from = m_texts.start[size_t(row)], to = m_texts.start[size_t(row) + 1];
    return QString(reinterpret_cast<const QChar *>(m_texts.pool.data() + from), qsizetype(to - from));
}

QVariant ValueList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return text(index.row());
}

} // namespace salon
