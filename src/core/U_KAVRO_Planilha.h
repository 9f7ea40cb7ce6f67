#pragma once
// Export of a grid to an Excel workbook. The grid hands over its captions, the type of each column's
// field and its rows; each cell is written with its field's type, so a text of digits (a CNPJ) stays
// text with its leading zeros, numbers stay numbers and dates stay dates.
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace kavro::core {

enum class TipoCampoGrade { Texto, Inteiro, Decimal, Data, Hora, DataHora, Logico };

struct ColunaGrade {
    QString titulo;
    TipoCampoGrade tipo = TipoCampoGrade::Texto;
    QString formato;   // Excel number format of the column; empty: the type's own
};

struct DadosGrade {
    std::vector<ColunaGrade> colunas;
    std::vector<QVariantList> linhas;   // one value per column; Null leaves the cell empty
};

// Writes the workbook: a header row with the captions, then one row per grid row. The format follows the
// extension (".xlsx" or ".xls", any case); any other raises "Extensão de arquivo não suportada!".
// A ".xls" file is written in the XLSX format, which the spreadsheet programs read by content.
void gravaPlanilhaGrade(const QString& arquivo, const DadosGrade& dados);

// Asks for the file ("Exportar dados do grid"), confirms replacing an existing one, writes it and
// reports "Exportação do grid concluída.". escolheArquivo answers the chosen path, empty when cancelled;
// without one a save dialog asks.
void exportaGrid(const DadosGrade& dados, const std::function<QString()>& escolheArquivo = {});

} // namespace kavro::core
