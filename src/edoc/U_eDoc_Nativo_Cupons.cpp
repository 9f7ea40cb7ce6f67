// The native manager's point-of-sale coupon operations: the coupon unit made over the form's service
// connection, the point of sale's connection, the progress log and the certificate check, and the
// operations the point of sale calls most, passed to it.
#include "edoc/U_eDoc_Nativo.h"

#include <QLabel>

namespace kavro::edoc {

// Makes the coupon unit on the first call and keeps it in cupons_, so the operations below share
// one instance and one context. The connection and the environment are read only on that first
// call; a later change to either on the form is not picked up here.
CuponsEdoc& TF_eDoc_Nativo::cupons()
{
    if (!cupons_) {
        ContextoCuponsEdoc c;
        // The unit gets the address of the form's own servico, so it must not be used after the
        // form is gone.
        c.servico = &servico;
        c.conexaoPontoVenda = conexaoPontoVenda;
        // Both callbacks capture the form and run against its state at the moment they are called,
        // unlike ambiente, which is fixed when the context is filled.
        c.limpaLog = [this] { limparLog(); };
        c.certificadoVencido = [this](const QString& retorno) { return verificaCertificadoVencido(retorno); };
        // Keeps just the first character of the label: a text starting "2 - " gives "2". A missing
        // label gives a null string instead of a crash.
        c.ambiente = lblAmbiente ? lblAmbiente->text().left(1) : QString();
        cupons_ = std::make_unique<CuponsEdoc>(std::move(c));
    }
    return *cupons_;
}

bool TF_eDoc_Nativo::EnviarNFCe(double idCupom, QTextEdit* mmFita, const TFormaEmissao& FormaEmissaoSelecionada, TTipoEnvioNFCe TipoEnvio)
{
    return cupons().EnviarNFCe(idCupom, mmFita, FormaEmissaoSelecionada, TipoEnvio);
}

QString TF_eDoc_Nativo::ResolverNFCe(double id_cupom, const QString& chave_Acesso, QTextEdit* mmFita, TTipoEnvioNFCe TipoEnvio)
{
    return cupons().ResolverNFCe(id_cupom, chave_Acesso, mmFita, TipoEnvio);
}

bool TF_eDoc_Nativo::ReenviarNFCe(double idCupom, QTextEdit* mmFita, const TFormaEmissao& FormaEmissaoSelecionada, const QString& UserName,
                                  TTipoEnvioNFCe TipoEnvio, int docPendente)
{
    return cupons().ReenviarNFCe(idCupom, mmFita, FormaEmissaoSelecionada, UserName, TipoEnvio, docPendente);
}

void TF_eDoc_Nativo::CancelarNFCe(double id_Cupom, const QString& chave_Acesso, const QString& Justificativa, QTextEdit* mmFita,
                                  const QString& UserName, TTipoEnvioNFCe TipoEnvio)
{
    cupons().CancelarNFCe(id_Cupom, chave_Acesso, Justificativa, mmFita, UserName, TipoEnvio);
}

bool TF_eDoc_Nativo::ReenviarCFe(double idCupom, QTextEdit* mmFita, const TFormaEmissao& FormaEmissaoSelecionada, const QString& UserName,
                                 TTipoEnvioNFCe TipoEnvio)
{
    return cupons().ReenviarCFe(idCupom, mmFita, FormaEmissaoSelecionada, UserName, TipoEnvio);
}

void TF_eDoc_Nativo::CancelarCFe(double id_Cupom, const QString& chave_Acesso, const QString& Justificativa, QTextEdit* mmFita,
                                 const QString& UserName, TTipoEnvioNFCe TipoEnvio)
{
    cupons().CancelarCFe(id_Cupom, chave_Acesso, Justificativa, mmFita, UserName, TipoEnvio);
}

} // namespace kavro::edoc
