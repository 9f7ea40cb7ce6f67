/*
 * Reads a grid's item model for two uses: printed listings and the spreadsheet export. For
 * listings, colunasDaGrade describes the columns and ModeloDataSource serves the displayed values
 * under the names made by nomeCampoColuna; for the spreadsheet, dadosPlanilha copies typed values
 * into rows. The type of a column comes from the dataset field when the model has one, otherwise
 * from the first value that is not null. ModeloDataSource holds no rows of its own: it asks the
 * model at each call and keeps only the types it has worked out.
 */
#include "framework/report/ModeloGrade.h"

#include "framework/report/QueryReportSource.h"

#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>

namespace kavro::framework {
namespace {

const QString kPrefixoCampo = QStringLiteral("COLUNA_");

// The first value of the column that is not null.
QVariant primeiroValor(const QAbstractItemModel& model, int column, int role = Qt::EditRole)
{
    // Stops at the first hit, so only a column of nulls is read to the end. That case gives an
    // invalid QVariant, which tipoDoValor turns into Unknown.
    const int rows = model.rowCount();
    for (int r = 0; r < rows; ++r) {
        const QVariant v = model.data(model.index(r, column), role);
        if (v.isValid() && !v.isNull())
            return v;
    }
    return {};
}

std::optional<Qt::Alignment> alinhamentoDe(const QVariant& v)
{
    // nullopt means that the model states nothing, which differs from a stated alignment and
    // leaves the default to the caller.
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return Qt::Alignment(v.toInt());
}

core::TipoCampoGrade tipoPlanilha(report::FieldType tipo)
{
    using core::TipoCampoGrade;
    switch (tipo) {
    case report::FieldType::Integer: return TipoCampoGrade::Inteiro;
    case report::FieldType::Float: return TipoCampoGrade::Decimal;
    case report::FieldType::Date: return TipoCampoGrade::Data;
    case report::FieldType::DateTime: return TipoCampoGrade::DataHora;
    case report::FieldType::Boolean: return TipoCampoGrade::Logico;
    // String, Blob and Unknown all end up here as text.
    default: return TipoCampoGrade::Texto;
    }
}

core::TipoCampoGrade tipoPlanilha(const QVariant& amostra)
{
    // Tested first because tipoDoValor merges QTime into DateTime, which would lose the
    // spreadsheet's own type for a time.
    if (amostra.typeId() == QMetaType::QTime)
        return core::TipoCampoGrade::Hora;
    return tipoPlanilha(tipoDoValor(amostra));
}

// A dataset grid knows its fields: their declared type, and their values as stored (its display
// and edit roles give texts).
const db::Field* campoDaColuna(const QAbstractItemModel& model, int column)
{
    // Null for another kind of model or a model without a dataset; callers then judge by the
    // values.
    const auto* dataset = qobject_cast<const db::DatasetModel*>(&model);
    return dataset && dataset->dataSet() ? dataset->fieldAt(column) : nullptr;
}

// The stored value of a dataset field at a row, as its own type.
QVariant valorDoCampo(const db::Field& campo, int row)
{
    QVariant valor;
    // The field's accessors take no row, so they are called inside readRow's callback. A null
    // field leaves `valor` invalid.
    campo.dataSet().readRow(row, [&] {
        if (campo.isNull())
            return;
        switch (campo.dataType()) {
        case db::FieldType::Integer: valor = campo.asLargeInt(); break;
        case db::FieldType::Float: valor = campo.asFloat(); break;
        case db::FieldType::Date: valor = campo.asDate(); break;
        case db::FieldType::DateTime: valor = campo.asDateTime(); break;
        case db::FieldType::Boolean: valor = campo.value().toBool(); break;
        default: valor = campo.asString(); break;
        }
    });
    return valor;
}

} // namespace

report::FieldType tipoDoValor(const QVariant& value)
{
    using report::FieldType;
    if (!value.isValid() || value.isNull())
        return FieldType::Unknown;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return FieldType::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::QDate:
        return FieldType::Date;
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return FieldType::DateTime;
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::QByteArray:
    case QMetaType::QImage:
    case QMetaType::QPixmap:
        return FieldType::Blob;
    default:
        return FieldType::String;
    }
}

report::FieldType tipoColunaModelo(const QAbstractItemModel& model, int column)
{
    // The declared type holds even when the column is all null, and no rows need to be scanned.
    if (const db::Field* campo = campoDaColuna(model, column))
        return tipoRelatorio(campo->dataType());
    return tipoDoValor(primeiroValor(model, column));
}

