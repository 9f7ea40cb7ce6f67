#pragma once
// What the listings and the spreadsheet export read from a grid: its columns as the screen shows
// them (caption, width, alignment, field type) and its rows, taken from the view and its item model,
// so that any model serves (the dataset model, a standard item model).
//
// Field types: a dataset grid (db::DatasetModel) gives its fields' own types and stored values; any
// other model the values of the column (Qt::EditRole), where the first value that is not null
// decides. A text of digits (a CNPJ, an access key) is a text field and stays one.
#include "core/U_KAVRO_Planilha.h"
#include "platform/report/DataSource.h"

#include <QPointer>
#include <optional>
#include <vector>

class QAbstractItemModel;
class QTableView;

namespace kavro::framework {

report::FieldType tipoDoValor(const QVariant& value);
// The type of a model column; Unknown when every value is null.
report::FieldType tipoColunaModelo(const QAbstractItemModel& model, int column);

struct ColunaGrade {
    int coluna = 0;                                  // the model's column
    QString titulo;                                  // header caption
    int largura = 0;                                 // on the screen, in pixels
    bool visivel = true;
    std::optional<Qt::Alignment> alinhamentoTitulo;  // what the header states, if anything
    std::optional<Qt::Alignment> alinhamento;        // what the cells state, if anything
    report::FieldType tipo = report::FieldType::Unknown;
};

// The grid's columns in the order the screen shows them. A hidden column keeps the header's default
// width, since a hidden section has none of its own.
std::vector<ColunaGrade> colunasDaGrade(const QTableView& grid);

// The field through which a report reads model column `column`.
QString nomeCampoColuna(int column);

// The model's rows as a report source. Each column is the field nomeCampoColuna(c) and gives what the
// grid displays (Qt::DisplayRole); its type is that of the displayed values, so that a text the grid
// has already formatted is printed as it stands. A model that goes away leaves a source without rows.
class ModeloDataSource : public report::DataSource {
public:
    explicit ModeloDataSource(const QAbstractItemModel* model);

    int rowCount() const override;
    QVariant value(int row, const QString& field) const override;
    report::FieldType fieldType(const QString& field) const override;
    QStringList fieldNames() const override;

private:
    int columnOf(const QString& field) const;

    QPointer<const QAbstractItemModel> model_;
    mutable std::vector<std::optional<report::FieldType>> types_;
};

// The model as spreadsheet data: captions of the header, each column typed by its field, values as
// stored (Qt::EditRole). Only the first `numeroColunas` columns when that is more than 0 and less
// than the model has.
core::DadosGrade dadosPlanilha(const QAbstractItemModel& model, int numeroColunas = 0);

} // namespace kavro::framework
