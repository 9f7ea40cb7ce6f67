/*
 * Joins two sources into one by comparing their link fields as normalised text. The constructor
 * checks both fields and runs refresh(), which indexes the detail rows by key, walks the master
 * and stores pairs of row numbers in rows_. Reading goes through those pairs: value() picks the
 * pair of a row, and masterField() decides by the name's prefix which source answers. As the pairs
 * are positions, refresh() must run again when either source changes its rows or keys.
 */
#include "platform/report/LinkedSource.h"

#include "platform/core/Exceptions.h"

#include <QHash>

namespace kavro::report {

namespace {

bool hasField(const DataSource& s, const QString& field)
{
    for (const QString& n : s.fieldNames())
        if (n.compare(field, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Keys compare as text, numbers without their decimal zeros (SQLite gives 7, PostgreSQL 7.0).
QString keyText(const QVariant& v)
{
    // A null key becomes empty text, which refresh() keeps out of its index, so a null matches
    // nothing, not even another null.
    if (v.isNull())
        return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Text goes on to be trimmed first; the number 7.0 and the text "007" both end as "7".
    if (ok && v.typeId() != QMetaType::QString)
        return QString::number(d, 'g', 17);
    const QString t = v.toString().trimmed();
    const double n = t.toDouble(&ok);
    return ok ? QString::number(n, 'g', 17) : t;
}

} // namespace

LinkedSource::LinkedSource(std::shared_ptr<const DataSource> detail, QString masterName,
                           std::shared_ptr<const DataSource> master, QString masterKey, QString detailKey)
    : detail_(std::move(detail)), masterName_(std::move(masterName)), master_(std::move(master)),
      masterKey_(std::move(masterKey)), detailKey_(std::move(detailKey))
{
    if (!hasField(*master_, masterKey_))
        throw Error(QStringLiteral("Campo de ligação desconhecido \"%1\" na fonte \"%2\".").arg(masterKey_, masterName_));
    if (!hasField(*detail_, detailKey_))
        throw Error(QStringLiteral("Campo de ligação desconhecido \"%1\" no detalhe de \"%2\".").arg(detailKey_, masterName_));
    refresh();
}

void LinkedSource::refresh()
{
    rows_.clear();
    QHash<QString, std::vector<int>> details;
    const int n = detail_->rowCount();
    for (int d = 0; d < n; ++d) {
        const QString key = keyText(detail_->value(d, detailKey_));
        if (!key.isEmpty())
            details[key].push_back(d);
    }
    const int m = master_->rowCount();
    for (int r = 0; r < m; ++r) {
        const auto it = details.constFind(keyText(master_->value(r, masterKey_)));
        if (it == details.constEnd())
            continue;
        // Master keys 1, 2 and detail keys 2, 1, 2 give the pairs {0,1}, {1,0}, {1,2}. A key held
        // by two master rows repeats its details under both.
        for (int d : *it)
            rows_.push_back({r, d});
    }
}

QString LinkedSource::masterField(const QString& field) const
{
    const qsizetype dot = masterName_.size();
    // The length test comes first because at(dot) must lie inside the text. "RBpp_NotaFiscal" has
    // 15 characters, so the dot is at 15 and the field starts at 16; a name that ends at the dot
    // counts as a detail field.
    if (field.size() > dot + 1 && field.at(dot) == u'.' && field.startsWith(masterName_, Qt::CaseInsensitive))
        return field.mid(dot + 1);
    return {};
}

QVariant LinkedSource::value(int row, const QString& field) const
{
    if (row < 0 || row >= rowCount())
        throw Error(QStringLiteral("Linha %1 fora da fonte de dados.").arg(row));
    const QString m = masterField(field);
    if (!m.isEmpty())
        return master_->value(rows_[size_t(row)].master, m);
    return detail_->value(rows_[size_t(row)].detail, field);
}

FieldType LinkedSource::fieldType(const QString& field) const
{
    const QString m = masterField(field);
    return m.isEmpty() ? detail_->fieldType(field) : master_->fieldType(m);
}

QStringList LinkedSource::fieldNames() const
{
    QStringList out = detail_->fieldNames();
    for (const QString& n : master_->fieldNames())
        out << masterName_ + u'.' + n;
    return out;
}

} // namespace kavro::report
