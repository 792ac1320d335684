#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QVector>

// The progress list of a run: one row per started stage, with the columns
// "File" (the display name) and "Status". Each row carries a state image
// index that the view turns into a picture.
class ProgressListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum StateImage { ImageRunning = 0, ImageDone = 2, ImageError = 3 };
    enum Column { FileColumn = 0, StatusColumn = 1 };
    // The state image index of a row, on the "File" column.
    static constexpr int StateImageRole = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Appends a row and answers its number.
    int addRow(const QString &caption, const QString &status, int stateImage);
    // Rewrites a row's status; an unchanged text signals nothing.
    void setStatus(int row, const QString &status);
    void setStateImage(int row, int stateImage);
    void clear();

    QString caption(int row) const;
    QString status(int row) const;
    int stateImage(int row) const;

private:
    struct Row {
        QString caption;
        QString status;
        int stateImage = ImageRunning;
    };
    bool isRow(int row) const { return row >= 0 && row < m_rows.size(); }

    QVector<Row> m_rows;
};
