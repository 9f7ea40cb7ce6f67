#include "printing/ExportacoesImpressao.h"

#include "core/U_KAVRO_Consultas.h"
#include "printing/LayoutsTitulosPagar.h"
#include "platform/ui/DialogService.h"

namespace kavro::printing {

namespace {

struct Exportacao {
    const char* nome;
    TImpressaoNotaEntradaProc layout;
};

// The family's exports built so far (imprime_nota_entrada_tebrano has none).
constexpr Exportacao kExportacoes[] = {
    {"ex_imprime_nota_entrada_norvesa_famelo", &imprime_nota_entrada_norvesa_famelo},
    {"ex_imprime_nota_entrada_norvesa_calmira", &imprime_nota_entrada_norvesa_calmira},
    {"ex_ImpressaoNotaEntradaCestavio", &ImpressaoNotaEntradaCestavio},
};

} // namespace

TImpressaoNotaEntradaProc layoutDaExportacao(const QString& nomeExportacao)
{
    for (const Exportacao& e : kExportacoes)
        if (nomeExportacao == QLatin1String(e.nome))
            return e.layout;
    return nullptr;
}

QStringList exportacoesImpressao()
{
    QStringList out;
    for (const Exportacao& e : kExportacoes)
        out << QString::fromLatin1(e.nome);
    return out;
}

void imprimeNotaConfigurada(QObject* owner, DotMatrixPrinter& impressora, double sequencialNotaEntrada)
{
    const QString nome = core::valorConfiguracao("imprime_nota_entrada").toString().trimmed();
    const TImpressaoNotaEntradaProc layout = layoutDaExportacao(nome);
    if (!layout) {
        ui::dialogs().error(kImpressaoNaoExecutada);
        return;
    }
    layout(owner, impressora, sequencialNotaEntrada);
}

} // namespace kavro::printing
