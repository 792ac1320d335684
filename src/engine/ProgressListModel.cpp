/*
 * Keeps the rows of a flat table in memory and tells attached views about each change. The
 * changing methods alter m_rows and send the matching model signal, while data and the plain
 * getters read from it. A row number from addRow stays valid until clear, because rows are only
 * appended and never removed singly.
 */
#include "engine/ProgressListModel.h"

int ProgressListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children in a table.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ProgressListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant ProgressListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !isRow(index.row()))
        return {};
    const Row &row = m_rows.at(index.row());
    if (role == Qt::DisplayRole)
        return index.column() == FileColumn ? row.caption : row.status;
    if (role == StateImageRole && index.column() == FileColumn)
        return row.stateImage;
    if (role == Qt::TextAlignmentRole && index.column() == StatusColumn)
        return int(Qt::AlignCenter);
    return {};
}

QVariant ProgressListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == FileColumn ? QStringLiteral("File") : QStringLiteral("Status");
}

int ProgressListModel::addRow(const QString &caption, const QString &status, int stateImage)
{
    const int row = int(m_rows.size());
    // Qt requires this announcement before the rows change and endInsertRows after it.
    beginInsertRows({}, row, row);
    m_rows.append({caption, status, stateImage});
    endInsertRows();
    return row;
}

void ProgressListModel::setStatus(int row, const QString &status)
{
    // A row number left over from before clear may be out of range and is then ignored.
    if (!isRow(row) || m_rows.at(row).status == status)
        return;
    m_rows[row].status = status;
    const QModelIndex cell = index(row, StatusColumn);
    Q_EMIT dataChanged(cell, cell, {Qt::DisplayRole});
}

void ProgressListModel::setStateImage(int row, int stateImage)
{
    if (!isRow(row) || m_rows.at(row).stateImage == stateImage)
        return;
    m_rows[row].stateImage = stateImage;
    const QModelIndex cell = index(row, FileColumn);
    // Naming the role lets a view see that the text is unchanged.
    Q_EMIT dataChanged(cell, cell, {StateImageRole});
}

void ProgressListModel::clear()
{
    if (m_rows.isEmpty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

QString ProgressListModel::caption(int row) const
{
    return isRow(row) ? m_rows.at(row).caption : QString();
}

QString ProgressListModel::status(int row) const
{
    return isRow(row) ? m_rows.at(row).status : QString();
}

int ProgressListModel::stateImage(int row) const
{
    // -1 matches no StateImage value, so it marks an unknown row.
    return isRow(row) ? m_rows.at(row).stateImage : -1;
}
