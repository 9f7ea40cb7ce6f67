/*
 * Exports grid data to an Excel workbook through libxlsxwriter. The interactive entry point
 * obtains a path, confirms replacement and hands over to the plain writer, which checks the
 * extension and runs one Gravador. That class builds the workbook in order: formats, captions,
 * rows, column widths, then the close that puts the file on disk. Any library error becomes a
 * kavro::Error, which ends the export before the success message.
 */
#include "core/U_KAVRO_Planilha.h"

#include "platform/core/Exceptions.h"
#include "platform/ui/DialogService.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <memory>

#include <xlsxwriter.h>

namespace kavro::core {

namespace {

constexpr int tamanhoMaximoTexto = 32767;   // characters of one cell

// Frees a workbook that is abandoned when an exception leaves grava before the close; nothing is
// saved in that case.
struct FechaPlanilha {
    void operator()(lxw_workbook* w) const { lxw_workbook_free(w); }
};

// Raises any library result other than success, so a cell outside the sheet's limits stops the
// export instead of being silently lost.
void confere(lxw_error erro, const QString& arquivo)
{
    if (erro != LXW_NO_ERROR)
        throw Error(QStringLiteral("Não foi possível gravar a planilha %1: %2")
                        .arg(arquivo, QString::fromUtf8(lxw_strerror(erro))));
}

// Texto, Decimal and Logico have no default format and yield an empty string, which grava turns
// into a null format.
QString formatoPadrao(TipoCampoGrade tipo)
{
    switch (tipo) {
    case TipoCampoGrade::Inteiro: return QStringLiteral("0");
    case TipoCampoGrade::Data: return QStringLiteral("dd/mm/yyyy");
    case TipoCampoGrade::Hora: return QStringLiteral("hh:mm:ss");
    case TipoCampoGrade::DataHora: return QStringLiteral("dd/mm/yyyy hh:mm:ss");
    default: return {};
    }
}

lxw_datetime dataHoraPlanilha(const QDateTime& valor)
{
    lxw_datetime r{};
    r.year = valor.date().year();
    r.month = valor.date().month();
    r.day = valor.date().day();
    const QTime t = valor.time();
    r.hour = t.hour();
    r.min = t.minute();
    // Milliseconds become a fraction of the seconds: 45 s and 500 ms give 45.5.
    r.sec = t.second() + t.msec() / 1000.0;
    return r;
}

// Holds references to the path and the grid, so both must outlive it; gravaPlanilhaGrade uses it
// within a single expression.
class Gravador {
public:
    Gravador(const QString& arquivo, const DadosGrade& dados) : arquivo_(arquivo), dados_(dados) {}

    void grava()
    {
        const QByteArray caminho = QFile::encodeName(arquivo_);
        std::unique_ptr<lxw_workbook, FechaPlanilha> pasta(workbook_new(caminho.constData()));
        if (!pasta)
            throw Error(QStringLiteral("Não foi possível criar a planilha %1.").arg(arquivo_));
        planilha_ = workbook_add_worksheet(pasta.get(), nullptr);
        lxw_format* negrito = workbook_add_format(pasta.get());
        format_set_bold(negrito);

        formatos_.clear();
        for (const ColunaGrade& coluna : dados_.colunas) {
            // The column's own format takes precedence over the default of its type.
            const QString texto = coluna.formato.isEmpty() ? formatoPadrao(coluna.tipo) : coluna.formato;
            lxw_format* formato = nullptr;
            if (!texto.isEmpty()) {
                formato = workbook_add_format(pasta.get());
                format_set_num_format(formato, texto.toUtf8().constData());
            }
            // Null entries are stored too, because formatos_ is indexed by column number in
            // escreveCelula. The workbook owns the formats, so they are not freed here.
            formatos_.push_back(formato);
        }

        std::vector<int> larguras;
        for (std::size_t c = 0; c < dados_.colunas.size(); ++c) {
            escreveTexto(0, c, dados_.colunas[c].titulo, negrito);
            larguras.push_back(int(dados_.colunas[c].titulo.size()));
        }
        lxw_row_t linha = 1;
        for (const QVariantList& valores : dados_.linhas) {
            // A row shorter than the column list leaves its last cells empty, and surplus values
            // are ignored.
            for (std::size_t c = 0; c < dados_.colunas.size() && c < std::size_t(valores.size()); ++c) {
                const QVariant& valor = valores.at(qsizetype(c));
                escreveCelula(linha, c, valor);
                // The width follows the value's plain text, not its formatted appearance in Excel.
                larguras[c] = std::max(larguras[c], int(valor.toString().size()));
            }
            ++linha;
        }
        // Two characters of margin are added and the result is held between 8 and 60: a longest
        // text of 3 gives 5 and becomes 8, 20 gives 22, and 200 becomes 60.
        for (std::size_t c = 0; c < larguras.size(); ++c)
            worksheet_set_column(planilha_, lxw_col_t(c), lxw_col_t(c), std::clamp(larguras[c] + 2, 8, 60), nullptr);

        // workbook_close frees the workbook even when it fails, so ownership is given up first;
        // otherwise the deleter would free it a second time.
        lxw_workbook* aberta = pasta.release();
        confere(workbook_close(aberta), arquivo_);   // writes the file and frees the workbook
    }

private:
    void escreveTexto(lxw_row_t linha, std::size_t coluna, const QString& texto, lxw_format* formato)
    {
        // Longer text is cut because the library rejects it, and that error would abort the whole
        // export over one cell.
        confere(worksheet_write_string(planilha_, linha, lxw_col_t(coluna),
                                       texto.left(tamanhoMaximoTexto).toUtf8().constData(), formato),
                arquivo_);
    }

