// The browse filter's criterion: any text compiled against a fixed column list, and a sort list.
// Only CriterioInvalido (a kavro::Error) may come out.
#include "framework/filter/FilterCriterion.h"

#include <cstddef>
#include <cstdint>

// Runs one input, decoded as UTF-8, through the filter code in order: compile it as a criterion,
// wrap the result in a command, sort by it, then ask for a free parameter name. The compile and
// the sort have separate try blocks, so a text refused as a criterion is still tried as a sort
// list.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace kavro;
    static const QList<framework::ColunaLista> colunas = {
        {QStringLiteral("CODIGO"), QStringLiteral("Código"), db::FieldType::Integer},
        {QStringLiteral("NOME"), QStringLiteral("Nome"), db::FieldType::String},
        {QStringLiteral("VALOR"), QStringLiteral("Valor"), db::FieldType::Float},
        {QStringLiteral("DATA"), QStringLiteral("Data"), db::FieldType::Date},
        {QStringLiteral("HORA"), QStringLiteral("Hora"), db::FieldType::DateTime},
        {QStringLiteral("Nome Composto"), QStringLiteral("Composto"), db::FieldType::String},
    };
    const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    // Not static, unlike the columns, so each input starts from this one parameter.
    framework::ListaParametros parametros = {{QVariant(1), QStringLiteral("EMPRESA"), db::FieldType::Integer}};
    try {
        const QString condicao = framework::compileCriterion(texto, colunas, parametros);
        framework::filteredCommand(QStringLiteral("SELECT * FROM T\n"), condicao, QString(), false);
    } catch (const Error&) {
    }
    try {
        framework::sortClause(texto.split(QLatin1Char(',')), colunas);
    } catch (const Error&) {
    }
    // Outside both try blocks: any exception here ends the run as a crash.
    framework::nextFilterParameterName(parametros, texto);
    return 0;
}
