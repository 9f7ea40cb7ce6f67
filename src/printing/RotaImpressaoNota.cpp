/*
 * Takes an invoice from the print dialog to its output. A dialog that is not accepted ends the
 * route with nothing generated or printed. Otherwise the NF-e generation and the configured layout
 * each have their own test, so one, both or neither may run, the NF-e first.
 */
#include "printing/RotaImpressaoNota.h"

#include "framework/widgets/FramedForm.h"
#include "platform/db/Query.h"
#include "printing/ExportacoesImpressao.h"
#include "printing/IContextoNotaImpressao.h"
#include "printing/IImpressaoNotaEntrada.h"
#include "printing/U_Nota_Entrada_Impressao.h"

#include <QDialog>

namespace kavro::printing {

namespace {

class ImpressaoNotaEntrada : public IImpressaoNotaEntrada {
public:
    void imprimeNotaEntrada(QObject* dono, db::Query& notaEntrada, db::DataSource* fonte, DotMatrixPrinter& RDprint,
                            int utilizaNfe, int tipoAmbiente) override
    {
        imprimeNotaDoFormulario(dono, notaEntrada, fonte, RDprint, utilizaNfe, tipoAmbiente);
    }
};

} // namespace

bool imprimeLayoutAposDialogo(int utilizaNfe, int tipoAmbiente)
{
    // With utilizaNfe 0 the environment does not matter; 1 with environment 2 prints, 1 with
    // environment 1 does not, and a utilizaNfe other than 0 or 1 gives false.
    return utilizaNfe == 0 || (utilizaNfe == 1 && tipoAmbiente == 2);
}

void imprimeNotaDoFormulario(QObject* dono, db::Query& notaEntrada, db::DataSource* fonte, DotMatrixPrinter& RDprint,
                             int utilizaNfe, int tipoAmbiente)
{
    framework::FormPtr<TF_Nota_Entrada_Impressao> dialogo(framework::makeForm<TF_Nota_Entrada_Impressao>(notaEntrada, fonte));
    if (dialogo->ShowModal() != QDialog::Accepted)
        return;
    auto* contexto = dynamic_cast<IContextoNotaImpressao*>(dono);
    // An owner that is null or no such context gives null here, and the dialog's choice is then
    // dropped. It is handed over before the steps below, so they run with it already set.
    if (contexto)
        contexto->PropriedadeRuralImpressao = dialogo->PropriedadeRuralImpressao;
    // an invoice whose category prints no NF-e, with the layout's print to follow: nothing is wrong,
    // so no warning that the NF-e file was not made comes before the print
    const db::Field* imprimeNota = notaEntrada.findField(QStringLiteral("IMPRIME_NOTA"));
    // Without the column the invoice counts as one that prints an NF-e.
    const bool semNFe = imprimeNota && imprimeNota->asInteger() != 1;
    // IMPRIME_NOTA 0 skips the NF-e in environment 2, where the layout follows, but in environment
    // 1 it is still generated.
    if (utilizaNfe == 1 && !(semNFe && imprimeLayoutAposDialogo(utilizaNfe, tipoAmbiente)))
        criaGeracaoNFe()->geraNFe(notaEntrada);
    if (imprimeLayoutAposDialogo(utilizaNfe, tipoAmbiente))
        imprimeNotaConfigurada(dono, RDprint, notaEntrada.fieldByName(QStringLiteral("sequencial_nota_entrada")).asFloat());
}

void instalaImpressaoNotaEntrada()
{
    instalaFabricaImpressaoNotaEntrada([] { return std::make_unique<ImpressaoNotaEntrada>(); });
}

} // namespace kavro::printing