    // Writes the value in its column's type. When a number, time or date cannot be converted, the
    // switch is left by break and the value goes out as text at the end, so the content is kept.
    void escreveCelula(lxw_row_t linha, std::size_t c, const QVariant& valor)
    {
        if (valor.isNull())
            return;
        const lxw_col_t coluna = lxw_col_t(c);
        lxw_format* formato = formatos_[c];
        switch (dados_.colunas[c].tipo) {
        case TipoCampoGrade::Inteiro:
        case TipoCampoGrade::Decimal: {
            bool ok = false;
            const double numero = valor.toDouble(&ok);
            if (ok) {
                confere(worksheet_write_number(planilha_, linha, coluna, numero, formato), arquivo_);
                return;
            }
            break;
        }
        case TipoCampoGrade::Hora: {
            // A time of day is the fraction of a day.
            const QTime hora = valor.typeId() == QMetaType::QTime ? valor.toTime() : valor.toDateTime().time();
            if (hora.isValid()) {
                // Noon is 43,200,000 ms, which divided by 86,400,000 gives 0.5.
                confere(worksheet_write_number(planilha_, linha, coluna, hora.msecsSinceStartOfDay() / 86400000.0,
                                               formato),
                        arquivo_);
                return;
            }
            break;
        }
        case TipoCampoGrade::Data:
        case TipoCampoGrade::DataHora: {
            // A pure date is taken at the start of its day; other values go through QDateTime
            // conversion.
            const QDateTime dataHora =
                valor.typeId() == QMetaType::QDate ? valor.toDate().startOfDay() : valor.toDateTime();
            if (dataHora.isValid()) {
                lxw_datetime dt = dataHoraPlanilha(dataHora);
                confere(worksheet_write_datetime(planilha_, linha, coluna, &dt, formato), arquivo_);
                return;
            }
            break;
        }
        case TipoCampoGrade::Logico:
            confere(worksheet_write_boolean(planilha_, linha, coluna, valor.toBool() ? 1 : 0, formato), arquivo_);
            return;
        case TipoCampoGrade::Texto:
            break;
        }
        // Reached by text columns and by failed conversions; no column format is applied.
        escreveTexto(linha, c, valor.toString(), nullptr);
    }

    const QString& arquivo_;
    const DadosGrade& dados_;
    lxw_worksheet* planilha_ = nullptr;
    std::vector<lxw_format*> formatos_;
};

bool extensaoSuportada(const QString& arquivo)
{
    // suffix() takes what follows the last dot, so "dados.v2.xlsx" is accepted.
    const QString extensao = QFileInfo(arquivo).suffix().toUpper();
    return extensao == QLatin1String("XLSX") || extensao == QLatin1String("XLS");
}

// Through the dialog service, like every chooser; replacing a file is asked by exportaGrid itself.
QString perguntaArquivo()
{
    ui::FileChooserRequest pedido;
    pedido.title = QStringLiteral("Exportar dados do grid");
    pedido.filter = QStringLiteral("Excel XLSX (*.xlsx)|*.xlsx|Excel XLS (*.xls)|*.xls");
    pedido.overwritePrompt = false;
    return ui::dialogs().saveFile(pedido);
}

} // namespace

void gravaPlanilhaGrade(const QString& arquivo, const DadosGrade& dados)
{
    // Checked before the workbook is created, so a refused name leaves nothing behind.
    if (!extensaoSuportada(arquivo))
        throw Error(QStringLiteral("Extensão de arquivo não suportada!"));
    Gravador(arquivo, dados).grava();
}

void exportaGrid(const DadosGrade& dados, const std::function<QString()>& escolheArquivo)
{
    const QString arquivo = escolheArquivo ? escolheArquivo() : perguntaArquivo();
    if (arquivo.isEmpty())
        return;
    // Any answer other than Yes ends the export quietly and keeps the existing file.
    if (QFileInfo::exists(arquivo)
        && ui::dialogs().confirm(QStringLiteral("Arquivo já existe. Deseja substituí-lo?")) != ui::Button::Yes)
        return;
    gravaPlanilhaGrade(arquivo, dados);
    ui::dialogs().information(QStringLiteral("Exportação do grid concluída."));
}

} // namespace kavro::core
