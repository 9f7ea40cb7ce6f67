/*
 * Each adapter passes its interface call to a free function below, which builds a form, runs it to
 * its end and releases it before returning, so nothing is kept between calls. Other subsystems
 * reach the adapters through factories, which instalaRelatoriosImpressao has to install before the
 * first request. Each factory call makes a new adapter without state.
 */
#include "printing/RelatoriosNotaEntrada.h"

#include "platform/report/Renderer.h"
#include "printing/ICertificadoSanitario.h"
#include "printing/IRelatoriosNotaEntrada.h"
#include "printing/U_Rel_Nota_Avulsa_Certificado.h"
#include "printing/U_Rel_Nota_Entrada_Unica.h"
#include "printing/RotaImpressaoNota.h"
#include "printing/U_Relatorio_Recibo_Nota.h"

namespace kavro::printing {

namespace {

class RelatoriosNotaEntrada : public IRelatoriosNotaEntrada {
public:
    void relatorioNotaEntradaUnica(QWidget* dono, const db::Query& notaEntrada) override
    {
        abreRelatorioNotaEntradaUnica(dono, notaEntrada);
    }
    void imprimeReciboNota(double sequencialNotaEntrada, const QString& usuarioConfirmado, QPrinter& impressora) override
    {
        // The namespace qualifier is needed: inside the class the bare name finds this method
        // first, and it would call itself without end.
        printing::imprimeReciboNota(sequencialNotaEntrada, usuarioConfirmado, impressora);
    }
};

class CertificadoInspecao : public ICertificadoInspecao {
public:
    void certificadoInspecao(const NotaCertificado& nota) override { abreCertificadoInspecao(nota); }
};

} // namespace

void abreRelatorioNotaEntradaUnica(QWidget* dono, const db::Query& notaEntrada)
{
    framework::FormPtr<TF_Rel_Nota_Entrada_Unica> form(framework::makeForm<TF_Rel_Nota_Entrada_Unica>(notaEntrada, dono));
    form->ShowModal();
}

void imprimeReciboNota(double sequencialNotaEntrada, const QString& usuarioConfirmado, QPrinter& impressora)
{
    TF_Relatorio_Recibo_Nota recibo;
    recibo.QRLabel9->text.clear();
    recibo.QRLabel20->text.clear();
    recibo.QRLabel21->text.clear();
    recibo.QRLabel22->text.clear();
    recibo.abreConsultas(sequencialNotaEntrada);
    // Set after abreConsultas, so nothing done while the queries open can overwrite the confirmed
    // user; prepara then builds the report with it.
    recibo.QRLabel22->text = usuarioConfirmado;
    report::print(recibo.prepara(), impressora);
}

void abreCertificadoInspecao(const NotaCertificado& nota)
{
    framework::FormPtr<TF_Rel_Nota_Avulsa_Certificado_Inspecao> form(
        framework::makeForm<TF_Rel_Nota_Avulsa_Certificado_Inspecao>(nota));
    // The result is not read; the form lives until the function returns, after the dialog has
    // closed.
    form->ShowModal();
}

void instalaRelatoriosImpressao()
{
    instalaFabricaRelatoriosNotaEntrada([] { return std::make_unique<RelatoriosNotaEntrada>(); });
    instalaFabricaCertificadoInspecao([] { return std::make_unique<CertificadoInspecao>(); });
    instalaImpressaoNotaEntrada();
}

} // namespace kavro::printing
