// The point-of-sale coupon operations of both managers: the one coupon unit made over the form's
// service connection, the point of sale's connection, the progress log and the certificate check, and
// every operation the point of sale calls passed to it (the service manager adjusts the unit's context,
// ajustaContextoCupons).
#include "edoc/gerenciador/quadro/U_eDoc_Base.h"

#include "edoc/motor/ModoEmissaoEdoc.h"
#include "platform/core/TempFolder.h"

#include <QLabel>

namespace kavro::edoc {

// Builds the coupon unit on first use and returns that same one afterwards, so the operations
// below share its state. The context is filled once: a label text that changes later does not
// alter the environment given here.
CuponsEdoc& TF_eDoc_Base::cupons()
{
    if (!cupons_) {
        ContextoCuponsEdoc c;
        // The unit gets the address of the form's own service connection, so it must not be used
        // after the form is gone; the form holds it in cupons_.
        c.servico = &servico;
        c.conexaoPontoVenda = conexaoPontoVenda;
        c.limpaLog = [this] { limparLog(); };
        c.certificadoVencido = [this](const QString& retorno) { return verificaCertificadoVencido(retorno); };
        // Only the first character of the label is taken, so a text such as "2-abc" gives "2".
        // Without a label, or with an empty one, the environment is empty.
        c.ambiente = lblAmbiente ? lblAmbiente->text().left(1) : QString();
        // Called last, so an override sees the filled context and can replace any part of it
        // before it is moved into the unit.
        ajustaContextoCupons(c);
        cupons_ = std::make_unique<CuponsEdoc>(std::move(c));
    }
    return *cupons_;
}

// Each call gives a separate unit that the caller owns, and cupons_ is neither used nor changed.
// The connection comes as a parameter instead of from the form's member. An override of
// ajustaContextoCupons also runs for this unit, so it must not add anything that touches widgets.
std::unique_ptr<CuponsEdoc> TF_eDoc_Base::novaUnidadeCupons(const db::Database& conexao) const
{
    // Its own service connection, the environment from the service's status and no hook into the
    // form: the thread never reaches a widget.
    ContextoCuponsEdoc c;
    c.conexaoPontoVenda = conexao;
    ajustaContextoCupons(c);
    return std::make_unique<CuponsEdoc>(std::move(c));
}

// The values go to the unit kept in cupons_; a unit made by novaUnidadeCupons is another object
// and does not receive them.
void TF_eDoc_Base::setarParametrosEDocNFCe(int empresa, TTipoConexao tipoConexao, double Sequencial_PDV, TOrigemEnvio_Log Origem_Envio_log)
{
    cupons().setarParametrosEDocNFCe(empresa, tipoConexao, Sequencial_PDV, Origem_Envio_log);
}

void TF_eDoc_Base::RegistrarLogNFCe(const QString& Ocorrencia, FitaCupom* mmFita, double idCupom)
{
    cupons().RegistrarLogNFCe(Ocorrencia, mmFita, idCupom);
}

// The tape pointer is passed on as it came, without a null test here; the same holds for the other
// operations that take one.
TStatusNFCe TF_eDoc_Base::ConsultarStatusNFCe(FitaCupom* mmFita) { return cupons().ConsultarStatusNFCe(mmFita); }

TStatusNFCe TF_eDoc_Base::ConsultarStatusNFe(FitaCupom* mmFita) { return cupons().ConsultarStatusNFe(mmFita); }

// Interprets a reply already received, so it needs no unit and does not create one. The edoc::
// prefix selects the free function; without it the method would call itself.
TStatusNFCe TF_eDoc_Base::ValidarStatusNFCe(const QString& retorno) { return edoc::ValidarStatusNFCe(retorno); }

void TF_eDoc_Base::CarregarMotivosContingenciaNFCe(QComboBox& Combo) { cupons().CarregarMotivosContingenciaNFCe(Combo); }

// The caller chooses the emission form and the kind of sending; nothing is read from the mode box
// on the screen.
bool TF_eDoc_Base::EnviarNFCe(double idCupom, FitaCupom* mmFita, const TFormaEmissao& FormaEmissaoSelecionada, TTipoEnvioNFCe TipoEnvio)
{
    return cupons().EnviarNFCe(idCupom, mmFita, FormaEmissaoSelecionada, TipoEnvio);
}

double TF_eDoc_Base::GerarNFCeNumeroLote(TTipoEnvioNFCe TipoEnvio) { return cupons().GerarNFCeNumeroLote(TipoEnvio); }

void TF_eDoc_Base::GravarXMLRetornoSefaz(const QString& XMLEnvio_RetornadoSEFAZ, const QString& RetornoSEFAZ, double id_cupom)
{
    cupons().GravarXMLRetornoSefaz(XMLEnvio_RetornadoSEFAZ, RetornoSEFAZ, id_cupom);
}

void TF_eDoc_Base::DescartarNFCe(double id_cupom, const QString& chave_Acesso, FitaCupom* mmFita, TTipoEnvioNFCe TipoEnvio)
{
    cupons().DescartarNFCe(id_cupom, chave_Acesso, mmFita, TipoEnvio);
}

// Differs from EnviarNFCe in also taking the user's name and docPendente, which the unit receives
// unchanged.
bool TF_eDoc_Base::ReenviarNFCe(double idCupom, FitaCupom* mmFita, const TFormaEmissao& FormaEmissaoSelecionada, const QString& UserName,
                                TTipoEnvioNFCe TipoEnvio, int docPendente)
{
    return cupons().ReenviarNFCe(idCupom, mmFita, FormaEmissaoSelecionada, UserName, TipoEnvio, docPendente);
}

void TF_eDoc_Base::TratarRejeicaoManagerNFCe(const QString& retorno, double idCupom) { cupons().TratarRejeicaoManagerNFCe(retorno, idCupom); }

// Hands the unit's text answer back to the caller, whereas ConsultarNFCe returns the whole service
// reply for the same coupon and key.
QString TF_eDoc_Base::ResolverNFCe(double id_cupom, const QString& chave_Acesso, FitaCupom* mmFita, TTipoEnvioNFCe TipoEnvio)
{
    return cupons().ResolverNFCe(id_cupom, chave_Acesso, mmFita, TipoEnvio);
}

core::TRetornoManager TF_eDoc_Base::ConsultarNFCe(double id_Cupom, const QString& chave_Acesso, FitaCupom* mmFita, TTipoEnvioNFCe TipoEnvio)
{
    return cupons().ConsultarNFCe(id_Cupom, chave_Acesso, mmFita, TipoEnvio);
}

void TF_eDoc_Base::CancelarNFCe(double id_Cupom, const QString& chave_Acesso, const QString& Justificativa, FitaCupom* mmFita,
                                const QString& UserName, TTipoEnvioNFCe TipoEnvio)
{
    cupons().CancelarNFCe(id_Cupom, chave_Acesso, Justificativa, mmFita, UserName, TipoEnvio);
}

// Works on a range of numbers within a series, not on one coupon, so there is no coupon id or
// tape. MostrarExcecao is passed on for the unit to act on.
core::TRetornoManager TF_eDoc_Base::InutilizarNFCe(const QString& Serie, const QString& NotaIni, const QString& NotaFin, const QString& motivo,
                                                   bool MostrarExcecao, TTipoEnvioNFCe TipoEnvio)
{
    return cupons().InutilizarNFCe(Serie, NotaIni, NotaFin, motivo, MostrarExcecao, TipoEnvio);
}

// Takes the coupon id as text, while the sending and cancelling operations take it as a number; no
// conversion is done here.
QString TF_eDoc_Base::ImprimirNFe_NFCeManagerEdoc(const QString& ID_CUPOM, const QString& chave_acesso, TTipoEnvioNFCe TipoEnvio,
                                                  const QString& TipoImpressao)
{
    return cupons().ImprimirNFe_NFCeManagerEdoc(ID_CUPOM, chave_acesso, TipoEnvio, TipoImpressao);
}

void TF_eDoc_Base::ImprimirNFCe(const QString& chave_acesso, FitaCupom* mmFita) { cupons().ImprimirNFCe(chave_acesso, mmFita); }

void TF_eDoc_Base::PreviewNFCe(const QString& chave_acesso, FitaCupom* mmFita) { cupons().PreviewNFCe(chave_acesso, mmFita); }

void TF_eDoc_Base::EnviarEmailNFCe(double idCupom, const QString& Emails, const QString& Chave_Acesso, FitaCupom* mmFita,
                                   TTipoEnvioNFCe TipoEnvio)
{
    cupons().EnviarEmailNFCe(idCupom, Emails, Chave_Acesso, mmFita, TipoEnvio);
}

void TF_eDoc_Base::RecuperarXMLNFCe(const QString& chave_acesso, FitaCupom* mmFita, double id_Cupom, TTipoEnvioNFCe TipoEnvio)
{
    cupons().RecuperarXMLNFCe(chave_acesso, mmFita, id_Cupom, TipoEnvio);
}

// Asks the shared temporary folder function and leaves the coupon unit alone, so it can be called
// before the unit exists.
QString TF_eDoc_Base::GetNomeDiretorioTemp() const { return buscarPastaTemporaria(); }

core::TRetornoManager TF_eDoc_Base::EnviarCFeSAT(double id_Cupom, FitaCupom* mmFita, const TFormaEmissao& FormaEmissaoSelecionada,
                                                 TTipoEnvioNFCe TipoEnvio)
{
    return cupons().EnviarCFeSAT(id_Cupom, mmFita, FormaEmissaoSelecionada, TipoEnvio);
}

// Has no pending-document argument, unlike ReenviarNFCe; the two are not interchangeable at the
// call.
bool TF_eDoc_Base::ReenviarCFe(double idCupom, FitaCupom* mmFita, const TFormaEmissao& FormaEmissaoSelecionada, const QString& UserName,
                               TTipoEnvioNFCe TipoEnvio)
{
    return cupons().ReenviarCFe(idCupom, mmFita, FormaEmissaoSelecionada, UserName, TipoEnvio);
}

void TF_eDoc_Base::CancelarCFe(double id_Cupom, const QString& chave_Acesso, const QString& Justificativa, FitaCupom* mmFita,
                               const QString& UserName, TTipoEnvioNFCe TipoEnvio)
{
    cupons().CancelarCFe(id_Cupom, chave_Acesso, Justificativa, mmFita, UserName, TipoEnvio);
}

} // namespace kavro::edoc