std::vector<ColunaGrade> colunasDaGrade(const QTableView& grid)
{
    std::vector<ColunaGrade> colunas;
    const QAbstractItemModel* model = grid.model();
    const QHeaderView* header = grid.horizontalHeader();
    if (!model || !header)
        return colunas;
    const bool temLinhas = model->rowCount() > 0;
    for (int visual = 0; visual < header->count(); ++visual) {
        // Visual positions follow columns the user has dragged: if model column 2 was moved to the
        // front, visual 0 gives logical 2 and it is listed first. Hidden columns are listed too,
        // marked by `visivel`.
        const int logical = header->logicalIndex(visual);
        if (logical < 0 || logical >= model->columnCount())
            continue;
        ColunaGrade c;
        c.coluna = logical;
        c.titulo = model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
        c.visivel = !grid.isColumnHidden(logical);
        c.largura = c.visivel ? header->sectionSize(logical) : header->defaultSectionSize();
        c.alinhamentoTitulo = alinhamentoDe(model->headerData(logical, Qt::Horizontal, Qt::TextAlignmentRole));
        // Row 0 speaks for the whole column; without rows there is no cell to ask.
        if (temLinhas)
            c.alinhamento = alinhamentoDe(model->data(model->index(0, logical), Qt::TextAlignmentRole));
        c.tipo = tipoColunaModelo(*model, logical);
        colunas.push_back(std::move(c));
    }
    return colunas;
}

QString nomeCampoColuna(int column)
{
    return kPrefixoCampo + QString::number(column);
}

ModeloDataSource::ModeloDataSource(const QAbstractItemModel* model) : model_(model)
{
    // One empty slot per column, filled when fieldType is first asked about it.
    if (model)
        types_.resize(std::size_t(model->columnCount()));
}

// Undoes nomeCampoColuna: "COLUNA_3" and "coluna_3" give 3. "COLUNA_", "COLUNA_x", another prefix,
// a number past the last column or a model that is gone throw. Callers therefore use model_
// without a test after this returns.
int ModeloDataSource::columnOf(const QString& field) const
{
    bool ok = false;
    int column = -1;
    if (field.startsWith(kPrefixoCampo, Qt::CaseInsensitive))
        column = QStringView(field).mid(kPrefixoCampo.size()).toInt(&ok);
    if (!ok || column < 0 || !model_ || column >= model_->columnCount())
        throw Error(QStringLiteral("Campo não encontrado: %1").arg(field));
    return column;
}

int ModeloDataSource::rowCount() const
{
    return model_ ? model_->rowCount() : 0;
}

QVariant ModeloDataSource::value(int row, const QString& field) const
{
    const int column = columnOf(field);
    return model_->data(model_->index(row, column), Qt::DisplayRole);
}

report::FieldType ModeloDataSource::fieldType(const QString& field) const
{
    const int column = columnOf(field);
    // The model may have gained columns since the constructor sized the vector.
    if (std::size_t(column) >= types_.size())
        types_.resize(std::size_t(column) + 1);
    auto& type = types_[std::size_t(column)];
    // Worked out once and kept, so later changes to the rows do not alter the type. An empty
    // optional means not asked yet, while a stored Unknown means that no value was found.
    if (!type)
        type = tipoDoValor(primeiroValor(*model_, column, Qt::DisplayRole));
    return *type;
}

QStringList ModeloDataSource::fieldNames() const
{
    QStringList names;
    const int columns = model_ ? model_->columnCount() : 0;
    for (int c = 0; c < columns; ++c)
        names << nomeCampoColuna(c);
    return names;
}

core::DadosGrade dadosPlanilha(const QAbstractItemModel& model, int numeroColunas)
{
    // With 5 columns in the model, numeroColunas 3 gives 3, while 0 or 9 gives 5.
    int colunas = model.columnCount();
    if (numeroColunas > 0 && numeroColunas < colunas)
        colunas = numeroColunas;

    core::DadosGrade dados;
    dados.colunas.reserve(std::size_t(colunas));
    // Runs parallel to dados.colunas, so each field is looked up once and not again for every row;
    // null marks a column read through the model.
    std::vector<const db::Field*> campos;
    for (int c = 0; c < colunas; ++c) {
        core::ColunaGrade coluna;
        coluna.titulo = model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        const db::Field* campo = campoDaColuna(model, c);
        coluna.tipo = campo ? tipoPlanilha(tipoRelatorio(campo->dataType())) : tipoPlanilha(primeiroValor(model, c));
        campos.push_back(campo);
        dados.colunas.push_back(std::move(coluna));
    }
    const int rows = model.rowCount();
    dados.linhas.reserve(std::size_t(rows));
    for (int r = 0; r < rows; ++r) {
        QVariantList linha;
        linha.reserve(colunas);
        for (int c = 0; c < colunas; ++c) {
            if (const db::Field* campo = campos[std::size_t(c)]) {
                linha << valorDoCampo(*campo, r);
                continue;
            }
            const QVariant v = model.data(model.index(r, c), Qt::EditRole);
            // A missing value still adds an entry, so each row has `colunas` entries and the cells
            // stay under their titles.
            linha << (v.isValid() ? v : QVariant());
        }
        dados.linhas.push_back(std::move(linha));
    }
    return dados;
}

} // namespace kavro::framework
